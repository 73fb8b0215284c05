// What the window system's parts (windows, drawing, dialogs) share among themselves. Not for the
// program: it uses windows.h, gdi.h and dialogs.h.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/wintypes.h"

namespace quill {

// The parts of window that show (client area, or the whole window), in desktop coordinates,
// not covered by its children, by windows above it or outside its ancestors' client areas; and
// where the area's top-left corner lies on the desktop. False for an invalid or hidden window.
bool wsys_visible_pieces(HWND window, bool client_area, std::vector<BackendRect> &pieces,
                         POINT *origin);
// Grows each time any window's place, size, visibility or z-order changes.
std::uint64_t wsys_geometry_generation();
// Takes the window's update rectangle (client coordinates) and its erase flag, leaving none.
bool wsys_take_update(HWND window, RECT *update, bool *erase);
// Draws the window's non-client parts (its scroll bar) now.
void wsys_paint_nonclient(HWND window);
// The class background brush of the window (null: none).
HBRUSH wsys_class_brush(HWND window);
// Whether the window and all its ancestors are enabled.
bool wsys_enabled_chain(HWND window);

BackendColour wsys_colour(COLORREF colour);
// Intersection of two rectangles (empty when they do not meet).
BackendRect wsys_intersect(const BackendRect &a, const BackendRect &b);

void gdi_reset();      // every DC and object the program made is gone
void dialogs_reset();  // templates forgotten, classes to be registered again

// The window files' own records and steps: windows (windows.cpp), the message queue
// (messages.cpp), the translation of desktop input into messages (desktop_input.cpp) and scroll
// bars (scroll_bars.cpp). The other parts use the calls above.
namespace wsys {

// lParam of a key message: bit 0..15 the repeat count, 16..23 the character the key makes,
// bit 25 set when it makes one, bit 29 set with Alt held.
constexpr LPARAM KEY_HAS_CHARACTER = LPARAM{1} << 25;
constexpr LPARAM KEY_ALT_DOWN = LPARAM{1} << 29;

struct ClassRecord {
    WNDCLASS info;
    std::string name;
    std::string menu_name;
};

struct ScrollBar {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
};

struct Window {
    std::uintptr_t id = 0;
    const ClassRecord *window_class = nullptr;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    RECT rect{};  // in the parent's client coordinates (the desktop's for a top-level window)
    std::string text;
    HMENU menu = nullptr;  // a top-level window's menu, a child's control id
    HINSTANCE instance = nullptr;
    std::uintptr_t parent = 0;             // 0: top-level
    std::vector<std::uintptr_t> children;  // top of the z-order first
    bool visible = false;
    bool iconic = false;
    bool zoomed = false;
    bool enabled = true;
    bool accepts_files = false;
    ScrollBar scroll;
    bool has_update = false;
    RECT update{};  // client coordinates
    bool update_erase = false;
    bool nonclient_dirty = false;
    LONG user_data = 0;
    LONG dialog_result = 0;
    LONG dialog_user = 0;
    int size_depth = 0;  // WM_SIZE handlers of this window now running
    bool closed_at_end = false;
    bool destroying = false;  // DestroyWindow is under way (a second call does nothing)
};

// What the mouse is doing with a scroll bar between press and release.
struct ScrollTracking {
    std::uintptr_t window = 0;  // 0: not tracking
    WPARAM code = SB_LINEUP;    // the part pressed (SB_THUMBTRACK: dragging the thumb)
    int position = 0;           // the dragged thumb's position
};

struct DropRecord {
    std::vector<std::string> files;
    POINT point;
};

struct State {
    std::map<std::string, std::unique_ptr<ClassRecord>> classes;  // by lower-case name
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<std::uintptr_t> top_level;  // top of the z-order first
    std::uintptr_t next_id = 1;
    std::deque<MSG> posted;
    bool quit_posted = false;
    int quit_code = 0;
    std::uintptr_t focus = 0;
    std::uintptr_t capture = 0;
    int modifiers = 0;     // MOD_* of the latest input
    bool buttons[3] = {};  // left, middle, right
    POINT pointer{0, 0};   // desktop
    DWORD time = 0;
    DWORD last_message_time = 0;
    std::uint64_t generation = 1;
    ScrollTracking tracking;
    SIZE size_request{0, 0};  // the frame's size to ask the desktop for before it next waits
    std::map<std::uintptr_t, DropRecord> drops;
    std::uintptr_t next_drop = 1;
    // The last left press that could begin a double-click: where, when (ms), in which window.
    std::uintptr_t click_window = 0;
    POINT click_point{0, 0};
    long long click_time = 0;
    UINT double_click_time = 500;
    // The caret: its window (0: none), its place in that window's client area, and how many
    // more ShowCaret than HideCaret calls it had (shown when above 0).
    std::uintptr_t caret_window = 0;
    POINT caret{0, 0};
    int caret_shown = 0;
};

State &state();                                        // every window, class and message
std::unique_ptr<DesktopBackend> &installed_backend();  // the null backend until one is installed

inline HWND handle_of(std::uintptr_t id) {
    return reinterpret_cast<HWND>(id);
}
inline std::uintptr_t id_of(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}
Window *find(std::uintptr_t id);  // null: no such window
Window *find(HWND window);

DesktopMetrics desktop();
int metric(int index);  // GetSystemMetrics
POINT client_origin_on_desktop(const Window &w);
BackendRect client_on_desktop(const Window &w);
// Whether the window and all its ancestors are visible and not iconic.
bool shown(const Window &w);
// Which window's client or non-client area holds the desktop point: the deepest shown window
// there; null when only the desktop is there.
Window *window_at(POINT point, const std::vector<std::uintptr_t> &order);
bool is_frame(const Window &w);  // a top-level sizeable window that is not a pop-up
void changed_geometry();
// Invalidate what lies under area (desktop coordinates) in every shown window, and fill the
// desktop's own background there.
void expose(const BackendRect &area);
void place(std::uintptr_t id, RECT wanted, bool redraw);
LRESULT call_procedure(std::uintptr_t id, UINT message, WPARAM wParam, LPARAM lParam);

// The queue.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front = false);
void forget_messages_of(std::uintptr_t id);

// Desktop input.
// Waits for one event of the desktop (timeout_ms as for the backend) and turns it into
// messages; false when none came.
bool pump_desktop(int timeout_ms);
// Frames fill the desktop again; then every top-level window is told, so that the pop-ups
// (dialogs, the help viewer) are placed and laid out again whole; everything is repainted.
void take_resize();

// Scroll bars.
void paint_scroll_bar(const Window &w, int position);
bool in_scroll_column(const Window &w, POINT p);
// A press on the scroll bar column of w at desktop row y.
void scroll_press(Window &w, int y);
void scroll_drag(int y);
void scroll_release();
// A held arrow or track steps again in time: the longest a wait may last (timeout_ms, negative
// for none, shortened), and, after it, the step posted when it is due.
int scroll_repeat_timeout(int timeout_ms);
void scroll_repeat_tick();

}  // namespace wsys

}  // namespace quill
