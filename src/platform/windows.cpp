// Windows as records: classes, the tree of windows and its z-order, places and sizes, the
// frame, painting requests, the default window procedure and the desktop's metrics.
#include "platform/windows.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/cell_text.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/look3d.h"
#include "platform/menus.h"
#include "platform/pixel_metrics.h"
#include "platform/wsys_internal.h"

namespace quill {

using namespace wsys;

namespace {

// Keeps a desktop of windows as records in one shared state and carries out the Windows calls on
// them. A record's rectangle is relative to its parent's client area, so desktop places are worked
// out by climbing the tree, and sibling lists run from top to bottom. Changes of place, order or
// visibility mark the windows they touch as due for painting; UpdateWindow later turns the marks
// into WM_NCPAINT and WM_PAINT. Messages sent along the way run window procedures, which may
// destroy windows, so records are looked up again by id after such calls. The installed backend
// gives the desktop's metrics and does the drawing.
std::string lower(const char *text) {
    std::string result = text != nullptr ? text : "";
    for (char &c : result) {
        // tolower is defined only for EOF and values an unsigned char can hold, so a byte above
        // 0x7F must not reach it as a negative char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

bool has_caption(const Window &w) {
    // WS_CAPTION is more than one bit (WS_BORDER and WS_DLGFRAME together), so the whole mask is
    // compared: a plain border alone must not count as a caption.
    return (w.style & WS_CAPTION) == WS_CAPTION;
}

// A captioned pop-up (a dialog) on a character desktop has a frame of one cell, its caption in
// the top row: there is no other place for the caption there.
bool cell_framed(const Window &w) {
    return (w.style & WS_POPUP) && has_caption(w) && desktop().character_cells;
}

// A top-level frame that fills a pixel desktop (a window of the user's desktop) has that
// desktop's own border and caption around it: it draws neither.
bool decorated_by_desktop(const Window &w) {
    DesktopMetrics m = desktop();
    return w.parent == 0 && !(w.style & WS_POPUP) && (w.style & WS_THICKFRAME) &&
           !m.character_cells && m.frames_fill_desktop;
}

// The non-client widths of a window: left, top, right, bottom.
RECT nonclient(const Window &w) {
    // The result holds four widths, not corners: right and bottom are counted inward from the
    // window's far edges. A framed dialog with a scroll bar on a character desktop gives 1, 1, 2,
    // 1: its right edge holds the bar and the frame column.
    if (cell_framed(w)) {
        return RECT{1, 1, 1 + ((w.style & WS_VSCROLL) ? metric(SM_CXVSCROLL) : 0), 1};
    }
    if (decorated_by_desktop(w)) {
        // For a child window the menu field holds its control id, not a menu, so a child must not
        // get a menu row even when the field is set.
        int menu = w.menu != nullptr && !(w.style & WS_CHILD) ? metric(SM_CYMENU) : 0;
        return RECT{0, menu, (w.style & WS_VSCROLL) ? metric(SM_CXVSCROLL) : 0, 0};
    }
    int border = 0;
    // The first match decides, so a resizable frame wins over a dialog frame. The order matters
    // because a caption brings WS_DLGFRAME with it, and a captioned window with a thick frame
    // would otherwise get the thinner edge.
    if (w.style & WS_THICKFRAME) {
        border = metric(SM_CXFRAME);
    } else if ((w.style & WS_POPUP) && (w.style & WS_DLGFRAME) && !desktop().character_cells) {
        border = metric(SM_CXDLGFRAME);
    } else if (w.style & (WS_BORDER | WS_DLGFRAME)) {
        border = metric(SM_CXBORDER);
    }
    int top = border;
    // Caption and menu row add to the top only. The border itself is equal on all sides, which
    // lets the painting code use the left width as the top border's height.
    if (has_caption(w)) {
        top += metric(SM_CYCAPTION);
    }
    if (w.parent == 0 && w.menu != nullptr && !(w.style & WS_CHILD)) {
        top += metric(SM_CYMENU);
    }
    int right = border + ((w.style & WS_VSCROLL) ? metric(SM_CXVSCROLL) : 0);
    return RECT{border, top, right, border};
}

int width_of(const RECT &r) {
    return r.right - r.left;
}
int height_of(const RECT &r) {
    return r.bottom - r.top;
}

// The client rectangle in the window's own coordinates (origin at the window's corner).
RECT client_in_window(const Window &w) {
    RECT nc = nonclient(w);
    RECT client{nc.left, nc.top, width_of(w.rect) - nc.right, height_of(w.rect) - nc.bottom};
    // A window smaller than its own edges gets an empty client area, never an inverted one. With
    // width 1 and edges of 1 and 2, right comes to -1 and is raised to left, which is 1.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

// Works in turn with client_origin_on_desktop: each calls the other one level up until no parent
// is found. A parent at (10, 5) with edges of 1 left and 2 top has its client corner at (11, 7),
// so a child at (3, 4) in it lands at (14, 11).
POINT window_origin_on_desktop(const Window &w) {
    POINT origin{w.rect.left, w.rect.top};
    if (Window *parent = find(w.parent)) {
        POINT p = client_origin_on_desktop(*parent);
        origin.x += p.x;
        origin.y += p.y;
    }
    return origin;
}

BackendRect window_on_desktop(const Window &w) {
    POINT o = window_origin_on_desktop(w);
    return BackendRect{o.x, o.y, o.x + width_of(w.rect), o.y + height_of(w.rect)};
}

// The list that holds w's id, front on top. It is a reference into the parent's record or the
// shared state, so it must not be kept once the parent can be erased. A parent id that finds no
// record leads to the top-level list.
std::vector<std::uintptr_t> &siblings_of(const Window &w) {
    if (Window *parent = find(w.parent)) {
        return parent->children;
    }
    return state().top_level;
}

// Cuts a rectangle out of a list of pieces, leaving up to four smaller ones for each piece it
// hits. From 0,0,10,10 a cut of 2,3,5,6 leaves the strips 0,0,10,3 and 0,6,10,10, then the sides
// 0,3,2,6 and 5,3,10,6. Pieces that did not overlap before do not overlap after.
void subtract(std::vector<BackendRect> &pieces, const BackendRect &cut) {
    if (cut.empty()) {
        return;
    }
    std::vector<BackendRect> result;
    for (const BackendRect &p : pieces) {
        BackendRect i = wsys_intersect(p, cut);
        if (i.empty()) {
            result.push_back(p);
            continue;
        }
        // The strips above and below take the piece's full width and the side parts only the
        // height of the cut, so no corner ends up in two pieces and nothing is drawn twice.
        if (p.top < i.top) {
            result.push_back({p.left, p.top, p.right, i.top});
        }
        if (i.bottom < p.bottom) {
            result.push_back({p.left, i.bottom, p.right, p.bottom});
        }
        if (p.left < i.left) {
            result.push_back({p.left, i.top, i.left, i.bottom});
        }
        if (i.right < p.right) {
            result.push_back({i.right, i.top, p.right, i.bottom});
        }
    }
    pieces.swap(result);
}

void expose_window(const Window &w) {
    expose(window_on_desktop(w));
}

// The value WM_SIZE carries: the client area's width first, then its height, not the size of the
// whole window.
LPARAM client_size_param(const Window &w) {
    RECT c = client_in_window(w);
    return MAKELPARAM(width_of(c), height_of(c));
}

// Looks through the posted messages so that keep_filling does not queue a second WM_SIZE behind
// one that already waits for the same window.
bool size_pending(std::uintptr_t id) {
    for (const MSG &m : state().posted) {
        if (id_of(m.hwnd) == id && m.message == WM_SIZE) {
            return true;
        }
    }
    return false;
}

// A frame that must fill the desktop asked for another size: it keeps filling the desktop, and
// when the request came from outside its own WM_SIZE handling, a WM_SIZE of its real size
// follows so that what it holds settles to that size.
void keep_filling(Window &w, RECT &wanted) {
    // The wanted rectangle is changed in place and place goes on with it. On return it is either
    // the full desktop or, where the desktop can be resized, the asked size moved to the corner.
    RECT full{0, 0, desktop().width, desktop().height};
    bool differs = std::memcmp(&wanted, &full, sizeof full) != 0;
    // A desktop whose size can be asked for is asked for the frame's, once the frame has
    // settled (before the next wait): the frame takes it now, the desktop follows.
    if ((width_of(wanted) != full.right || height_of(wanted) != full.bottom) &&
        desktop().size_requestable && width_of(wanted) > 0 && height_of(wanted) > 0) {
        // On an 800 by 600 desktop a wish for 10,10,650,490 becomes 0,0,640,480, and 640 by 480 is
        // stored as the size to ask of the desktop. A later wish replaces an earlier one that is
        // still stored.
        wanted = RECT{0, 0, width_of(wanted), height_of(wanted)};
        state().size_request = SIZE{wanted.right, wanted.bottom};
        return;
    }
    wanted = full;
    // size_depth is above zero while the window's procedure handles WM_SIZE. Without that test a
    // handler that asks for its own size each time would post a new WM_SIZE on every round and
    // never come to rest.
    if (differs && w.size_depth == 0 && !size_pending(w.id)) {
        post(handle_of(w.id), WM_SIZE, SIZE_RESTORED, client_size_param(w));
    }
}

constexpr int FARTHEST = 1 << 20;  // no window reaches further from the desktop's corner

// Takes a long long so that callers can add a width to a position without overflowing an int
// before the sum is cut to the limit.
int bounded(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -FARTHEST, FARTHEST));
}

// A rectangle with its corners inside reach and its right and bottom not before its left and top.
RECT sane(const RECT &r) {
    RECT result{bounded(r.left), bounded(r.top), bounded(r.right), bounded(r.bottom)};
    // Raises the far corner instead of swapping the two: 5,5,2,9 becomes 5,5,5,9, an empty
    // rectangle at the place asked for.
    result.right = std::max(result.right, result.left);
    result.bottom = std::max(result.bottom, result.top);
    return result;
}

// Changes the window's own visible flag and marks what must be painted; no message is sent. When
// an ancestor is hidden or minimized, only the flag and the geometry count change.
void set_shown(std::uintptr_t id, bool visible) {
    Window *w = find(id);
    if (w == nullptr || w->visible == visible) {
        return;
    }
    // shown reads the visible flag, so the old answer has to be taken before the flag changes.
    bool was_shown = shown(*w);
    BackendRect area = window_on_desktop(*w);
    w->visible = visible;
    changed_geometry();
    // The area is exposed after the flag is cleared: expose then passes over this window and marks
    // those that come into view beneath it.
    if (!visible && was_shown) {
        expose(area);
    }
    if (visible && shown(*w)) {
        expose_window(*w);
    }
}

// Lists a window before its descendants. DestroyWindow relies on this order, going forward to
// unlink the records and backward to reach children before their parents.
void collect_subtree(std::uintptr_t id, std::vector<std::uintptr_t> &out) {
    out.push_back(id);
    if (Window *w = find(id)) {
        std::vector<std::uintptr_t> children = w->children;
        for (std::uintptr_t child : children) {
            collect_subtree(child, out);
        }
    }
}

// WM_DESTROY goes to a window first and to its children afterwards, so a parent's handler can
// still use its children.
void send_destroy(std::uintptr_t id) {
    call_procedure(id, WM_DESTROY, 0, 0);
    Window *w = find(id);
    if (w == nullptr) {
        return;
    }
    // A copy, because the handlers called in the loop may add to the child list or reorder it,
    // which would upset a loop over the list itself.
    std::vector<std::uintptr_t> children = w->children;
    for (std::uintptr_t child : children) {
        send_destroy(child);
    }
}

// The frame and caption of a window with a border, drawn over its non-client edges.
// A pixel desktop's frame: a black line round a raised edge for a window with a frame, the
// sunken line of a control's border, and the caption in the bold system font, centred.
void paint_frame_pixels(const Window &w, const RECT &nc) {
    HWND window = handle_of(w.id);
    HDC dc = GetWindowDC(window);
    if (dc == nullptr) {
        return;
    }
    RECT outer{0, 0, width_of(w.rect), height_of(w.rect)};
    RECT client = client_in_window(w);
    // Four strips round the client area are filled: top and bottom over the full width, the sides
    // only between them. The client area is left alone, as its contents belong to WM_PAINT.
    look_fill(dc, RECT{0, 0, outer.right, client.top}, LOOK_FACE);
    look_fill(dc, RECT{0, client.bottom, outer.right, outer.bottom}, LOOK_FACE);
    look_fill(dc, RECT{0, client.top, client.left, client.bottom}, LOOK_FACE);
    look_fill(dc, RECT{client.right, client.top, outer.right, client.bottom}, LOOK_FACE);
    int one = metric(SM_CXBORDER);
    if (nc.left > 0 && (w.style & WS_CHILD) && !has_caption(w)) {
        look_bevel(dc, outer, LOOK_SHADOW, LOOK_LIGHT);
    } else if (nc.left > 0) {
        look_bevel(dc, outer, LOOK_DARK, LOOK_DARK);
        // The outer bevel takes one line all round. The raised edge inside it is drawn only when
        // the border is at least three lines wide, so a thin border stays a plain dark line.
        if (nc.left >= 3 * one) {
            look_bevel(dc, RECT{one, one, outer.right - one, outer.bottom - one}, LOOK_LIGHT,
                       LOOK_SHADOW);
        }
    }
    if (has_caption(w) && !decorated_by_desktop(w) && metric(SM_CYCAPTION) > 0) {
        // nc.left serves as the top offset too, because nc.top already includes the caption and
        // any menu row.
        RECT bar{nc.left, nc.left, outer.right - nc.left, nc.left + metric(SM_CYCAPTION)};
        look_fill(dc, bar, LOOK_HILITE);
        HFONT bold = look_system_font(0, true);
        HGDIOBJ old = SelectObject(dc, bold);
        SIZE size{0, 0};
        GetTextExtentPoint(dc, w.text.c_str(), static_cast<int>(w.text.size()), &size);
        // Centres the text, but a text wider than the bar starts one line inside its left end, so
        // that its beginning stays readable.
        int x = std::max((bar.left + bar.right - size.cx) / 2, bar.left + one);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, LOOK_HILITE_TEXT);
        TextOut(dc, x, (bar.top + bar.bottom - size.cy) / 2, w.text.c_str(),
                static_cast<int>(w.text.size()));
        // The old font goes back before the bold one is deleted, as a GDI object must not be
        // deleted while it is selected into a device context.
        SelectObject(dc, old);
        DeleteObject(bold);
    }
    ReleaseDC(window, dc);
}

void paint_frame(const Window &w) {
    RECT nc = nonclient(w);
    // With neither a left nor a top edge there is no frame to draw. A scroll bar on the right may
    // still exist; wsys_paint_nonclient draws it separately.
    if (nc.left == 0 && nc.top == 0) {
        return;
    }
    if (!desktop().character_cells) {
        paint_frame_pixels(w, nc);
        return;
    }
    std::vector<BackendRect> pieces;
    POINT origin;
    // Asks for the pieces of the whole window, not just its client area, since the frame lies
    // outside the client area. A hidden window gives false and nothing is drawn.
    if (!wsys_visible_pieces(handle_of(w.id), false, pieces, &origin)) {
        return;
    }
    BackendRect whole = window_on_desktop(w);
    BackendRect client = client_on_desktop(w);
    DesktopBackend &backend = *installed_backend();
    const BackendColour edge{0, 0, 0};
    const BackendColour face{192, 192, 192};
    const BackendColour caption_ink{255, 255, 255};
    const BackendColour caption_face{0, 0, 128};
    BackendFont font;
    int width = whole.right - whole.left;
    std::string caption = w.text.empty() ? std::string() : " " + w.text + " ";
    // The caption has a blank on each side and is measured in cells, not bytes. It is cut to two
    // cells less than the window so that both corners stay visible.
    if (text_cell_count(caption) > width - 2) {
        caption.resize(cells_prefix(caption, width - 2));
    }
    // In a window 20 cells wide the text Open becomes 6 cells with its blanks and starts 7 cells
    // from the left edge.
    int caption_x = whole.left + (width - text_cell_count(caption)) / 2;
    // Each round draws the complete frame with the piece as its clip, so the parts covered by
    // other windows are left out without working out partial rows.
    for (const BackendRect &piece : pieces) {
        if (cell_framed(w)) {
            std::string top(static_cast<std::size_t>(width), '-');
            std::string bottom = top;
            // A row needs two cells to have two separate corners; a narrower window keeps its
            // plain dashes.
            if (width >= 2) {
                top.front() = top.back() = '+';
                bottom.front() = bottom.back() = '+';
            }
            backend.draw_text(whole.left, whole.top, top, font, edge, face, true, piece);
            backend.draw_text(whole.left, whole.bottom - 1, bottom, font, edge, face, true, piece);
            for (int y = whole.top + 1; y < whole.bottom - 1; ++y) {
                backend.draw_text(whole.left, y, "|", font, edge, face, true, piece);
                backend.draw_text(whole.right - 1, y, "|", font, edge, face, true, piece);
            }
            // The caption is drawn after the top row because it replaces some of that row's
            // dashes.
            if (!caption.empty()) {
                backend.draw_text(caption_x, whole.top, caption, font, caption_ink, caption_face,
                                  true, piece);
            }
            continue;
        }
        BackendRect frame_pieces[4] = {{whole.left, whole.top, whole.right, client.top},
                                       {whole.left, client.bottom, whole.right, whole.bottom},
                                       {whole.left, client.top, client.left, client.bottom},
                                       {client.right, client.top, whole.right, client.bottom}};
        for (const BackendRect &part : frame_pieces) {
            if (BackendRect clip = wsys_intersect(piece, part); !clip.empty()) {
                backend.fill_rect(part, face, clip);
            }
        }
        if (has_caption(w) && metric(SM_CYCAPTION) > 0) {
            int border = nc.left;
            BackendRect bar{whole.left + border, whole.top + border, whole.right - border,
                            whole.top + border + metric(SM_CYCAPTION)};
            if (BackendRect clip = wsys_intersect(piece, bar); !clip.empty()) {
                backend.fill_rect(bar, caption_face, clip);
                backend.draw_text(caption_x, bar.top, caption, font, caption_ink, caption_face,
                                  false, clip);
            }
        }
        if (nc.left == 0) {
            continue;  // no border: only a menu row, which the menu draws
        }
        backend.draw_line(whole.left, whole.top, whole.right - 1, whole.top, edge, piece);
        backend.draw_line(whole.left, whole.bottom - 1, whole.right - 1, whole.bottom - 1, edge,
                          piece);
        backend.draw_line(whole.left, whole.top, whole.left, whole.bottom - 1, edge, piece);
        backend.draw_line(whole.right - 1, whole.top, whole.right - 1, whole.bottom - 1, edge,
                          piece);
    }
}

}  // namespace

namespace wsys {

// One state for all parts of the window system, built at the first call, so it is ready whatever
// the order in which other static objects start up.
State &state() {
    static State instance;
    return instance;
}

// Holds a backend from the first call on: a NullBackend stands in until a real one is installed,
// and desktop_install turns a null into one too. This is why the callers use it without a test.
std::unique_ptr<DesktopBackend> &installed_backend() {
    static std::unique_ptr<DesktopBackend> backend = std::make_unique<NullBackend>();
    return backend;
}

// The record stays owned by the state; the pointer is good until the window is erased. Null means
// an unknown id, which callers use as the test for a window that has gone. After running a window
// procedure, look the id up again rather than trust an older pointer.
Window *find(std::uintptr_t id) {
    auto &windows = state().windows;
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
}
Window *find(HWND window) {
    return find(id_of(window));
}

// Asked of the backend at each call instead of being stored, so a change of the desktop's size is
// seen at once.
DesktopMetrics desktop() {
    return installed_backend()->metrics();
}

// On a character desktop a cell is one unit: the scroll bar, the thumb and the menu row are one
// cell, borders and captions none.
int metric(int index) {
    DesktopMetrics m = desktop();
    if (!m.character_cells) {
        return pixel_system_metric(index, *installed_backend());
    }
    switch (index) {
    case SM_CXSCREEN:
        return m.width;
    case SM_CYSCREEN:
        return m.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CYMENU:
        return 1;
    case SM_GRIDFILLSFRAME:
        return m.grid_fills_frame ? 1 : 0;
    default:
        return 0;  // SM_CYCAPTION, SM_CXBORDER, SM_CXFRAME and the rest
    }
}

// The other half of the climb begun in window_origin_on_desktop: it adds the left and top edges to
// the window's corner, which gives the point that child rectangles are measured from.
POINT client_origin_on_desktop(const Window &w) {
    POINT origin = window_origin_on_desktop(w);
    RECT nc = nonclient(w);
    return POINT{origin.x + nc.left, origin.y + nc.top};
}

BackendRect client_on_desktop(const Window &w) {
    POINT o = window_origin_on_desktop(w);
    RECT c = client_in_window(w);
    return BackendRect{o.x + c.left, o.y + c.top, o.x + c.right, o.y + c.bottom};
}

// Stricter than the visible flag: each window up to the top level must be visible and not
// minimized. A visible child of a hidden parent is not shown.
bool shown(const Window &w) {
    const Window *walk = &w;
    while (walk != nullptr) {
        if (!walk->visible || walk->iconic) {
            return false;
        }
        walk = find(walk->parent);
    }
    return true;
}

// The number itself means nothing; a reader compares it with one read earlier to learn whether
// places, order or visibility may have changed since then.
void changed_geometry() {
    ++state().generation;
}

// Marks the windows that touch an area of the desktop as due for painting, without painting them
// here. Only the bare desktop left between top-level windows is drawn at once, in black.
void expose(const BackendRect &area) {
    if (area.empty()) {
        return;
    }
    changed_geometry();
    std::vector<BackendRect> background{
        wsys_intersect(area, {0, 0, desktop().width, desktop().height})};
    for (auto &[id, w] : state().windows) {
        if (!shown(*w)) {
            continue;
        }
        BackendRect whole = window_on_desktop(*w);
        BackendRect hit = wsys_intersect(whole, area);
        if (hit.empty()) {
            continue;
        }
        // Only top-level windows are taken from the background: a child is visible only inside its
        // parent, so its top-level ancestor has covered that area already.
        if (w->parent == 0) {
            subtract(background, whole);
        }
        // Set on any touch of the window, even when the client area is missed, because the frame,
        // menu row or scroll bar may be what was uncovered.
        w->nonclient_dirty = true;
        BackendRect client = client_on_desktop(*w);
        BackendRect part = wsys_intersect(client, area);
        if (part.empty()) {
            continue;
        }
        // InvalidateRect expects client coordinates, so the client corner is taken off. A hit from
        // 12 to 20 in a client area that starts at 10 becomes 2 to 10.
        RECT r{part.left - client.left, part.top - client.top, part.right - client.left,
               part.bottom - client.top};
        InvalidateRect(handle_of(id), &r, TRUE);
    }
    DesktopBackend &backend = *installed_backend();
    for (const BackendRect &piece : background) {
        if (!piece.empty()) {
            backend.fill_rect(piece, BackendColour{0, 0, 0}, piece);
        }
    }
}

// Runs the window's procedure directly, past the queue. A window that no longer exists answers 0,
// so callers may send to an id that an earlier handler has destroyed.
LRESULT call_procedure(std::uintptr_t id, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find(id);
    if (w == nullptr) {
        return 0;
    }
    WNDPROC procedure = w->procedure != nullptr ? w->procedure : DefWindowProc;
    if (message == WM_SIZE) {
        // Counts WM_SIZE calls in progress, nested ones included. keep_filling reads the count to
        // tell a size asked from within WM_SIZE handling from one that came from outside.
        ++w->size_depth;
    }
    LRESULT result = procedure(handle_of(id), message, wParam, lParam);
    if (message == WM_SIZE) {
        // The handler may have destroyed the window, so the count is taken down only on a record
        // looked up again.
        if (Window *still = find(id)) {
            --still->size_depth;
        }
    }
    return result;
}

bool is_frame(const Window &w) {
    return w.parent == 0 && !(w.style & (WS_CHILD | WS_POPUP)) && (w.style & WS_THICKFRAME);
}

// The one path by which an existing window changes its rectangle: limit it, adjust it for a
// filling frame, store it, mark the old and new areas, then send WM_SIZE and WM_MOVE.
void place(std::uintptr_t id, RECT wanted, bool redraw) {
    Window *w = find(id);
    if (w == nullptr) {
        return;
    }
    wanted = sane(wanted);
    if (is_frame(*w) && desktop().frames_fill_desktop) {
        keep_filling(*w, wanted);
    }
    RECT old = w->rect;
    // An unchanged rectangle sends no messages. This also ends the recursion when a WM_SIZE
    // handler asks again for the place the window already has.
    if (std::memcmp(&old, &wanted, sizeof old) == 0) {
        return;
    }
    // The old area and the old shown state are taken before the rectangle changes; afterwards the
    // uncovered area could no longer be worked out from the record.
    BackendRect old_area = window_on_desktop(*w);
    bool was_shown = shown(*w);
    w->rect = wanted;
    changed_geometry();
    if (was_shown && redraw) {
        expose(old_area);
        expose_window(*w);
    }
    bool resized = width_of(old) != width_of(wanted) || height_of(old) != height_of(wanted);
    bool moved = old.left != wanted.left || old.top != wanted.top;
    // Both differences were worked out before any message is sent, since the WM_SIZE handler may
    // move the window again and change the record.
    if (resized) {
        call_procedure(id, WM_SIZE, w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED,
                       client_size_param(*w));
    }
    // The WM_SIZE handler may have destroyed the window, so it is looked up anew before WM_MOVE.
    if (moved && find(id) != nullptr) {
        Window *again = find(id);
        RECT c = client_in_window(*again);
        // WM_MOVE tells the client corner, not the window's corner: a window placed at left 10
        // with an edge of 4 reports 14. For a child this is measured in the parent's client area.
        call_procedure(id, WM_MOVE, 0,
                       MAKELPARAM(again->rect.left + c.left, again->rect.top + c.top));
    }
}

// Finds the deepest window at a point of the desktop. The order list runs from top to bottom, so
// the first window that holds the point wins. Disabled windows are found as well; it is for the
// caller to decide what to do with them.
Window *window_at(POINT point, const std::vector<std::uintptr_t> &order) {
    for (std::uintptr_t id : order) {
        Window *w = find(id);
        if (w == nullptr || !w->visible || w->iconic) {
            continue;
        }
        BackendRect r = window_on_desktop(*w);
        // Left and top belong to the window, right and bottom do not, so of two windows side by
        // side only one holds a point on their common edge.
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) {
            continue;
        }
        BackendRect c = client_on_desktop(*w);
        // Children are searched only when the point is inside the client area. A point on the
        // frame, menu row or scroll bar gives the window itself, even where a child's rectangle
        // reaches under it.
        if (point.x >= c.left && point.x < c.right && point.y >= c.top && point.y < c.bottom) {
            if (Window *child = window_at(point, w->children)) {
                return child;
            }
        }
        return w;
    }
    return nullptr;
}

}  // namespace wsys

// --- shared with the other parts ------------------------------------------------------------

BackendRect wsys_intersect(const BackendRect &a, const BackendRect &b) {
    // Rectangles that do not meet would give a right before the left, or a bottom before the top;
    // such a result is turned into all zeros, so callers never work with an inverted one.
    BackendRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    if (r.empty()) {
        return BackendRect{0, 0, 0, 0};
    }
    return r;
}

BackendColour wsys_colour(COLORREF colour) {
    return BackendColour{static_cast<std::uint8_t>(GetRValue(colour)),
                         static_cast<std::uint8_t>(GetGValue(colour)),
                         static_cast<std::uint8_t>(GetBValue(colour))};
}

// Works out which parts of a window can be drawn on. False means the window is unknown or not
// shown. True with no pieces means it is shown but lies wholly outside the view or under other
// windows; origin is set in that case too.
bool wsys_visible_pieces(HWND window, bool client_area, std::vector<BackendRect> &pieces,
                         POINT *origin) {
    pieces.clear();
    Window *w = find(window);
    if (w == nullptr || !shown(*w)) {
        return false;
    }
    BackendRect area = client_area ? client_on_desktop(*w) : window_on_desktop(*w);
    *origin = POINT{area.left, area.top};
    // The origin was taken before this clipping, so coordinates still count from the window's real
    // corner when part of it lies off the desktop.
    DesktopMetrics m = desktop();
    area = wsys_intersect(area, BackendRect{0, 0, m.width, m.height});
    for (Window *a = find(w->parent); a != nullptr; a = find(a->parent)) {
        area = wsys_intersect(area, client_on_desktop(*a));
    }
    if (area.empty()) {
        return true;
    }
    pieces.push_back(area);
    // Children are cut out only when drawing in the client area, which keeps a parent from
    // painting over them.
    if (client_area) {
        for (std::uintptr_t child : w->children) {
            if (Window *c = find(child); c != nullptr && c->visible && !c->iconic) {
                subtract(pieces, window_on_desktop(*c));
            }
        }
    }
    // Siblings before a window in the list lie above it and cover it; the loop stops at the window
    // itself because those after it lie below. The same is done for each ancestor, as whatever
    // covers a parent covers its children.
    for (Window *node = w; node != nullptr; node = find(node->parent)) {
        for (std::uintptr_t sibling : siblings_of(*node)) {
            if (sibling == node->id) {
                break;
            }
            Window *s = find(sibling);
            if (s != nullptr && s->visible && !s->iconic) {
                subtract(pieces, window_on_desktop(*s));
            }
        }
    }
    return true;
}

std::uint64_t wsys_geometry_generation() {
    return state().generation;
}

// Hands over the pending update and clears it in one step: a second call gives false unless the
// window was invalidated in between.
bool wsys_take_update(HWND window, RECT *update, bool *erase) {
    Window *w = find(window);
    if (w == nullptr || !w->has_update) {
        *update = RECT{0, 0, 0, 0};
        *erase = false;
        return false;
    }
    *update = w->update;
    *erase = w->update_erase;
    w->has_update = false;
    w->update_erase = false;
    return true;
}

// Draws the frame first, then the menu row and the scroll bar on top of it, because the frame's
// fill covers the strips where those two lie.
void wsys_paint_nonclient(HWND window) {
    Window *w = find(window);
    if (w == nullptr) {
        return;
    }
    w->nonclient_dirty = false;
    paint_frame(*w);
    menu_paint_bar(window);
    if (w->style & WS_VSCROLL) {
        // While this window's thumb is being dragged the bar shows the drag position; the stored
        // position can still be the one from before the drag.
        paint_scroll_bar(*w,
                         state().tracking.window == w->id && state().tracking.code == SB_THUMBTRACK
                             ? state().tracking.position
                             : w->scroll.position);
    }
}

HBRUSH wsys_class_brush(HWND window) {
    Window *w = find(window);
    if (w == nullptr || w->window_class == nullptr) {
        return nullptr;
    }
    return w->window_class->info.hbrBackground;
}

// Unlike IsWindowEnabled this asks the ancestors too: a control in a disabled dialog counts as
// disabled.
bool wsys_enabled_chain(HWND window) {
    for (Window *w = find(window); w != nullptr; w = find(w->parent)) {
        if (!w->enabled) {
            return false;
        }
    }
    // For an unknown window the loop never runs, so this lookup is what makes the answer false.
    return find(window) != nullptr;
}

// --- the backend ----------------------------------------------------------------------------

DesktopBackend &desktop_backend() {
    return *installed_backend();
}

// Takes ownership, and the backend installed before is destroyed by the assignment. Null goes back
// to a NullBackend.
void desktop_install(std::unique_ptr<DesktopBackend> backend) {
    installed_backend() = backend != nullptr ? std::move(backend) : std::make_unique<NullBackend>();
    take_resize();
}

void desktop_suspend() {
    installed_backend()->suspend();
}

void desktop_resume() {
    installed_backend()->resume();
    DesktopMetrics m = desktop();
    // The backend's screen is treated as lost after a suspension: the whole desktop is exposed, so
    // the background is drawn now and the windows at their next update.
    expose(BackendRect{0, 0, m.width, m.height});
}

void desktop_set_title(const std::string &title) {
    installed_backend()->set_title(title);
}

// --- classes --------------------------------------------------------------------------------

HCURSOR LoadCursor(HINSTANCE, const char *name) {
    // The addresses of these two variables serve as the cursor handles: distinct, never null and
    // the same at each call. Their values are not used. Other names give null.
    static int arrow = 0;
    static int ibeam = 0;
    if (name == nullptr) {
        return nullptr;
    }
    if (std::strcmp(name, IDC_ARROW) == 0) {
        return reinterpret_cast<HCURSOR>(&arrow);
    }
    return std::strcmp(name, IDC_IBEAM) == 0 ? reinterpret_cast<HCURSOR>(&ibeam) : nullptr;
}

BOOL RegisterClass(const WNDCLASS *window_class) {
    if (window_class == nullptr || window_class->lpfnWndProc == nullptr ||
        window_class->lpszClassName == nullptr || window_class->lpszClassName[0] == '\0') {
        return FALSE;
    }
    // Classes are stored under the lower-case name, so Edit and EDIT are one class and the second
    // registration fails.
    std::string key = lower(window_class->lpszClassName);
    auto &classes = state().classes;
    if (classes.count(key) != 0) {
        return FALSE;
    }
    auto record = std::make_unique<ClassRecord>();
    record->info = *window_class;
    record->name = window_class->lpszClassName;
    record->menu_name = window_class->lpszMenuName != nullptr ? window_class->lpszMenuName : "";
    // The copied structure still points at the caller's strings, so its pointers are turned to the
    // record's own copies. The record stays at one place on the heap when its unique_ptr moves
    // into the map, which keeps these pointers good.
    record->info.lpszClassName = record->name.c_str();
    record->info.lpszMenuName =
        window_class->lpszMenuName != nullptr ? record->menu_name.c_str() : nullptr;
    classes[key] = std::move(record);
    return TRUE;
}

BOOL UnregisterClass(const char *class_name, HINSTANCE) {
    std::string key = lower(class_name);
    auto &classes = state().classes;
    auto it = classes.find(key);
    if (it == classes.end()) {
        return FALSE;
    }
    // Windows hold a plain pointer to their class record, so a class still in use must stay;
    // erasing it would leave those pointers dangling.
    for (auto &[id, w] : state().windows) {
        if (w->window_class == it->second.get()) {
            return FALSE;
        }
    }
    classes.erase(it);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char *class_name, WNDCLASS *window_class) {
    auto &classes = state().classes;
    auto it = classes.find(lower(class_name));
    if (it == classes.end() || window_class == nullptr) {
        return FALSE;
    }
    *window_class = it->second->info;
    return TRUE;
}

// --- windows --------------------------------------------------------------------------------

namespace {

// The class of that name; the controls' classes are always there.
const ClassRecord *find_class(const char *class_name) {
    State &s = state();
    auto cls = s.classes.find(lower(class_name));
    if (cls == s.classes.end()) {
        dialogs_register_classes();
        cls = s.classes.find(lower(class_name));
        if (cls == s.classes.end()) {
            return nullptr;
        }
    }
    return cls->second.get();
}

// Where a new window goes, in its parent's client area (the desktop's for a top-level one):
// CW_USEDEFAULT places it at the corner and sizes it to the room left; a frame on a desktop
// that frames fill fills it.
RECT initial_rect(const Window &w, const Window *parent_window, int x, int y, int width,
                  int height) {
    // The size of the room is the desktop for a top-level window and the parent's client area for
    // a child. CreateWindow has refused a child without a parent, so parent_window is not null
    // where it is used.
    DesktopMetrics m = desktop();
    int room_width = m.width;
    int room_height = m.height;
    if (w.parent != 0) {
        RECT c = client_in_window(*parent_window);
        room_width = width_of(c);
        room_height = height_of(c);
    }
    // The default values are tested before bounded is applied, since limiting would change them
    // into ordinary numbers. A default x sets y to 0 as well, whatever y was given.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    x = bounded(x);
    y = bounded(y);
    if (width == CW_USEDEFAULT) {
        // On an 80 by 25 desktop a window at 10, 5 with default width gets 70 by 20. The given
        // height is not looked at when the width is the default.
        width = room_width - x;
        height = room_height - y;
    }
    if (is_frame(w) && m.frames_fill_desktop) {
        return RECT{0, 0, m.width, m.height};
    }
    // Negative sizes count as 0, and the sums are made in long long so that a large position plus
    // a large size cannot overflow.
    return sane(RECT{x, y, bounded(static_cast<long long>(x) + std::max(width, 0)),
                     bounded(static_cast<long long>(y) + std::max(height, 0))});
}

// The record joins the windows, on top of its siblings.
std::uintptr_t add_window(std::unique_ptr<Window> record) {
    // The id is read first because the record is moved away in the next step. The record must be
    // in the map before the lookup that finds its sibling list.
    std::uintptr_t id = record->id;
    state().windows[id] = std::move(record);
    siblings_of(*find(id)).insert(siblings_of(*find(id)).begin(), id);
    changed_geometry();
    return id;
}

// WM_NCCREATE and WM_CREATE; false when the procedure refused or the window went.
bool send_create(std::uintptr_t id, CREATESTRUCT &cs) {
    LPARAM cs_param = reinterpret_cast<LPARAM>(&cs);
    // The order of the tests matters: WM_CREATE is sent only when WM_NCCREATE gave nonzero and the
    // window still exists. A procedure refuses with 0 to the first or -1 to the second.
    return call_procedure(id, WM_NCCREATE, 0, cs_param) != 0 && find(id) != nullptr &&
           call_procedure(id, WM_CREATE, 0, cs_param) != -1 && find(id) != nullptr;
}

// The window made: its first WM_SIZE, shown when the style asked for it, a main window's text
// the desktop's title.
void finish_create(std::uintptr_t id, DWORD style) {
    if (Window *again = find(id)) {
        // Sent even though the rectangle has not changed since creation, so that a procedure can
        // lay out its contents before the window is first shown.
        call_procedure(id, WM_SIZE, SIZE_RESTORED, client_size_param(*again));
        if (find(id) != nullptr && (style & WS_VISIBLE)) {
            set_shown(id, true);
        }
    }
    // Looked up once more, because the WM_SIZE handler may have destroyed the window or changed
    // its text.
    if (Window *again = find(id); again != nullptr && again->parent == 0 &&
                                  !(again->style & WS_POPUP) && !again->text.empty()) {
        installed_backend()->set_title(again->text);
    }
}

}  // namespace

HWND CreateWindow(const char *class_name, const char *window_name, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                  void *create_params) {
    const ClassRecord *window_class = find_class(class_name);
    Window *parent_window = find(parent);
    if (window_class == nullptr || ((style & WS_CHILD) && parent_window == nullptr)) {
        return nullptr;
    }
    auto record = std::make_unique<Window>();
    Window &w = *record;
    w.id = state().next_id++;
    w.window_class = window_class;
    w.procedure = window_class->info.lpfnWndProc;
    // Visible and enabled live in fields of their own, so these bits are kept out of the stored
    // style; GetWindowLong puts them back. The window stays hidden during its creation messages
    // even when WS_VISIBLE was asked for.
    w.style = style & ~(WS_VISIBLE | WS_DISABLED | WS_MAXIMIZE | WS_MINIMIZE);
    w.enabled = !(style & WS_DISABLED);
    w.text = window_name != nullptr ? window_name : "";
    w.menu = menu;
    w.instance = instance;
    // Only a child keeps its parent. A pop-up given a parent is recorded as top-level, so its
    // rectangle counts from the desktop's corner and it is not in that parent's subtree.
    w.parent = (style & WS_CHILD) ? parent_window->id : 0;
    // Comes after style and parent are set, since the first rectangle depends on both: the room to
    // fill and whether the window is a frame.
    w.rect = initial_rect(w, parent_window, x, y, width, height);
    std::uintptr_t id = add_window(std::move(record));

    const RECT &r = find(id)->rect;
    CREATESTRUCT cs{create_params, instance, menu,  parent,      height_of(r), width_of(r),
                    r.top,         r.left,   style, window_name, class_name};
    if (!send_create(id, cs)) {
        // If the procedure has already destroyed the window, this call finds no record and does
        // nothing.
        DestroyWindow(handle_of(id));
        return nullptr;
    }
    finish_create(id, style);
    // The first WM_SIZE may have ended in the window's destruction; the caller then gets null
    // rather than a dead handle.
    return find(id) != nullptr ? handle_of(id) : nullptr;
}

BOOL DestroyWindow(HWND window) {
    Window *w = find(window);
    if (w == nullptr) {
        return FALSE;
    }
    // A handler that destroys its own window again while it is going gets TRUE at once, which ends
    // the recursion.
    if (w->destroying) {
        return TRUE;
    }
    std::uintptr_t id = w->id;
    State &s = state();
    std::vector<std::uintptr_t> subtree;
    collect_subtree(id, subtree);
    // The whole subtree is marked before any message goes out, so a parent's handler that destroys
    // its children itself changes nothing here, and the records stay in place until the end.
    for (std::uintptr_t member : subtree) {
        find(member)->destroying = true;
    }
    set_shown(id, false);
    if (std::find(subtree.begin(), subtree.end(), s.capture) != subtree.end()) {
        s.capture = 0;
    }
    if (std::find(subtree.begin(), subtree.end(), s.tracking.window) != subtree.end()) {
        s.tracking = ScrollTracking{};
    }
    if (std::find(subtree.begin(), subtree.end(), s.focus) != subtree.end()) {
        std::uintptr_t lost = s.focus;
        // Focus is cleared before WM_KILLFOCUS is sent, so the handler already finds that the
        // window no longer has it.
        s.focus = 0;
        call_procedure(lost, WM_KILLFOCUS, 0, 0);
    }
    send_destroy(id);
    // WM_DESTROY went from parent to child; WM_NCDESTROY goes the other way, so a window gets it
    // after all its descendants in the list.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        call_procedure(*it, WM_NCDESTROY, 0, 0);
    }
    // Unlinking and erasing are two separate passes. The subtree lists parents first, and with a
    // parent's record already erased siblings_of would give the top-level list for its children.
    for (std::uintptr_t gone : subtree) {
        Window *record = find(gone);
        if (record == nullptr) {
            continue;
        }
        auto &list = siblings_of(*record);
        list.erase(std::remove(list.begin(), list.end(), gone), list.end());
        forget_messages_of(gone);
    }
    for (std::uintptr_t gone : subtree) {
        s.windows.erase(gone);
    }
    changed_geometry();
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return find(window) != nullptr ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
    Window *w = find(window);
    return w != nullptr && w->parent != 0 ? handle_of(w->parent) : nullptr;
}

HWND GetDesktopWindow() {
    return nullptr;
}

// Searches top-level windows only, topmost first. The class name is compared without regard to
// case, the title exactly; a null argument matches anything.
HWND FindWindow(const char *class_name, const char *window_name) {
    for (std::uintptr_t id : state().top_level) {
        Window *w = find(id);
        if (class_name != nullptr && lower(class_name) != lower(w->window_class->name.c_str())) {
            continue;
        }
        if (window_name != nullptr && w->text != window_name) {
            continue;
        }
        return handle_of(id);
    }
    return nullptr;
}

HWND GetWindow(HWND window, UINT relation) {
    Window *w = find(window);
    if (w == nullptr) {
        return nullptr;
    }
    if (relation == GW_CHILD) {
        return w->children.empty() ? nullptr : handle_of(w->children.front());
    }
    if (relation == GW_HWNDNEXT) {
        // Next means the sibling just below, as the list runs from top to bottom. The last one,
        // like any relation other than these two, gives null.
        auto &list = siblings_of(*w);
        auto it = std::find(list.begin(), list.end(), w->id);
        if (it != list.end() && ++it != list.end()) {
            return handle_of(*it);
        }
    }
    return nullptr;
}

HWND GetTopWindow(HWND parent) {
    if (parent == nullptr) {
        return state().top_level.empty() ? nullptr : handle_of(state().top_level.front());
    }
    return GetWindow(parent, GW_CHILD);
}

// The window to insert after is ignored: without SWP_NOZORDER the window goes to the top of its
// siblings.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    Window *w = find(window);
    if (w == nullptr) {
        return FALSE;
    }
    std::uintptr_t id = w->id;
    RECT wanted = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        x = bounded(x);
        y = bounded(y);
        wanted = RECT{x, y, x + width_of(w->rect), y + height_of(w->rect)};
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the left and top just settled. A window at 10,10,30,20 moved to 5, 5 with
        // size 40 by 8 is first 5,5,25,15 and then 5,5,45,13.
        wanted.right = bounded(static_cast<long long>(wanted.left) + std::max(width, 0));
        wanted.bottom = bounded(static_cast<long long>(wanted.top) + std::max(height, 0));
    }
    // Hiding comes before the move and showing after it, so neither marks the window at a place it
    // is about to leave.
    if (flags & SWP_HIDEWINDOW) {
        set_shown(id, false);
    }
    place(id, wanted, !(flags & SWP_NOREDRAW));
    // place runs the WM_SIZE and WM_MOVE handlers, so each later step first checks that the window
    // is still there.
    if (!(flags & SWP_NOZORDER) && find(id) != nullptr) {
        BringWindowToTop(window);
    }
    if ((flags & SWP_SHOWWINDOW) && find(id) != nullptr) {
        set_shown(id, true);
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetClientRect(HWND window, RECT *rect) {
    Window *w = find(window);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    RECT c = client_in_window(*w);
    *rect = RECT{0, 0, width_of(c), height_of(c)};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT *rect) {
    Window *w = find(window);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    BackendRect r = window_on_desktop(*w);
    *rect = RECT{r.left, r.top, r.right, r.bottom};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT *point) {
    Window *w = find(window);
    if (w == nullptr || point == nullptr) {
        return FALSE;
    }
    POINT o = client_origin_on_desktop(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT *point) {
    Window *w = find(window);
    if (w == nullptr || point == nullptr) {
        return FALSE;
    }
    POINT o = client_origin_on_desktop(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    Window *w = find(window);
    if (w == nullptr) {
        return FALSE;
    }
    std::uintptr_t id = w->id;
    // The window's own flag before the command, which is what the call returns. It can be true
    // while an ancestor is hidden.
    BOOL was_visible = w->visible ? TRUE : FALSE;
    DesktopMetrics m = desktop();
    switch (command) {
    case SW_HIDE:
        set_shown(id, false);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        if (!w->iconic) {
            // Hiding first exposes what lies beneath. Then visible is set again, since a minimized
            // window still counts as visible by its own flag; shown and window_at leave it out
            // because of iconic.
            set_shown(id, false);
            w->iconic = true;
            w->visible = true;
            call_procedure(id, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SW_SHOWMAXIMIZED:
        w->iconic = false;
        // Set before place runs, so that the WM_SIZE it sends carries SIZE_MAXIMIZED.
        w->zoomed = true;
        set_shown(id, true);
        if (w->parent == 0) {
            place(id, RECT{0, 0, m.width, m.height}, true);
        }
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (w->iconic || w->zoomed) {
            w->iconic = false;
            w->zoomed = false;
            changed_geometry();
            set_shown(id, true);
            // A minimized window still has its visible flag set, so set_shown returns without
            // doing anything; the painting and the WM_SIZE therefore have to be asked for here.
            expose_window(*w);
            call_procedure(id, WM_SIZE, SIZE_RESTORED, client_size_param(*w));
            break;
        }
        set_shown(id, true);
        break;
    default:
        set_shown(id, true);
        break;
    }
    return was_visible;
}

BOOL IsWindowVisible(HWND window) {
    Window *w = find(window);
    return w != nullptr && shown(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    Window *w = find(window);
    return w != nullptr && w->iconic ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
    Window *w = find(window);
    return w != nullptr && w->zoomed ? TRUE : FALSE;
}

// Raises the window among its siblings only; a child never rises above what covers its parent. A
// window already on top causes no painting.
BOOL BringWindowToTop(HWND window) {
    Window *w = find(window);
    if (w == nullptr) {
        return FALSE;
    }
    auto &list = siblings_of(*w);
    if (!list.empty() && list.front() == w->id) {
        return TRUE;
    }
    list.erase(std::remove(list.begin(), list.end(), w->id), list.end());
    list.insert(list.begin(), w->id);
    if (shown(*w)) {
        expose_window(*w);
    } else {
        changed_geometry();
    }
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    Window *w = find(window);
    if (w == nullptr) {
        return FALSE;
    }
    BOOL was_disabled = w->enabled ? FALSE : TRUE;
    bool now = enable != FALSE;
    // WM_ENABLE is sent only on a real change. A window being disabled loses the mouse capture
    // first; the focus is left as it is.
    if (w->enabled != now) {
        w->enabled = now;
        std::uintptr_t id = w->id;
        if (!now && state().capture == id) {
            state().capture = 0;
        }
        call_procedure(id, WM_ENABLE, now ? 1 : 0, 0);
    }
    return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
    Window *w = find(window);
    return w != nullptr && w->enabled ? TRUE : FALSE;
}

BOOL SetWindowText(HWND window, const char *text) {
    if (find(window) == nullptr) {
        return FALSE;
    }
    // The text goes through WM_SETTEXT instead of straight into the record, so a window whose
    // procedure handles its own text gets to see it.
    return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""))
               ? TRUE
               : FALSE;
}

int GetWindowText(HWND window, char *buffer, int room) {
    if (buffer == nullptr || room <= 0) {
        return 0;
    }
    // Ended before the message is sent, so a procedure that does not answer WM_GETTEXT leaves an
    // empty string and not whatever was in the buffer.
    buffer[0] = '\0';
    if (find(window) == nullptr) {
        return 0;
    }
    return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(room),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) {
    return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

LONG GetWindowLong(HWND window, int index) {
    Window *w = find(window);
    if (w == nullptr) {
        return 0;
    }
    switch (index) {
    case GWL_ID:
        // The menu field does double duty: a child's control id is kept there, as CreateWindow
        // receives both in the same argument.
        return static_cast<LONG>(reinterpret_cast<std::intptr_t>(w->menu));
    case GWL_STYLE:
        // The visible and disabled bits are made from the current fields, because the stored style
        // never holds them.
        return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0) |
                                 (w->enabled ? 0 : WS_DISABLED));
    case GWL_USERDATA:
        return w->user_data;
    case DWL_MSGRESULT:
        return w->dialog_result;
    case DWL_USER:
        return w->dialog_user;
    default:
        return 0;
    }
}

LONG SetWindowLong(HWND window, int index, LONG value) {
    Window *w = find(window);
    if (w == nullptr) {
        return 0;
    }
    LONG old = GetWindowLong(window, index);
    switch (index) {
    case GWL_ID:
        w->menu = reinterpret_cast<HMENU>(static_cast<std::intptr_t>(value));
        break;
    case GWL_STYLE:
        // Visibility and enabling cannot be changed this way; those two bits are dropped. The
        // geometry count goes up because the style decides the frame's widths, and with them the
        // client area.
        w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED);
        changed_geometry();
        break;
    case GWL_USERDATA:
        w->user_data = value;
        break;
    case DWL_MSGRESULT:
        w->dialog_result = value;
        break;
    case DWL_USER:
        w->dialog_user = value;
        break;
    default:
        return 0;
    }
    return old;
}

WNDPROC GetWindowProc(HWND window) {
    Window *w = find(window);
    return w != nullptr ? w->procedure : nullptr;
}

// Returns the procedure replaced, which the new one can pass messages on to through
// CallWindowProc. A null procedure is refused and changes nothing.
WNDPROC SetWindowProc(HWND window, WNDPROC procedure) {
    Window *w = find(window);
    if (w == nullptr || procedure == nullptr) {
        return nullptr;
    }
    WNDPROC old = w->procedure;
    w->procedure = procedure;
    return old;
}

int GetDlgCtrlID(HWND window) {
    return static_cast<int>(GetWindowLong(window, GWL_ID));
}

HINSTANCE GetWindowInstance(HWND window) {
    Window *w = find(window);
    return w != nullptr ? w->instance : nullptr;
}

namespace {

// A window without a vertical scroll bar passes the wheel to its parent, and so on upward until
// one has a bar or the top level is reached.
LRESULT default_wheel(HWND window, WPARAM wParam) {
    Window *w = find(window);
    if (w == nullptr) {
        return 0;
    }
    if (!(w->style & WS_VSCROLL)) {
        if (w->parent != 0) {
            return SendMessage(handle_of(w->parent), WM_MOUSEWHEEL, wParam, 0);
        }
        return 0;
    }
    // The cast to 16 bits brings back the sign that the unsigned high word hides: 0xFFFE is -2,
    // which scrolls down.
    int steps = static_cast<std::int16_t>(HIWORD(wParam));
    WPARAM code = steps > 0 ? SB_LINEUP : SB_LINEDOWN;
    // Three lines for each step, so 2 steps send 6 line messages. The limit of 100 steps keeps one
    // message from sending more than 300.
    int lines = 3 * std::min(std::abs(steps), 100);
    // Each line message may end in the window's destruction, so the window is looked up before
    // every round.
    for (int i = 0; i < lines && find(window) != nullptr; ++i) {
        SendMessage(window, WM_VSCROLL, code, MAKELPARAM(GetScrollPos(window, SB_VERT), 0));
    }
    SendMessage(window, WM_VSCROLL, SB_ENDSCROLL, MAKELPARAM(GetScrollPos(window, SB_VERT), 0));
    return 0;
}

LRESULT default_set_text(HWND window, LPARAM lParam) {
    Window *w = find(window);
    if (w == nullptr) {
        return FALSE;
    }
    const char *text = reinterpret_cast<const char *>(lParam);
    w->text = text != nullptr ? text : "";
    if (w->parent == 0 && !(w->style & WS_POPUP)) {
        installed_backend()->set_title(w->text);
    }
    if (shown(*w)) {
        InvalidateRect(window, nullptr, TRUE);
    }
    return TRUE;
}

LRESULT default_get_text(HWND window, WPARAM room, LPARAM lParam) {
    Window *w = find(window);
    char *buffer = reinterpret_cast<char *>(lParam);
    if (w == nullptr || buffer == nullptr || room == 0) {
        return 0;
    }
    // room counts the terminating NUL. With room 5 the text window is cut to wind, and the result
    // is 4, the bytes copied without the NUL.
    std::size_t length = std::min<std::size_t>(w->text.size(), room - 1);
    std::memcpy(buffer, w->text.data(), length);
    buffer[length] = '\0';
    return static_cast<LRESULT>(length);
}

}  // namespace

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        // Creation stops when WM_NCCREATE gives 0, so a procedure that leaves this message to the
        // default needs a nonzero answer here.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        // Nothing is drawn between the two calls; as in the Windows API, BeginPaint takes the
        // pending update, and without it the window would stay due for painting.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = wsys_class_brush(window);
        if (brush == nullptr) {
            // Zero says that the background was not erased, as the class has no brush to do it
            // with.
            return 0;
        }
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_NCPAINT:
        wsys_paint_nonclient(window);
        return 0;
    case WM_SETTEXT:
        return default_set_text(window, lParam);
    case WM_GETTEXT:
        return default_get_text(window, wParam, lParam);
    case WM_GETTEXTLENGTH: {
        Window *w = find(window);
        return w != nullptr ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_MOUSEWHEEL:
        return default_wheel(window, wParam);
    case WM_SYSCHAR:
        // On a terminal an Alt key is an Escape typed just before the letter: when no menu takes
        // it, the two keys go on as typed (a vi user's Escape then j loses nothing).
        if (!menu_default_message(window, message, wParam, lParam) &&
            desktop_backend().metrics().character_cells) {
            SendMessage(window, WM_CHAR, 27, 1);
            SendMessage(window, WM_CHAR, wParam, 1);
        }
        return 0;
    case WM_SYSKEYDOWN:
    case WM_NCLBUTTONDOWN:
        menu_default_message(window, message, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (procedure == nullptr) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    return procedure(window, message, wParam, lParam);
}

// --- painting requests ----------------------------------------------------------------------

BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase) {
    // A null window stands for all windows, with their frames as well as their client areas.
    if (window == nullptr) {
        for (auto &[id, w] : state().windows) {
            w->nonclient_dirty = true;
            InvalidateRect(handle_of(id), nullptr, erase);
        }
        return TRUE;
    }
    Window *w = find(window);
    if (w == nullptr) {
        return FALSE;
    }
    RECT c = client_in_window(*w);
    RECT client{0, 0, width_of(c), height_of(c)};
    RECT r = rect != nullptr ? *rect : client;
    // The part outside the client area is dropped, and if nothing is left the call succeeds
    // without marking anything. Whether the window is shown is not asked here; UpdateWindow tests
    // that before it paints.
    r = RECT{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, client.right),
             std::min(r.bottom, client.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        return TRUE;
    }
    if (w->has_update) {
        // The pending update is a single rectangle round all requests: 0,0,2,2 and 8,8,10,10
        // together give 0,0,10,10, including the untouched part between them.
        w->update = RECT{std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                         std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
    } else {
        w->update = r;
        w->has_update = true;
    }
    // Once one request asks for erasing, it holds for the whole update; a later request without it
    // does not take it back.
    if (erase) {
        w->update_erase = true;
    }
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT *rect) {
    Window *w = find(window);
    if (w == nullptr) {
        return FALSE;
    }
    // The update is cleared only when the rectangle covers all of it. With an update of 0,0,10,10,
    // validating 0,0,10,5 leaves the whole update pending, as a single rectangle cannot record
    // every remainder.
    if (rect == nullptr || (rect->left <= w->update.left && rect->top <= w->update.top &&
                            rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
        w->has_update = false;
        w->update_erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT *rect, BOOL) {
    Window *w = find(window);
    if (w == nullptr || !w->has_update) {
        if (rect != nullptr) {
            *rect = RECT{0, 0, 0, 0};
        }
        return FALSE;
    }
    if (rect != nullptr) {
        *rect = w->update;
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    Window *w = find(window);
    if (w == nullptr) {
        return FALSE;
    }
    // The frame is painted before the contents, and its mark is cleared before the message, so a
    // handler that marks it again is not overruled.
    if (w->nonclient_dirty && shown(*w)) {
        w->nonclient_dirty = false;
        call_procedure(w->id, WM_NCPAINT, 0, 0);
    }
    // The WM_NCPAINT handler may have destroyed the window or changed its update, so the record is
    // read afresh.
    w = find(window);
    if (w != nullptr && w->has_update && shown(*w)) {
        MSG paint{window, WM_PAINT, 0, 0, ++state().time, state().pointer};
        DispatchMessage(&paint);
    }
    return TRUE;
}

// --- metrics and the rest -------------------------------------------------------------------

int GetSystemMetrics(int index) {
    return metric(index);
}

BOOL SystemParametersInfo(UINT action, UINT, void *value, UINT) {
    if (action == SPI_GETBORDER && value != nullptr) {
        *static_cast<int *>(value) = desktop().character_cells ? 0 : 3;
        return TRUE;
    }
    return FALSE;
}

int status_bar_height() {
    DesktopMetrics m = desktop();
    // One row of cells, or 25 pixels enlarged by the desktop's scale.
    return m.character_cells ? m.cell_height : scaled_pixels(25, m.scale);
}

bool desktop_has_character_cells() {
    return desktop().character_cells;
}

bool desktop_use_cell_font(const char *face, int height) {
    if (face == nullptr) {
        return false;
    }
    // A font's height in pixels of the desktop (its em when negative, as a font chooser gives
    // it) in points at 96 pixels an inch.
    double scale = std::max(desktop().scale, 0.5);
    // A height of -16 gives 12 points at scale 1 and 6 at scale 2; the sign is dropped. The lower
    // limit of 0.5 on the scale rules out a division by zero. A height of 0 is passed on as 0, and
    // any other gives at least 1 point.
    int points =
        height == 0
            ? 0
            : std::max(1, static_cast<int>(std::lround(std::abs(height) * 72.0 / 96.0 / scale)));
    return installed_backend()->set_cell_font(face, points);
}

BOOL MessageBeep(UINT) {
    installed_backend()->beep();
    return TRUE;
}

// The procedure itself is the instance: it can be called as it is, so FreeProcInstance has nothing
// to release.
FARPROC MakeProcInstance(FARPROC procedure, HINSTANCE) {
    return procedure;
}
void FreeProcInstance(FARPROC) {}

// This call and the other Ctl3d calls keep no state: they report success, and Ctl3dCtlColorEx
// gives no brush.
BOOL Ctl3dRegister(HINSTANCE) {
    return TRUE;
}
BOOL Ctl3dAutoSubclass(HINSTANCE) {
    return TRUE;
}
BOOL Ctl3dSubclassDlgEx(HWND, DWORD) {
    return TRUE;
}
HBRUSH Ctl3dCtlColorEx(UINT, WPARAM, LPARAM) {
    return nullptr;
}
BOOL Ctl3dUnregister(HINSTANCE) {
    return TRUE;
}

// Drops everything without sending a message: no window gets WM_DESTROY. The controls' classes go
// too, and find_class registers them again at the next name it does not find.
void windows_reset() {
    State &s = state();
    // Windows go before classes because their records point to the class records.
    s.windows.clear();
    s.top_level.clear();
    s.classes.clear();
    s.posted.clear();
    s.drops.clear();
    // Puts the remaining fields back to their first values too, such as focus, capture, the id
    // counter and the geometry count.
    s = State{};
    gdi_reset();
    dialogs_reset();
    menus_reset();
    installed_backend() = std::make_unique<NullBackend>();
}

}  // namespace quill
