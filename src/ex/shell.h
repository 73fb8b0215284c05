// The editor core's one seam to the window shell that hosts it: every call that buffer/, regex/,
// ex/, visual/ and term/ make upward goes through editor_shell(). A shell that does nothing (the
// environment read directly, messages on the message line) stands in until a real one is
// installed, so the core builds, runs and is tested without the windows.
#pragma once

namespace quill {

// Room of the buffer behind EditorShell::getenv: a value of 255 bytes (a folder path) and its NUL.
constexpr int WIN_GETENV_SIZE = 256;

class EditorShell {
public:
    virtual ~EditorShell() = default;

    // The current file's name changed: the frame's title follows it.
    virtual void set_title() {}
    // A pattern's error, shown in a box over the dialog that gave the pattern.
    virtual void message_box(const char *text);
    // Several messages of one command, one a line, shown together.
    virtual void show_messages(const char *) {}
    // A failure the editor cannot go on from is shown; the caller then takes the fatal path.
    virtual void show_failure(const char *message);
    // The key context the key reader waits in (KC_*), for the status bar.
    virtual void set_mode(int) {}
    // The operator key pending in the visual loop (0: none), for the keystroke queue's prefixes.
    virtual void set_pending_operator(int) {}
    // On while the ex commands append, insert or change read typed text lines.
    virtual void set_ex_insert(bool) {}
    // A file was loaded or named: it joins the file history.
    virtual void file_loaded() {}
    // The value of an environment variable (valid until the next call), or null; *cut tells
    // whether it was cut short to WIN_GETENV_SIZE - 1 bytes. LINES and COLUMNS always give null:
    // the screen size never comes from the environment.
    virtual const char *getenv(const char *name, bool *cut);
    // Applies the option values the user saved with the settings dialogs (once, at start-up).
    virtual void load_saved_options() {}
    // Reads the program settings (their ControlZ value replaces the option's default).
    virtual void load_settings() {}

    // The screen image's side (term/pcwin), while the character window shows it.
    // The grid the image starts with, asked once before the image is first built.
    virtual void start_grid(int *columns, int *rows) {
        *columns = 80;
        *rows = 24;
    }
    // A bell written to the image (none while a mouse or scroll-bar move runs).
    virtual void beep() {}
    // The colour command: role (an attribute code 0..7) is drawn from now on in the PC colours
    // of attribute (foreground bits 0-3, background bits 4-6) instead of the scheme's.
    virtual void set_role_colour(int, int) {}
    // A program runs on the terminal the shell's screen is on: the shell hands the terminal
    // over to it, then takes it back and repaints.
    virtual void suspend_screen() {}
    virtual void resume_screen() {}
    // The options changed the image's grid (LINES and COLS follow it already).
    virtual void grid_resized() {}
    // The key source behind the image, as ttyread: keys into buffer, never more than room
    // (Pre: room >= 1), *kind their KEY_SENT and KEY_FUNCTION bits. timeout > 0: tenths of a
    // second to wait at most; 0 returned: the time ran out, the open input is to end
    // (ttyread_wait_ended), or (timeout <= 0) input has ended.
    virtual int read_keys(char *, int, int, unsigned char *) { return 0; }
    // The keys that have arrived, without waiting (as ttyread_ready); 0 when none has.
    virtual int read_ready_keys(char *, int, unsigned char *) { return 0; }
};

// The active shell: the do-nothing shell until editor_shell_install runs. Never null.
EditorShell &editor_shell();
// Installs shell (null: the do-nothing shell again). The caller keeps shell alive.
void editor_shell_install(EditorShell *shell);

// Shows message, then ends the editor through the fatal path, which keeps the text.
[[noreturn]] void shell_abort(const char *message);

}  // namespace quill
