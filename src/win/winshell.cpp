/*
 * Adapts the editor core's requests to the window code: one WindowShell object passes them on to
 * the title, boxes, menus, settings, key queue and painter. The class holds no state of its own;
 * what it reports comes from globals such as top_hWnd, win_getenv_cut and win_quill_settings.
 * winshell_install hands the object to the core and has to run before the core makes a request
 * through it.
 */
#include "win/winshell.h"

#include "ex/shell.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "term/tio.h"
#include "win/winbar.h"
#include "win/winopts.h"
#include "win/winpaint.h"
#include "win/winpump.h"
#include "win/winqueue.h"
#include "win/wintop.h"
#include "win/wmenus.h"
#include "win/wqlset.h"
#include "win/wsearch.h"

namespace quill {

namespace {

class WindowShell : public EditorShell {
public:
    void set_title() override { set_win_title(); }
    void message_box(const char *text) override { win_message(text); }
    void show_messages(const char *text) override { win_show_messages(text); }
    // While top_hWnd is null there is no frame to put a box over, so the text goes out through
    // msg, passed as an argument to keep a '%' in it from being read as a format.
    void show_failure(const char *message) override {
        if (top_hWnd != nullptr) {
            MessageBox(ghWnd, message, "Failure", MB_OK | MB_ICONSTOP);
        } else {
            msg("%s", message);
        }
    }
    void set_mode(int context) override { win_set_mode(context); }
    void set_pending_operator(int key) override { win_queue_set_prevkey(key); }
    void set_ex_insert(bool on) override { win_ex_insert = on ? 1 : 0; }
    void file_loaded() override { set_file_history(); }
    const char *getenv(const char *name, bool *cut) override {
        // The cut flag is read after this call, so that *cut belongs to the value returned here.
        const char *value = win_getenv(name);
        *cut = win_getenv_cut;
        return value;
    }
    void load_saved_options() override { win_load_setopts(); }
    void load_settings() override { win_quill_settings.load_settings(); }
    void start_grid(int *columns, int *rows) override {
        *columns = win_quill_settings.start_columns;
        *rows = win_quill_settings.start_rows;
    }
    void beep() override { MessageBeep(0); }
    void set_role_colour(int role, int attribute) override { win_set_role_colour(role, attribute); }
    void suspend_screen() override { desktop_suspend(); }
    void resume_screen() override { desktop_resume(); }
    void grid_resized() override { win_grid_resized(); }
    int read_keys(char *buffer, int room, int timeout, unsigned char *kind) override {
        return win_read_keys(buffer, room, timeout, kind);
    }
    int read_ready_keys(char *buffer, int room, unsigned char *kind) override {
        return win_read_ready_keys(buffer, room, kind);
    }
};

// Static, so the pointer given to the core stays valid until the program ends.
WindowShell window_shell;

}  // namespace

void winshell_install() {
    editor_shell_install(&window_shell);
}

}  // namespace quill
