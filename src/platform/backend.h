// The device below the window system: a desktop that shows a surface and reports input.
// A backend (headless, a terminal, a pixel window) implements DesktopBackend and knows nothing of
// windows or of the editor. Everything is in desktop units: cells on a character desktop (one
// unit is one cell), pixels on a pixel desktop. This header uses no window-system names so that
// a backend may include system headers (curses) beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_text.h"
#include "platform/clipboard.h"

namespace quill {

struct BackendColour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend bool operator==(const BackendColour &, const BackendColour &) = default;
};

struct BackendRect {
    int left;  // inclusive
    int top;
    int right;  // exclusive
    int bottom;
    bool empty() const { return right <= left || bottom <= top; }
};

struct DesktopMetrics {
    int width;             // desktop units
    int height;            // desktop units
    int cell_width;        // units per cell of the desktop's cell font (1 on a character desktop)
    int cell_height;       //
    bool character_cells;  // a grid of character cells (a terminal, the headless desktop)
    bool frames_fill_desktop;       // top-level sizeable windows always cover the whole desktop
    bool grid_fills_frame = false;  // a terminal: the character grid always takes the frame's size
    double scale = 1;               // a pixel desktop: display pixels per pixel of a 96-dpi screen
    bool size_requestable = false;  // a window of the user's desktop: request_size asks for a size
};

// A font as the window system asks for it. On a character desktop every font is the cell font.
struct BackendFont {
    std::string face;  // empty: the desktop's own fixed font
    int height = 0;    // units (a pixel desktop: the em size in pixels); 0: the desktop's default
    int weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool fixed_pitch = true;
};

constexpr int MOD_SHIFT = 1;  // BackendEvent::modifiers
constexpr int MOD_CTRL = 2;
constexpr int MOD_ALT = 4;

// Keys without a character of their own. A key with a character (a letter with Ctrl or Alt, or
// Escape, Enter, Tab and Backspace, which are keys so that modifiers can go with them) is Key
// with the character in BackendEvent::character where key is Character.
enum class BackendKey {
    Character,  // BackendEvent::character names the key ('a'..'z' for letters)
    Escape,
    Enter,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,  // F1 + n is F(n+1), up to F12
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct BackendEvent {
    enum class Kind {
        Char,       // a typed character: character (a Unicode character), modifiers
        Key,        // a key: key, character (for BackendKey::Character), modifiers
        MouseDown,  // button pressed at x, y
        MouseUp,    // button released at x, y
        MouseMove,  // the pointer moved to x, y
        Wheel,      // wheel_steps at x, y: positive away from the user (scrolls up)
        Resize,     // the desktop is now width by height (the surface already has that size)
        Close,      // the user asked to close the desktop's window (or the script ended)
        DropFiles,  // files dropped at x, y
        Paste,      // text pasted as one piece (a bracketed paste): text, lines ending in '\n'
    };
    Kind kind = Kind::Char;
    unsigned int character = 0;
    BackendKey key = BackendKey::Character;
    int modifiers = 0;  // MOD_* bits held at the event
    int button = 1;     // 1 left, 2 middle, 3 right
    int x = 0;
    int y = 0;
    int wheel_steps = 0;
    int width = 0;
    int height = 0;
    std::vector<std::string> files;
    std::string text;
    long long time_ms = -1;  // when it happened on the backend's clock; -1: now
};

// Contract for every drawing call: coordinates are desktop units; clip limits what changes (the
// window system always passes a clip inside the desktop); nothing is shown before present().
class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;

    virtual DesktopMetrics metrics() const = 0;

    // Fills rect with colour.
    virtual void fill_rect(const BackendRect &rect, BackendColour colour,
                           const BackendRect &clip) = 0;
    // Draws text (UTF-8; a byte that is no part of a valid sequence is its code page 1252
    // character) with the top-left corner of the first character at (x, y); opaque fills each
    // character's box with background first. On a character desktop a character takes one cell,
    // a wide one two, a combining mark none (cell_text.h lays text out so).
    virtual void draw_text(int x, int y, std::string_view bytes, const BackendFont &font,
                           BackendColour foreground, BackendColour background, bool opaque,
                           const BackendRect &clip) = 0;
    // XORs colour into rect (foreground and background of the cells on a character desktop);
    // doing it twice restores the rect. A character desktop shows such cells inverted.
    virtual void xor_rect(const BackendRect &rect, BackendColour colour,
                          const BackendRect &clip) = 0;
    // A line of one unit from (x0, y0) to (x1, y1), end point included. A character desktop may
    // leave lines undrawn: they are hairlines between its cells.
    virtual void draw_line(int x0, int y0, int x1, int y1, BackendColour colour,
                           const BackendRect &clip) = 0;
    // Width and height of text in font (on a character desktop: its cells by 1).
    virtual void measure_text(std::string_view bytes, const BackendFont &font, int *width,
                              int *height) const = 0;
    // The faces a pixel desktop can draw; a character desktop reports none (its one cell font
    // serves for every face).
    virtual std::vector<std::string> font_faces() const { return {}; }
    // The sizes, in points, a face is offered in by a font chooser (none: the desktop draws
    // every font at its cell's size).
    virtual std::vector<int> font_sizes(const std::string & /*face*/) const { return {}; }
    // The desktop's cell font is face (at points, 0: the size it has) from now on; a character
    // desktop that draws its cells in pixels shows every cell in it. The new grid or cell comes
    // as a Resize event. False when it cannot (a terminal's font is its own).
    virtual bool set_cell_font(const std::string & /*face*/, int /*points*/ = 0) { return false; }
    // A desktop whose metrics say size_requestable asks to become width by height units (its
    // frame fitted to a whole grid of cells, a grid size set in the editor); the size it gets
    // comes as a Resize event.
    virtual void request_size(int /*width*/, int /*height*/) {}

    // Where the terminal's own cursor goes at the next present: on the cell last inverted by
    // xor_rect (the default), on the given cell (a text field's caret), or nowhere.
    enum class CursorPlace { block, at, hidden };
    virtual void place_cursor(CursorPlace, int /*x*/, int /*y*/) {}
    // The mouse pointer's shape from now on, over the desktop: an I-beam over text, an arrow
    // elsewhere (a desktop without a pointer of its own ignores it).
    enum class Pointer { arrow, ibeam };
    virtual void set_pointer(Pointer) {}
    // Shows what was drawn since the last present.
    virtual void present() = 0;
    virtual void set_title(const std::string &title) = 0;
    virtual void beep() = 0;
    // The screen layer leaves for another program (suspend) and comes back (resume); after
    // resume the window system repaints everything.
    virtual void suspend() = 0;
    virtual void resume() = 0;

    // Waits up to timeout_ms (negative: without limit; 0: only looks) for the next event.
    // False when none came in time, and always once input_ended().
    virtual bool wait_event(BackendEvent &event, int timeout_ms) = 0;
    // No event will ever come again (a script ran out, the terminal hung up).
    virtual bool input_ended() const = 0;
};

// A desktop that shows nothing and never has input: active until a real backend is installed.
class NullBackend : public DesktopBackend {
public:
    DesktopMetrics metrics() const override { return {80, 25, 1, 1, true, false}; }
    void fill_rect(const BackendRect &, BackendColour, const BackendRect &) override {}
    void draw_text(int, int, std::string_view, const BackendFont &, BackendColour, BackendColour,
                   bool, const BackendRect &) override {}
    void xor_rect(const BackendRect &, BackendColour, const BackendRect &) override {}
    void draw_line(int, int, int, int, BackendColour, const BackendRect &) override {}
    void measure_text(std::string_view bytes, const BackendFont &, int *width,
                      int *height) const override {
        *width = text_cell_count(bytes);
        *height = 1;
    }
    void present() override {}
    void set_title(const std::string &) override {}
    void beep() override {}
    void suspend() override {}
    void resume() override {}
    bool wait_event(BackendEvent &, int) override { return false; }
    bool input_ended() const override { return true; }
};

// The active backend: the null backend until desktop_install runs. Never null.
DesktopBackend &desktop_backend();

// The ways to the screen a program can ask for.
enum class DesktopKind {
    Best,      // the best backend available here (the terminal backend on a terminal)
    Headless,  // a headless desktop (tests, scripted runs)
    Window,    // a window of its own on the user's desktop (X11 or Wayland)
};

// The one place that chooses the backend: installs it and tells the window system. False when
// the kind is not available here (the null backend stays active).
bool desktop_connect(DesktopKind kind);
// Why the last desktop_connect failed, in a sentence (empty when it did not).
const std::string &desktop_connect_error();
// Whether desktop_connect(Best) would find a backend on this system (for the program's choice
// of its way to the screen).
bool desktop_available(DesktopKind kind);

// Installs backend (null: the null backend) and tells the window system that the desktop
// changed (metrics, a full repaint). Used by desktop_connect and by tests.
void desktop_install(std::unique_ptr<DesktopBackend> backend);

// The backend chosen for this system: the desktop window's own clipboard while it is open, a tool
// when there is one, else OSC 52 when standard output is a terminal, else null (the in-process
// clipboard alone).
std::unique_ptr<ClipboardBackend> make_desktop_clipboard();

// Installs the backend chosen for this system (the one place that chooses; start-up calls it).
void clipboard_connect();

}  // namespace quill
