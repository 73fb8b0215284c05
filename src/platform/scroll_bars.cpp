// The vertical scroll bar of a window: its geometry, its drawing and the mouse tracking of its
// arrows, track and thumb, which post WM_VSCROLL to the window.
#include "platform/windows.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/gdi.h"
#include "platform/look3d.h"
#include "platform/wsys_internal.h"

namespace quill {

using namespace wsys;

namespace {

// --- the scroll bar -------------------------------------------------------------------------

struct ScrollGeometry {
    // The column lies just outside the client area, starting at its right edge.
    BackendRect column;  // desktop coordinates
    int arrow;           // height of each arrow
    int track_top;       // first unit of the track
    int track_bottom;    // one past the last
    // thumb_height is filled in even when this is -1, so test thumb_top before using either.
    int thumb_top;       // -1: no thumb
    int thumb_height;
};

// Lays out the bar for the given position, which may differ from the stored one while a thumb is
// dragged. Painting, hit testing and dragging all call this, so they agree on where each part is.
ScrollGeometry scroll_geometry(const Window &w, int position) {
    ScrollGeometry g{};
    BackendRect client = client_on_desktop(w);
    int width = metric(SM_CXVSCROLL);
    g.column = BackendRect{client.right, client.top, client.right + width, client.bottom};
    int height = client.bottom - client.top;
    // Half the height at most, so that the two arrows of a very short window do not overlap.
    g.arrow = std::min(metric(SM_CYVTHUMB), height / 2);
    g.track_top = client.top + g.arrow;
    g.track_bottom = client.bottom - g.arrow;
    g.thumb_height = metric(SM_CYVTHUMB);
    g.thumb_top = -1;
    int track = g.track_bottom - g.track_top;
    const ScrollBar &s = w.scroll;
    // No thumb when the range is empty or the track is too short to hold one; the first test also
    // keeps span from being zero in the division below.
    if (s.maximum > s.minimum && track >= g.thumb_height) {
        // Widened before subtracting, since the distance between two int limits may not fit in an
        // int.
        long long span = static_cast<long long>(s.maximum) - s.minimum;
        long long room = track - g.thumb_height;
        long long at = std::clamp(static_cast<long long>(position) - s.minimum, 0LL, span);
        // Scales to the rows the thumb can move over, rounding to nearest. With a range of 0 to
        // 100, a track of 20 and a thumb of 1, room is 19 and position 50 gives (950 + 50) / 100,
        // 10 rows below track_top.
        g.thumb_top = g.track_top + static_cast<int>((at * room + span / 2) / span);
    }
    return g;
}

// The position a thumb dragged to desktop row y stands for.
int scroll_position_at(const Window &w, int y) {
    // Only the track and the thumb height are used from this, and they do not depend on the
    // position passed.
    ScrollGeometry g = scroll_geometry(w, w.scroll.position);
    const ScrollBar &s = w.scroll;
    long long room = g.track_bottom - g.track_top - g.thumb_height;
    if (room <= 0 || s.maximum <= s.minimum) {
        return s.position;
    }
    // Row y is taken as the top of the thumb, and rows beyond either end of the track give the end
    // positions.
    long long offset = std::clamp(static_cast<long long>(y - g.track_top), 0LL, room);
    long long span = static_cast<long long>(s.maximum) - s.minimum;
    // The inverse of the scaling in scroll_geometry, also rounded. With a range of 0 to 100 and
    // room 19, offset 10 gives (1000 + 9) / 19 = 53; several positions share a row, so a position
    // need not survive the round trip exactly.
    return static_cast<int>(s.minimum + (offset * span + room / 2) / room);
}

void post_scroll(std::uintptr_t id, WPARAM code, int position) {
    post(handle_of(id), WM_VSCROLL, code, MAKELPARAM(position, 0));
}

// Held on an arrow or the track, a pixel desktop's scroll bar steps again after a pause and then
// at a steady rate until the button is released.
constexpr int REPEAT_FIRST_MS = 400;
constexpr int REPEAT_EVERY_MS = 50;

using RepeatClock = std::chrono::steady_clock;
// Meaningful only while repeating() holds; scroll_press sets it and scroll_repeat_tick moves it
// on.
RepeatClock::time_point next_repeat;  // when a held arrow or track steps again

// True while an arrow or the track is held on a pixel desktop. A dragged thumb is left out because
// scroll_drag posts its messages as the mouse moves.
bool repeating() {
    const ScrollTracking &t = state().tracking;
    return t.window != 0 && t.code != SB_THUMBTRACK && !desktop().character_cells;
}

// The 3-D scroll bar: raised arrow buttons (pressed in while held), the track and the thumb.
void paint_scroll_bar_pixels(const Window &w, const ScrollGeometry &g) {
    HDC dc = GetWindowDC(handle_of(w.id));
    if (dc == nullptr) {
        return;
    }
    RECT outer{};
    GetWindowRect(handle_of(w.id), &outer);
    POINT o{outer.left, outer.top};
    // The geometry is in desktop coordinates, while the window's DC counts from the window's top
    // left corner.
    auto local = [&o](int left, int top, int right, int bottom) {
        return RECT{left - o.x, top - o.y, right - o.x, bottom - o.y};
    };
    const ScrollTracking &t = state().tracking;
    bool held = t.window == w.id;
    bool enabled = w.scroll.maximum > w.scroll.minimum;
    const BackendRect &c = g.column;
    look_track(dc, local(c.left, g.track_top, c.right, g.track_bottom), false);
    look_arrow_button(dc, local(c.left, c.top, c.right, g.track_top), LookArrow::up,
                      held && t.code == SB_LINEUP, enabled);
    look_arrow_button(dc, local(c.left, g.track_bottom, c.right, c.bottom), LookArrow::down,
                      held && t.code == SB_LINEDOWN, enabled);
    if (g.thumb_top >= 0) {
        look_thumb(dc, local(c.left, g.thumb_top, c.right, g.thumb_top + g.thumb_height));
    }
    ReleaseDC(handle_of(w.id), dc);
}

}  // namespace

namespace wsys {

// Takes the position as an argument so that scroll_drag can show the thumb under the mouse while
// the stored position stays as it was.
void paint_scroll_bar(const Window &w, int position) {
    std::vector<BackendRect> pieces;
    POINT origin;
    if (!wsys_visible_pieces(handle_of(w.id), false, pieces, &origin)) {
        return;
    }
    ScrollGeometry g = scroll_geometry(w, position);
    if (g.column.empty()) {
        return;
    }
    if (!desktop().character_cells) {
        paint_scroll_bar_pixels(w, g);
        return;
    }
    DesktopBackend &backend = *installed_backend();
    const BackendColour track{192, 192, 192};
    const BackendColour ink{0, 0, 0};
    const BackendColour thumb{128, 128, 128};
    BackendFont font;
    bool cells = desktop().character_cells;
    for (const BackendRect &piece : pieces) {
        // Each visible piece limits the drawing, so windows lying over the bar are not painted on.
        BackendRect clip = wsys_intersect(piece, g.column);
        if (clip.empty()) {
            continue;
        }
        backend.fill_rect(g.column, track, clip);
        if (cells) {
            for (int x = g.column.left; x < g.column.right; ++x) {
                backend.draw_text(x, g.column.top, "^", font, ink, track, true, clip);
                // A column one row high shows only the upper arrow.
                if (g.column.bottom - 1 > g.column.top) {
                    backend.draw_text(x, g.column.bottom - 1, "v", font, ink, track, true, clip);
                }
                if (g.thumb_top >= 0) {
                    backend.draw_text(x, g.thumb_top, "#", font, ink, thumb, true, clip);
                }
            }
            continue;
        }
        BackendRect up{g.column.left, g.column.top, g.column.right, g.track_top};
        BackendRect down{g.column.left, g.track_bottom, g.column.right, g.column.bottom};
        backend.fill_rect(up, thumb, clip);
        backend.fill_rect(down, thumb, clip);
        if (g.thumb_top >= 0) {
            backend.fill_rect(
                {g.column.left, g.thumb_top, g.column.right, g.thumb_top + g.thumb_height}, ink,
                clip);
        }
    }
}

bool in_scroll_column(const Window &w, POINT p) {
    if (!(w.style & WS_VSCROLL)) {
        return false;
    }
    ScrollGeometry g = scroll_geometry(w, w.scroll.position);
    return p.x >= g.column.left && p.x < g.column.right && p.y >= g.column.top &&
           p.y < g.column.bottom;
}

// Picks the scroll code from the row pressed and records it in the shared tracking state, which
// the repeat, drag and release functions then read. The stored position is not changed here: the
// window gets a message and has to set it itself.
void scroll_press(Window &w, int y) {
    ScrollGeometry g = scroll_geometry(w, w.scroll.position);
    ScrollTracking &t = state().tracking;
    t.window = w.id;
    t.position = w.scroll.position;
    if (y < g.track_top) {
        t.code = SB_LINEUP;
    } else if (y >= g.track_bottom) {
        t.code = SB_LINEDOWN;
    } else if (g.thumb_top >= 0 && y >= g.thumb_top && y < g.thumb_top + g.thumb_height) {
        t.code = SB_THUMBTRACK;
    } else if (g.thumb_top >= 0 && y < g.thumb_top) {
        t.code = SB_PAGEUP;
    } else if (g.thumb_top >= 0) {
        t.code = SB_PAGEDOWN;
    } else {
        t.window = 0;  // an empty range: the track does nothing
        return;
    }
    // Arrows and track act on the press itself; the thumb posts nothing until it is dragged to
    // another position.
    if (t.code != SB_THUMBTRACK) {
        post_scroll(w.id, t.code, w.scroll.position);
    }
    if (repeating()) {
        next_repeat = RepeatClock::now() + std::chrono::milliseconds(REPEAT_FIRST_MS);
        paint_scroll_bar(w, w.scroll.position);  // the arrow pressed in
    }
}

// Shortens a wait so that it ends when the next repeat is due. A negative timeout_ms means no
// limit: with 400 ms left, both -1 and 1000 become 400, while 100 stays 100. An overdue repeat
// gives 0.
int scroll_repeat_timeout(int timeout_ms) {
    if (!repeating()) {
        return timeout_ms;
    }
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(next_repeat - RepeatClock::now());
    int wait = static_cast<int>(std::max<long long>(left.count(), 0));
    return timeout_ms < 0 ? wait : std::min(timeout_ms, wait);
}

void scroll_repeat_tick() {
    if (!repeating() || RepeatClock::now() < next_repeat) {
        return;
    }
    const ScrollTracking &t = state().tracking;
    if (Window *w = find(t.window)) {
        post_scroll(w->id, t.code, w->scroll.position);
    }
    // Counted from now, not from the time that was due, so a late tick is not followed by a burst
    // of catching up.
    next_repeat = RepeatClock::now() + std::chrono::milliseconds(REPEAT_EVERY_MS);
}

void scroll_drag(int y) {
    ScrollTracking &t = state().tracking;
    Window *w = find(t.window);
    if (w == nullptr || t.code != SB_THUMBTRACK) {
        return;
    }
    int position = scroll_position_at(*w, y);
    // t.position holds the last position posted, so moves that lead to the same one cause no
    // repaint or message.
    if (position == t.position) {
        return;
    }
    t.position = position;
    paint_scroll_bar(*w, position);
    post_scroll(w->id, SB_THUMBTRACK, position);
}

void scroll_release() {
    // A copy, because the shared state is cleared next, which ends the repeat even if the window
    // no longer exists.
    ScrollTracking t = state().tracking;
    state().tracking = ScrollTracking{};
    Window *w = find(t.window);
    if (w == nullptr) {
        return;
    }
    if (t.code == SB_THUMBTRACK || !desktop().character_cells) {
        w->nonclient_dirty = true;  // the thumb where it now is, the arrow out again
    }
    if (t.code == SB_THUMBTRACK) {
        // Sends the last dragged position as the final one, ahead of the closing SB_ENDSCROLL.
        post_scroll(w->id, SB_THUMBPOSITION, t.position);
    }
    post_scroll(w->id, SB_ENDSCROLL, w->scroll.position);
}

}  // namespace wsys

// --- scroll bars ----------------------------------------------------------------------------

int SetScrollPos(HWND window, int, int position, BOOL redraw) {
    Window *w = find(window);
    if (w == nullptr) {
        return 0;
    }
    int old = w->scroll.position;
    // Keeps the position within the range: with 0 to 10, a request for 15 stores 10. The min and
    // max give clamp its limits in the order it requires.
    w->scroll.position = std::clamp(position, std::min(w->scroll.minimum, w->scroll.maximum),
                                    std::max(w->scroll.minimum, w->scroll.maximum));
    if (redraw && w->scroll.position != old && (w->style & WS_VSCROLL)) {
        wsys_paint_nonclient(window);
    }
    return old;
}

int GetScrollPos(HWND window, int) {
    Window *w = find(window);
    return w != nullptr ? w->scroll.position : 0;
}

// Limits given in reverse are swapped, and the position is pulled into the new range: at 80, a
// change to 0 to 50 leaves it at 50.
void SetScrollRange(HWND window, int, int minimum, int maximum, BOOL redraw) {
    Window *w = find(window);
    if (w == nullptr) {
        return;
    }
    if (maximum < minimum) {
        std::swap(minimum, maximum);
    }
    bool changed = w->scroll.minimum != minimum || w->scroll.maximum != maximum;
    w->scroll.minimum = minimum;
    w->scroll.maximum = maximum;
    w->scroll.position = std::clamp(w->scroll.position, minimum, maximum);
    if (redraw && changed && (w->style & WS_VSCROLL)) {
        wsys_paint_nonclient(window);
    }
}

// Either pointer may be null when that limit is not wanted; an unknown window reads as 0 to 0.
void GetScrollRange(HWND window, int, int *minimum, int *maximum) {
    Window *w = find(window);
    if (minimum != nullptr) {
        *minimum = w != nullptr ? w->scroll.minimum : 0;
    }
    if (maximum != nullptr) {
        *maximum = w != nullptr ? w->scroll.maximum : 0;
    }
}

}  // namespace quill
