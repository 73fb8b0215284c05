/*
 * Keeps menus as records in one process-wide table, draws the menu bar and pull-downs in character
 * cells or in pixels, and runs an open menu as a modal loop until the user picks a command or
 * leaves. A handle is the number of a table entry, so the menu calls look it up anew and report
 * failure once the entry is gone. Painting and mouse hits take their positions from the same
 * layout code, so a click lands on what was drawn. A key or a press on the menu row reaches
 * menu_default_message, which runs a MenuTracker; that takes messages from the queue itself and at
 * its end posts WM_COMMAND to the frame. Resources must be registered before LoadMenu can build
 * menus from them.
 */
#include "platform/menus.h"
#include "platform/cell_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "platform/backend.h"
#include "platform/look3d.h"
#include "platform/pixel_metrics.h"
#include "platform/wsys_internal.h"

namespace quill {

namespace {

// One line of a pull-down or one title of a bar. The id and popup fields exclude each other:
// build, AppendMenu and ModifyMenu leave id at 0 when MF_POPUP is set, and popup at 0 when it is
// not.
struct MenuItem {
    std::string text;          // with '&' and the tab
    UINT id = 0;               // command id; 0 for a title or a separator
    UINT flags = 0;            // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    std::uintptr_t popup = 0;  // the pull-down of a title (MF_POPUP)
};

struct Menu {
    std::vector<MenuItem> items;
    bool is_popup = false;
};

// The state shared by the menu calls, the painting and the tracker. A std::map keeps its entries
// in place when others are added, so a Menu pointer stays good until that menu is destroyed or the
// state is reset.
struct MenuState {
    std::map<std::uintptr_t, Menu> menus;  // by handle value
    // Counting starts at 1 because handle value 0 is the null HMENU, which must never name a menu.
    // Destroyed numbers are not handed out again, so a stale handle finds nothing rather than
    // another menu.
    std::uintptr_t next = 1;
    std::map<std::string, std::vector<MenuResourceItem>> resources;
    // -1 lights no title. It is kept here and not in the tracker so that a repaint of the bar from
    // outside the menu loop still shows the running menu's title lit.
    int hilite_title = -1;  // the bar title highlighted while a menu runs
};

MenuState &menu_state() {
    static MenuState instance;
    return instance;
}

HMENU handle_of(std::uintptr_t id) {
    return reinterpret_cast<HMENU>(id);
}

// Null and stale handles both give nullptr, and callers treat that as "no such menu". Don't hold
// the result across a message sent to a window, since its handler may destroy the menu.
Menu *find_menu(HMENU menu) {
    auto &menus = menu_state().menus;
    auto it = menus.find(reinterpret_cast<std::uintptr_t>(menu));
    return it == menus.end() ? nullptr : &it->second;
}

// The map's operator[] creates the entry here, empty; the caller fills it through the returned
// number.
std::uintptr_t new_menu(bool popup) {
    MenuState &s = menu_state();
    std::uintptr_t id = s.next++;
    s.menus[id].is_popup = popup;
    return id;
}

// The item an MF_BYCOMMAND or MF_BYPOSITION argument names (pull-downs searched by command).
MenuItem *find_item(HMENU menu, UINT item, UINT flags) {
    Menu *m = find_menu(menu);
    if (m == nullptr) {
        return nullptr;
    }
    // MF_BYCOMMAND is 0, so the absence of MF_BYPOSITION means a search by command id. A position
    // counts the items of this menu alone, separators included, and does not descend into
    // pull-downs.
    if (flags & MF_BYPOSITION) {
        return item < m->items.size() ? &m->items[item] : nullptr;
    }
    for (MenuItem &i : m->items) {
        // Titles and separators are passed over because their id is 0 or without meaning, so a
        // search for command 0 does not stop at one of them. To reach a title, the caller has to
        // use its position.
        if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == item) {
            return &i;
        }
        if (i.flags & MF_POPUP) {
            // The search goes depth first in item order, so when two items share a command id the
            // earlier one is found.
            if (MenuItem *inner = find_item(handle_of(i.popup), item, flags)) {
                return inner;
            }
        }
    }
    return nullptr;
}

// Builds the menu from records starting at index; returns the index after its MF_END record.
std::size_t build(std::uintptr_t menu, const std::vector<MenuResourceItem> &items,
                  std::size_t index) {
    // A nested call reads the records of a pull-down and hands back where it stopped. With File
    // (popup), Open, Exit (end), Help (popup, end), About (end), the outer call takes File at 0,
    // the inner call reads 1 and 2 and returns 3, Help is taken at 3, its inner call returns 5,
    // and Help's own end mark closes the bar.
    while (index < items.size()) {
        const MenuResourceItem &r = items[index++];
        MenuItem item;
        item.text = r.text != nullptr ? r.text : "";
        item.id = r.id;
        // MF_END marks the place in the record list and is no state of the item, so it is masked
        // out here and tested on the record below.
        item.flags = r.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
        // A record without text that opens no pull-down counts as a separator even when its flags
        // don't say so.
        if (item.text.empty() && !(r.flags & MF_POPUP)) {
            item.flags |= MF_SEPARATOR;
        }
        if (r.flags & MF_POPUP) {
            item.popup = new_menu(true);
            item.id = 0;
            index = build(item.popup, items, index);
        }
        // The title is added after its pull-down has been built, so the copy stored in the parent
        // already carries the popup number.
        menu_state().menus[menu].items.push_back(item);
        if (r.flags & MF_END) {
            break;
        }
    }
    return index;
}

UINT state_of(const MenuItem &item) {
    return item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
}

// --- drawing --------------------------------------------------------------------------------

const BackendColour BAR_FACE{192, 192, 192};
const BackendColour INK{0, 0, 0};
const BackendColour GREY_INK{128, 128, 128};
// In cells the mnemonic letter is told apart by its colour, where the pixel desktop underlines it.
const BackendColour MNEMONIC_INK{128, 0, 0};
const BackendColour HILITE_FACE{0, 0, 128};
const BackendColour HILITE_INK{255, 255, 255};

// At least 1, because the layout code divides pixel positions by it.
int cell_width() {
    return std::max(desktop_backend().metrics().cell_width, 1);
}
int cell_height() {
    return std::max(desktop_backend().metrics().cell_height, 1);
}

BackendRect desktop_clip() {
    DesktopMetrics m = desktop_backend().metrics();
    return BackendRect{0, 0, m.width, m.height};
}

// The menu row of a frame in desktop units; empty when it has none.
BackendRect bar_rect(HWND window) {
    if (GetMenu(window) == nullptr || GetParent(window) != nullptr) {
        return BackendRect{0, 0, 0, 0};
    }
    // The client area starts just below the menu row, so the row is found upwards from the
    // client's top edge. The left border's width, client.x minus outer.left, is taken off the
    // right side too: a window from 10 to 210 whose client starts at 14 gets a row from 14 to 206.
    RECT outer;
    GetWindowRect(window, &outer);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    int height = GetSystemMetrics(SM_CYMENU);
    return BackendRect{client.x, client.y - height, outer.right - (client.x - outer.left),
                       client.y};
}

// The x of each title on the bar and the x after the last, in cells from the bar's left.
std::vector<int> title_columns(const Menu &bar) {
    // Each x is where the title's text starts; one blank before it and one after belong to the
    // title, hence the 2. "&File" and "&Edit" give 1, 7 and 13: four letters and two blanks each.
    // The extra last entry lets callers take any title's width as columns[i + 1] - columns[i].
    std::vector<int> columns;
    int x = 1;
    for (const MenuItem &item : bar.items) {
        columns.push_back(x);
        x += text_cell_count(menu_shown_text(item.text, nullptr, nullptr)) + 2;
    }
    columns.push_back(x);
    return columns;
}

// Draws label at cell (x, y) with its mnemonic letter marked; width pads it with blanks.
void draw_label(int x, int y, const std::string &text, int width, BackendColour ink,
                BackendColour face, bool mark_mnemonic) {
    DesktopBackend &backend = desktop_backend();
    BackendFont font;
    BackendRect clip = desktop_clip();
    int cw = cell_width();
    int ch = cell_height();
    std::string accelerator;
    char mnemonic = 0;
    std::string shown = menu_shown_text(text, &accelerator, &mnemonic);
    // The leading blank puts the text at cell x + 1; in a pull-down that blank is also the cell
    // where paint_box puts the check mark.
    std::string cells = " " + shown;
    if (!accelerator.empty()) {
        // The accelerator is pushed right so that one blank remains after it. For "Open" and
        // "Ctrl+O" in 20 cells, 20 - 5 - 6 - 1 leaves a gap of 8, and the text ends in cell 19.
        // The gap never falls below 1, so the two stay apart even when the width is too small for
        // both.
        int gap = std::max(width - text_cell_count(cells) - text_cell_count(accelerator) - 1, 1);
        cells += std::string(static_cast<std::size_t>(gap), ' ') + accelerator;
    }
    if (text_cell_count(cells) < width) {
        cells = fit_cells(cells, width);
    }
    backend.draw_text(x * cw, y * ch, cells, font, ink, face, true, clip);
    if (!mark_mnemonic || mnemonic == 0) {
        return;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(shown[i])) == mnemonic) {
            backend.draw_text((x + 1 + text_cell_count(std::string_view(shown).substr(0, i))) * cw,
                              y * ch, std::string_view(&shown[i], 1), font, MNEMONIC_INK, face,
                              true, clip);
            break;
        }
    }
}

// Draws the bar on a character desktop. The whole row is filled first because the titles cover
// just part of it. hilite is the index of the lit title, or -1 for none; a lit title takes the
// highlight colours even when it is greyed.
void paint_bar(HWND window, int hilite) {
    BackendRect row = bar_rect(window);
    Menu *bar = find_menu(GetMenu(window));
    if (row.empty() || bar == nullptr) {
        return;
    }
    DesktopBackend &backend = desktop_backend();
    int cw = cell_width();
    int ch = cell_height();
    BackendRect clip = wsys_intersect(row, desktop_clip());
    backend.fill_rect(row, BAR_FACE, clip);
    std::vector<int> columns = title_columns(*bar);
    int left = row.left / cw;
    for (std::size_t i = 0; i < bar->items.size(); ++i) {
        const MenuItem &item = bar->items[i];
        bool lit = static_cast<int>(i) == hilite;
        bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        int width = columns[i + 1] - columns[i];
        // Titles that would start at or past the row's right edge are left out, together with
        // those after them.
        if ((left + columns[i]) * cw >= row.right) {
            break;
        }
        // The column is that of the text, and draw_label begins with a blank, so the label starts
        // one cell earlier. "File" at column 1 with width 6 fills cells 0 to 5 of the row.
        draw_label(left + columns[i] - 1, row.top / ch, item.text, width,
                   lit    ? HILITE_INK
                   : grey ? GREY_INK
                          : INK,
                   lit ? HILITE_FACE : BAR_FACE, !grey);
    }
}

// Where a pull-down's box lies, in cells: its left column, top row, width and height, the
// frame included.
struct BoxGeometry {
    int left;
    int top;
    int width;
    int height;
};

// Finds the box on a character desktop. title must be a valid index into the bar, since its column
// is read without a check. The box is as wide as its widest item needs and no wider than the
// desktop.
BoxGeometry box_geometry(HWND window, const Menu &bar, int title, const Menu &popup) {
    BackendRect row = bar_rect(window);
    int cw = cell_width();
    int ch = cell_height();
    std::vector<int> columns = title_columns(bar);
    int inner = 4;
    for (const MenuItem &item : popup.items) {
        std::string accelerator;
        std::string shown = menu_shown_text(item.text, &accelerator, nullptr);
        // An item needs its text and a blank on either side, and with an accelerator three cells
        // more than that text. "&Open\tCtrl+O" needs 4 + 2 + 6 + 3 = 15 cells, and the frame makes
        // the box 17 wide.
        int need = text_cell_count(shown) + 2 +
                   (accelerator.empty() ? 0 : text_cell_count(accelerator) + 3);
        inner = std::max(inner, need);
    }
    DesktopMetrics m = desktop_backend().metrics();
    int columns_there = m.width / cw;
    int width = std::min(inner + 2, columns_there);
    // The box's left edge lines up with the blank before the title's text. The clamp then moves it
    // left if it would pass the desktop's right edge, and the inner std::max keeps the upper bound
    // from going below 0, which std::clamp requires.
    int left = row.left / cw + columns[static_cast<std::size_t>(title)] - 1;
    left = std::clamp(left, 0, std::max(columns_there - width, 0));
    int height = static_cast<int>(popup.items.size()) + 2;
    return BoxGeometry{left, row.bottom / ch, width, height};
}

void paint_box(const BoxGeometry &g, const Menu &popup, int hilite) {
    DesktopBackend &backend = desktop_backend();
    BackendFont font;
    BackendRect clip = desktop_clip();
    int cw = cell_width();
    int ch = cell_height();
    // Top and bottom are drawn first as whole lines of dashes with a plus at each end; the items
    // then fill the rows between, one row each, with their own side bars.
    std::string edge(static_cast<std::size_t>(g.width), '-');
    edge.front() = edge.back() = '+';
    backend.draw_text(g.left * cw, g.top * ch, edge, font, INK, BAR_FACE, true, clip);
    backend.draw_text(g.left * cw, (g.top + g.height - 1) * ch, edge, font, INK, BAR_FACE, true,
                      clip);
    for (std::size_t i = 0; i < popup.items.size(); ++i) {
        const MenuItem &item = popup.items[i];
        int y = g.top + 1 + static_cast<int>(i);
        backend.draw_text(g.left * cw, y * ch, "|", font, INK, BAR_FACE, true, clip);
        backend.draw_text((g.left + g.width - 1) * cw, y * ch, "|", font, INK, BAR_FACE, true,
                          clip);
        if (item.flags & MF_SEPARATOR) {
            std::string line(static_cast<std::size_t>(std::max(g.width - 2, 0)), '-');
            backend.draw_text((g.left + 1) * cw, y * ch, line, font, INK, BAR_FACE, true, clip);
            continue;
        }
        bool lit = static_cast<int>(i) == hilite;
        bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        draw_label(g.left + 1, y, item.text, g.width - 2,
                   lit    ? HILITE_INK
                   : grey ? GREY_INK
                          : INK,
                   lit ? HILITE_FACE : BAR_FACE, !grey);
        // The star goes over the leading blank that draw_label has just written, so it has to be
        // drawn after the label and in the same face colour.
        if (item.flags & MF_CHECKED) {
            backend.draw_text((g.left + 1) * cw, y * ch, "*", font, lit ? HILITE_INK : INK,
                              lit ? HILITE_FACE : BAR_FACE, true, clip);
        }
    }
}

// --- the menus on a pixel desktop -------------------------------------------------------
// Sizes on a 96-dpi screen, scaled: the bar's titles and the pull-down's items in the system
// font, the 3-D box round the items, the column of check marks before them and the
// accelerators right-aligned after them.

constexpr int TITLE_PADDING = 7;     // left and right of a title's text
constexpr int BAR_INDENT = 2;        // before the first title
constexpr int BOX_EDGE = 3;          // the box's two bevels and a line of face
constexpr int ITEM_PADDING = 6;      // above and below an item's text together
constexpr int SEPARATOR_HEIGHT = 9;  //
constexpr int CHECK_COLUMN = 18;     // before an item's text
constexpr int ACCELERATOR_GAP = 24;  // at least between the text and its accelerator
constexpr int RIGHT_PADDING = 14;    // after the accelerator (or the text)

// The text is measured just as it is given. Callers pass labels through menu_shown_text first,
// since a '&' that marks a mnemonic takes no room on the screen.
int text_width(const std::string &text) {
    int width = 0;
    int height = 0;
    desktop_backend().measure_text(text, system_font(desktop_backend().metrics()), &width, &height);
    return width;
}

int text_height() {
    return measure_font(desktop_backend(), system_font(desktop_backend().metrics())).height;
}

// The rectangles lie edge to edge, so a point between two titles' texts still belongs to one of
// them. Each covers the face that is lit when its title is highlighted, and title_index_at tests
// the mouse against the same rectangles.
std::vector<BackendRect> title_rects(HWND window, const Menu &bar) {
    BackendRect row = bar_rect(window);
    std::vector<BackendRect> rects;
    if (desktop_has_character_cells()) {
        int cw = cell_width();
        std::vector<int> columns = title_columns(bar);
        int left = row.left / cw;
        for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
            rects.push_back(BackendRect{(left + columns[i] - 1) * cw, row.top,
                                        (left + columns[i + 1] - 1) * cw, row.bottom});
        }
        return rects;
    }
    int x = row.left + look_pixels(BAR_INDENT);
    for (const MenuItem &item : bar.items) {
        int width = text_width(menu_shown_text(item.text, nullptr, nullptr)) +
                    2 * look_pixels(TITLE_PADDING);
        rects.push_back(BackendRect{x, row.top, x + width, row.bottom});
        x += width;
    }
    return rects;
}

// Right and bottom are exclusive, so a point on the edge shared by two rectangles falls into the
// second one alone.
bool contains(const BackendRect &r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Returns -1 both off the row and on its empty part beyond the titles; a caller that must tell
// these apart has to test the row as well.
int title_index_at(HWND window, const Menu &bar, POINT desktop) {
    BackendRect row = bar_rect(window);
    if (!contains(row, desktop)) {
        return -1;
    }
    std::vector<BackendRect> rects = title_rects(window, bar);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (contains(rects[i], desktop)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A pull-down's box and its items' rectangles, in desktop units.
struct BoxLayout {
    BackendRect box;
    std::vector<BackendRect> items;
};

// The item rectangles leave out the frame's first and last column and row, so the frame is inside
// box but in no item. Rows follow paint_box: item 0 lies one row below the top line.
BoxLayout cell_box_layout(HWND window, const Menu &bar, int title, const Menu &popup) {
    BoxGeometry g = box_geometry(window, bar, title, popup);
    int cw = cell_width();
    int ch = cell_height();
    BoxLayout layout;
    layout.box =
        BackendRect{g.left * cw, g.top * ch, (g.left + g.width) * cw, (g.top + g.height) * ch};
    for (std::size_t i = 0; i < popup.items.size(); ++i) {
        int row = g.top + 1 + static_cast<int>(i);
        layout.items.push_back(
            BackendRect{(g.left + 1) * cw, row * ch, (g.left + g.width - 1) * cw, (row + 1) * ch});
    }
    return layout;
}

// Called anew for each paint and each mouse test instead of being stored, so it follows changes to
// the items, the window's place and the desktop's size. title must be a valid title index of bar.
BoxLayout box_layout(HWND window, const Menu &bar, int title, const Menu &popup) {
    if (desktop_has_character_cells()) {
        return cell_box_layout(window, bar, title, popup);
    }
    std::vector<BackendRect> titles = title_rects(window, bar);
    int inner = 0;
    for (const MenuItem &item : popup.items) {
        std::string accelerator;
        std::string shown = menu_shown_text(item.text, &accelerator, nullptr);
        int need = look_pixels(CHECK_COLUMN) + text_width(shown) + look_pixels(RIGHT_PADDING);
        if (!accelerator.empty()) {
            need += look_pixels(ACCELERATOR_GAP) + text_width(accelerator);
        }
        inner = std::max(inner, need);
    }
    int edge = look_pixels(BOX_EDGE);
    int item_height = text_height() + look_pixels(ITEM_PADDING);
    // The height is summed before anything is placed, because the top edge may have to move. With
    // an edge of 3, items 19 high and separators 9 high, five items and one separator make 6 + 95
    // + 9 = 110.
    int height = 2 * edge;
    for (const MenuItem &item : popup.items) {
        height += (item.flags & MF_SEPARATOR) ? look_pixels(SEPARATOR_HEIGHT) : item_height;
    }
    DesktopMetrics m = desktop_backend().metrics();
    int width = std::min(inner + 2 * edge, m.width);
    int left = titles.empty() ? 0 : titles[static_cast<std::size_t>(title)].left;
    left = std::clamp(left, 0, std::max(m.width - width, 0));
    int top = bar_rect(window).bottom;
    // A box that would run off the bottom is moved up until it ends at the desktop's edge, even if
    // it then covers the bar. One taller than the desktop starts at 0 and loses its lower end.
    if (top + height > m.height) {
        top = std::max(m.height - height, 0);
    }
    BoxLayout layout;
    layout.box = BackendRect{left, top, left + width, top + height};
    int y = top + edge;
    for (const MenuItem &item : popup.items) {
        // The same two heights as in the sum above; if they differed, the last item would miss the
        // box's lower edge.
        int h = (item.flags & MF_SEPARATOR) ? look_pixels(SEPARATOR_HEIGHT) : item_height;
        layout.items.push_back(BackendRect{left + edge, y, left + width - edge, y + h});
        y += h;
    }
    return layout;
}

RECT rect_of(const BackendRect &r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

// A title's or an item's label in the system font: greyed, lit or plain.
void pixel_label(HDC dc, int x, int y, const std::string &text, bool lit, bool grey) {
    // The etched look, with its white copy of the text, is for the grey face. On the highlight a
    // greyed label is drawn once in dark grey, without an underline.
    if (grey && !lit) {
        look_grey_label(dc, x, y, text);
    } else {
        look_label(dc, x, y, text, grey ? LOOK_SHADOW : lit ? LOOK_HILITE_TEXT : LOOK_DARK, !grey);
    }
}

void paint_bar_pixels(HWND window, int hilite) {
    BackendRect row = bar_rect(window);
    Menu *bar = find_menu(GetMenu(window));
    if (row.empty() || bar == nullptr) {
        return;
    }
    // A device context for a null window covers the whole screen, so the desktop coordinates of
    // bar_rect can be used as they are. It has to be given back with ReleaseDC.
    HDC dc = GetDC(nullptr);
    look_fill(dc, rect_of(row), LOOK_FACE);
    std::vector<BackendRect> titles = title_rects(window, *bar);
    int y = row.top + (row.bottom - row.top - text_height()) / 2;
    for (std::size_t i = 0; i < bar->items.size() && i < titles.size(); ++i) {
        const MenuItem &item = bar->items[i];
        bool lit = static_cast<int>(i) == hilite;
        bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (lit) {
            look_fill(dc, rect_of(titles[i]), LOOK_HILITE);
        }
        // The label keeps its '&' here, because look_label needs it to find the letter to
        // underline. Without a tab, find gives npos and substr takes the whole text.
        std::string shown = item.text.substr(0, item.text.find('\t'));
        pixel_label(dc, titles[i].left + look_pixels(TITLE_PADDING), y, shown, lit, grey);
    }
    ReleaseDC(nullptr, dc);
}

// Draws one item on the face that paint_box_pixels has already filled, so just a lit item fills
// its own background. The highlight goes in before the text and the check mark, which would
// otherwise be covered.
void paint_item_pixels(HDC dc, const BackendRect &r, const MenuItem &item, bool lit) {
    if (item.flags & MF_SEPARATOR) {
        look_etched_hline(dc, r.left + look_pixels(1), r.right - look_pixels(1),
                          (r.top + r.bottom) / 2 - look_pixels(1));
        return;
    }
    bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    if (lit) {
        look_fill(dc, rect_of(r), LOOK_HILITE);
    }
    std::size_t tab = item.text.find('\t');
    std::string body = item.text.substr(0, tab);
    int y = r.top + (r.bottom - r.top - text_height()) / 2;
    pixel_label(dc, r.left + look_pixels(CHECK_COLUMN), y, body, lit, grey);
    if (tab != std::string::npos) {
        // The accelerator's text has no mnemonic: a '&' in it shows as itself.
        std::string accelerator;
        for (char c : item.text.substr(tab + 1)) {
            accelerator += c == '&' ? std::string("&&") : std::string(1, c);
        }
        // Measured on the text before its '&' signs were doubled, since a doubled one is drawn as
        // a single character. Subtracting the width makes the accelerators of all items end at the
        // same x.
        int width = text_width(item.text.substr(tab + 1));
        pixel_label(dc, r.right - look_pixels(RIGHT_PADDING) - width, y, accelerator, lit, grey);
    }
    if (item.flags & MF_CHECKED) {
        look_check_mark(dc, r.left + look_pixels(6), (r.top + r.bottom - look_pixels(7)) / 2,
                        lit    ? LOOK_HILITE_TEXT
                        : grey ? LOOK_SHADOW
                               : LOOK_DARK);
    }
}

void paint_box_pixels(const BoxLayout &layout, const Menu &popup, int hilite) {
    HDC dc = GetDC(nullptr);
    RECT box = rect_of(layout.box);
    look_fill(dc, box, LOOK_FACE);
    int one = look_pixels(1);
    // The outer line is light grey and black, the one inside it white and dark grey, which makes
    // the box look raised. Together with one line of plain face they fill the three pixels of
    // BOX_EDGE that box_layout keeps free of items.
    look_bevel(dc, box, LOOK_FACE, LOOK_DARK);
    look_bevel(dc, RECT{box.left + one, box.top + one, box.right - one, box.bottom - one},
               LOOK_LIGHT, LOOK_SHADOW);
    for (std::size_t i = 0; i < popup.items.size() && i < layout.items.size(); ++i) {
        paint_item_pixels(dc, layout.items[i], popup.items[i], static_cast<int>(i) == hilite);
    }
    ReleaseDC(nullptr, dc);
}

// Every window repaints what a pull-down covered.
void repaint_everything() {
    InvalidateRect(nullptr, nullptr, TRUE);
}

// --- tracking -------------------------------------------------------------------------------

bool choosable(const MenuItem &item) {
    return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}

// Runs a menu once, from the first highlight to the choice: build one for a frame, call run, and
// drop it. The menus are kept as handles and looked up at each use, because the messages sent to
// the frame let the program change or destroy them meanwhile. Key and mouse handlers change the
// fields; run redraws from them before it waits for the next message.
class MenuTracker {
public:
    MenuTracker(HWND frame) : frame_(frame), bar_(GetMenu(frame)) {}

    void run(int title, bool open, POINT *pressed_at);

private:
    Menu *bar() { return find_menu(bar_); }
    // The pull-down of the current title, whether it is open or not; callers that need an open one
    // test open_ too. A title without a pull-down has popup 0, which find_menu answers with
    // nullptr.
    Menu *popup() {
        Menu *b = bar();
        if (b == nullptr || title_ < 0 || title_ >= static_cast<int>(b->items.size())) {
            return nullptr;
        }
        return find_menu(handle_of(b->items[static_cast<std::size_t>(title_)].popup));
    }
    void select_title(int title, bool open);
    void open_popup();
    void close_popup();
    void move_item(int step);
    void tell_select();
    void draw();
    void choose(const MenuItem &item);
    void on_key(WPARAM key);
    void on_char(unsigned char c, bool alt);
    bool open_title(char wanted);
    void on_mouse(UINT message, POINT desktop);
    int title_at(POINT desktop);
    int item_at(POINT desktop);

    HWND frame_;
    HMENU bar_;
    int title_ = 0;
    bool open_ = false;
    // Index of the lit item in the open pull-down, or -1 when none is lit.
    int item_ = -1;
    bool done_ = false;
    // Dragging moves the highlight just while this is set; without a button down, mouse moves are
    // ignored.
    bool mouse_down_ = false;
    UINT chosen_ = 0;
    // Kept apart from chosen_ because 0 could be an item's id and so can't stand for "nothing
    // chosen".
    bool has_choice_ = false;
};

// Tells the frame what is lit, for instance for a help line. An item is reported with its command
// id and the pull-down it belongs to, a title with its pull-down's handle and the bar. title_ must
// be valid by then, so select_title sets it before calling here.
void MenuTracker::tell_select() {
    Menu *b = bar();
    if (b == nullptr) {
        return;
    }
    Menu *p = popup();
    if (open_ && p != nullptr && item_ >= 0 && item_ < static_cast<int>(p->items.size())) {
        const MenuItem &item = p->items[static_cast<std::size_t>(item_)];
        HMENU owner = handle_of(b->items[static_cast<std::size_t>(title_)].popup);
        SendMessage(frame_, WM_MENUSELECT, item.id,
                    MAKELPARAM(static_cast<int>(state_of(item) | MF_HILITE),
                               static_cast<int>(reinterpret_cast<std::uintptr_t>(owner))));
        return;
    }
    const MenuItem &title = b->items[static_cast<std::size_t>(title_)];
    SendMessage(frame_, WM_MENUSELECT, title.popup,
                MAKELPARAM(static_cast<int>(state_of(title) | MF_HILITE),
                           static_cast<int>(reinterpret_cast<std::uintptr_t>(bar_))));
}

void MenuTracker::draw() {
    Menu *b = bar();
    if (b == nullptr) {
        return;
    }
    // Stored before the bar is painted, as menu_paint_bar reads the lit title from the shared
    // state. The pull-down comes after the bar so that it lies on top where the two overlap.
    menu_state().hilite_title = title_;
    menu_paint_bar(frame_);
    Menu *p = popup();
    if (!open_ || p == nullptr) {
        return;
    }
    if (desktop_has_character_cells()) {
        paint_box(box_geometry(frame_, *b, title_, *p), *p, item_);
    } else {
        paint_box_pixels(box_layout(frame_, *b, title_, *p), *p, item_);
    }
}

void MenuTracker::select_title(int title, bool open) {
    Menu *b = bar();
    if (b == nullptr || b->items.empty()) {
        return;
    }
    int count = static_cast<int>(b->items.size());
    // Wraps at both ends. With four titles, going left from 0 gives (-1 % 4 + 4) % 4 = 3; the
    // added count is needed because % keeps the sign in C++.
    title = (title % count + count) % count;
    if (title == title_ && open == open_) {
        return;
    }
    // The old pull-down is closed while title_ still names it. open_ is then false, so tell_select
    // reports the new title itself before its pull-down opens and reports its first item.
    if (open_) {
        close_popup();
    }
    title_ = title;
    item_ = -1;
    tell_select();
    if (open) {
        open_popup();
    }
}

void MenuTracker::open_popup() {
    Menu *b = bar();
    if (b == nullptr) {
        return;
    }
    const MenuItem &title = b->items[static_cast<std::size_t>(title_)];
    // A greyed title, or one without a pull-down, can be lit but stays closed. open_ is left
    // false, so moving on to the next title with the arrow keys won't open that one either.
    if (!(title.flags & MF_POPUP) || (title.flags & (MF_GRAYED | MF_DISABLED))) {
        return;
    }
    // Sent before the box is laid out, so the frame can still grey, check or add items. The
    // pull-down is looked up again afterwards, and nothing read before the call is used after it.
    SendMessage(frame_, WM_INITMENUPOPUP, title.popup, MAKELPARAM(title_, 0));
    open_ = true;
    item_ = -1;
    Menu *p = popup();
    if (p != nullptr) {
        for (std::size_t i = 0; i < p->items.size(); ++i) {
            // The first item that is no separator is lit, even when it is greyed; choose turns a
            // greyed one down later.
            if (!(p->items[i].flags & MF_SEPARATOR)) {
                item_ = static_cast<int>(i);
                break;
            }
        }
    }
    tell_select();
}

// title_ stays as it is, so the bar keeps its highlight and Escape falls back from the pull-down
// to the bar. The repaint is needed because the box is drawn straight onto the screen and no
// window knows it was covered.
void MenuTracker::close_popup() {
    open_ = false;
    item_ = -1;
    repaint_everything();
}

void MenuTracker::move_item(int step) {
    Menu *p = popup();
    if (p == nullptr || p->items.empty()) {
        return;
    }
    int count = static_cast<int>(p->items.size());
    // With nothing lit, the start lies just outside the list, so that one step down lands on item
    // 0 and one step up on the last.
    int at = item_ < 0 ? (step > 0 ? -1 : count) : item_;
    // At most one round, so a pull-down made of separators alone ends the loop with the highlight
    // unchanged. From item 0 with a separator at 1, a step down tries 1, passes over it and lights
    // 2.
    for (int tries = 0; tries < count; ++tries) {
        at = ((at + step) % count + count) % count;
        if (!(p->items[static_cast<std::size_t>(at)].flags & MF_SEPARATOR)) {
            item_ = at;
            tell_select();
            return;
        }
    }
}

// Just records the choice and ends the loop; run posts the command after the menu has been taken
// down. An item that can't be chosen leaves the menu open.
void MenuTracker::choose(const MenuItem &item) {
    if (!choosable(item)) {
        return;
    }
    chosen_ = item.id;
    has_choice_ = true;
    done_ = true;
}

// Left and right pass on open_, so an open pull-down is followed by the neighbour's while a closed
// bar stays closed. Up, down and Enter open the pull-down when it is closed; once it is open, the
// first two move the highlight and Enter chooses the lit item. Escape goes back one level at a
// time.
void MenuTracker::on_key(WPARAM key) {
    switch (key) {
    case VK_LEFT:
        select_title(title_ - 1, open_);
        break;
    case VK_RIGHT:
        select_title(title_ + 1, open_);
        break;
    case VK_DOWN:
        if (!open_) {
            open_popup();
        } else {
            move_item(1);
        }
        break;
    case VK_UP:
        if (!open_) {
            open_popup();
        } else {
            move_item(-1);
        }
        break;
    case VK_RETURN:
        if (!open_) {
            open_popup();
        } else if (Menu *p = popup(); p != nullptr && item_ >= 0) {
            choose(p->items[static_cast<std::size_t>(item_)]);
        }
        break;
    case VK_ESCAPE:
        if (open_) {
            close_popup();
        } else {
            done_ = true;
        }
        break;
    case VK_F10:
    case VK_MENU:
        done_ = true;
        break;
    default:
        break;
    }
}

// A title's mnemonic typed with Alt opens that menu even while another pull-down is open; a plain
// letter picks an item of the open pull-down first.
void MenuTracker::on_char(unsigned char c, bool alt) {
    char wanted = static_cast<char>(std::tolower(c));
    if (c < 32) {
        return;  // Escape, Enter and the other keys have acted as keys
    }
    if (alt && open_title(wanted)) {
        return;
    }
    Menu *p = open_ ? popup() : nullptr;
    if (p != nullptr) {
        // Titles are not tried once a pull-down is open: a letter that fits no item beeps. A
        // greyed item with that letter gets the highlight, but choose refuses it and the menu
        // stays open.
        for (std::size_t i = 0; i < p->items.size(); ++i) {
            char mnemonic = 0;
            menu_shown_text(p->items[i].text, nullptr, &mnemonic);
            if (mnemonic != 0 && mnemonic == wanted) {
                item_ = static_cast<int>(i);
                tell_select();
                choose(p->items[i]);
                return;
            }
        }
        MessageBeep(0);
        return;
    }
    if (!open_title(wanted)) {
        MessageBeep(0);
    }
}

// Returns true when a title has that mnemonic, even if it is greyed and its pull-down stays
// closed, so the caller neither beeps nor looks further. wanted must be lower case, as
// menu_shown_text gives the mnemonic in lower case.
bool MenuTracker::open_title(char wanted) {
    Menu *b = bar();
    if (b == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < b->items.size(); ++i) {
        char mnemonic = 0;
        menu_shown_text(b->items[i].text, nullptr, &mnemonic);
        if (mnemonic != 0 && mnemonic == wanted) {
            select_title(static_cast<int>(i), true);
            if (!open_) {
                open_popup();
            }
            return true;
        }
    }
    return false;
}

int MenuTracker::title_at(POINT desktop) {
    Menu *b = bar();
    return b == nullptr ? -1 : title_index_at(frame_, *b, desktop);
}

// Separators have rectangles too and are returned like items; the callers sort them out. The box's
// frame gives -1.
int MenuTracker::item_at(POINT desktop) {
    Menu *b = bar();
    Menu *p = popup();
    if (!open_ || b == nullptr || p == nullptr) {
        return -1;
    }
    BoxLayout layout = box_layout(frame_, *b, title_, *p);
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        if (contains(layout.items[i], desktop)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Lets a press on the frame of the open box be told from one outside the menu: neither hits an
// item, but just the second closes the menu.
bool inside_box(HWND frame, Menu *bar, int title, Menu *popup, POINT desktop) {
    if (bar == nullptr || popup == nullptr) {
        return false;
    }
    return contains(box_layout(frame, *bar, title, *popup).box, desktop);
}

// Both buttons act alike. A press opens a title or closes the menu, a drag with the button held
// moves the highlight, and a release over an item chooses it. A release elsewhere leaves the menu
// open, so click-and-click works as well as press-drag-release.
void MenuTracker::on_mouse(UINT message, POINT desktop) {
    int title = title_at(desktop);
    int item = item_at(desktop);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        mouse_down_ = true;
        if (title >= 0) {
            if (title == title_ && open_) {
                return;
            }
            select_title(title, true);
            if (!open_) {
                open_popup();
            }
        } else if (item < 0 && !(open_ && inside_box(frame_, bar(), title_, popup(), desktop))) {
            done_ = true;  // a click outside closes the menu
        }
        return;
    case WM_MOUSEMOVE:
        if (!mouse_down_) {
            return;
        }
        if (title >= 0 && title != title_) {
            select_title(title, true);
        } else if (item >= 0 && item != item_) {
            Menu *p = popup();
            if (p != nullptr && !(p->items[static_cast<std::size_t>(item)].flags & MF_SEPARATOR)) {
                item_ = item;
                tell_select();
            }
        }
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        mouse_down_ = false;
        if (item >= 0) {
            Menu *p = popup();
            if (p != nullptr) {
                choose(p->items[static_cast<std::size_t>(item)]);
            }
        }
        return;
    default:
        return;
    }
}

// Blocks until the menu is finished. title is the title to light first, open tells whether its
// pull-down opens at once, and a pressed_at that isn't null means a mouse button is already down.
void MenuTracker::run(int title, bool open, POINT *pressed_at) {
    Menu *b = bar();
    if (b == nullptr || b->items.empty()) {
        return;
    }
    // Sent before anything is lit, so the frame can bring the whole menu up to date. b is not used
    // after this call, as the handler may have changed the menu.
    SendMessage(frame_, WM_INITMENU, reinterpret_cast<WPARAM>(bar_), 0);
    // An impossible title makes select_title see a change; otherwise a start at title 0 with the
    // pull-down closed would match the initial state and return without telling the frame.
    title_ = -1;
    select_title(std::max(title, 0), open);
    if (pressed_at != nullptr) {
        // The press that started the menu was taken before this loop, so it is noted here; the
        // user can then drag straight down into the pull-down.
        mouse_down_ = true;
    }
    HWND old_capture = GetCapture();
    // With the mouse captured, presses outside the frame arrive here as well and can close the
    // menu.
    SetCapture(frame_);
    MSG message;
    // The window and the menu are tested again on each round, because a dispatched or sent message
    // may have destroyed either. Drawing each time also puts the box back on top after a window
    // beneath it has painted.
    while (!done_ && IsWindow(frame_) && find_menu(bar_) != nullptr) {
        draw();
        if (!GetMessage(&message, nullptr, 0, 0)) {
            // GetMessage returns 0 for WM_QUIT and takes it off the queue, so it is posted again
            // with its exit code for the program's own loop to end on.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // An Alt+letter comes as a key: its character picks a title as the letter alone does.
            if (message.message == WM_SYSKEYDOWN &&
                ((message.wParam >= 'A' && message.wParam <= 'Z') ||
                 (message.wParam >= '0' && message.wParam <= '9'))) {
                TranslateMessage(&message);
            }
            on_key(message.wParam);
            continue;
        case WM_CHAR:
        case WM_SYSCHAR:
            // A code beyond one byte becomes 0, which on_char ignores along with the control
            // characters.
            on_char(message.wParam < 0x100 ? static_cast<unsigned char>(message.wParam) : 0,
                    message.message == WM_SYSCHAR);
            continue;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            continue;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MOUSEMOVE: {
            POINT p = MAKEPOINT(message.lParam);
            // Mouse messages carry coordinates of the window they were sent to, while the menu's
            // rectangles are in desktop units.
            ClientToScreen(message.hwnd, &p);
            on_mouse(message.message, p);
            continue;
        }
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
        case WM_DROPFILES:
            continue;
        case WM_CLOSE:
        case WM_QUIT:
            // Closing the window ends the menu first; the request is then handled as usual.
            PostMessage(message.hwnd, message.message, message.wParam, message.lParam);
            done_ = true;
            continue;
        default:
            // Other messages, such as painting and timers, go on to their windows, so the program
            // keeps running behind the menu.
            DispatchMessage(&message);
        }
    }
    // Released just if the frame still holds it, since a dispatched message may have given the
    // capture to another window. The window that had it before the menu gets it back if it still
    // exists.
    if (GetCapture() == frame_) {
        ReleaseCapture();
    }
    if (old_capture != nullptr && IsWindow(old_capture)) {
        SetCapture(old_capture);
    }
    // Cleared before the repaint below, or the bar would be drawn with its title still lit.
    menu_state().hilite_title = -1;
    if (IsWindow(frame_)) {
        // Flags of 0xFFFF with a null menu are the window system's sign that the menu has closed.
        SendMessage(frame_, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        repaint_everything();
        if (has_choice_) {
            // Posted and not sent, so the command runs after this loop has returned; a handler
            // that opens a dialog or destroys the window then doesn't do so from inside the
            // tracker.
            PostMessage(frame_, WM_COMMAND, chosen_, 0);
        }
    }
}

HWND top_level_of(HWND window) {
    while (window != nullptr && GetParent(window) != nullptr) {
        window = GetParent(window);
    }
    return window;
}

}  // namespace

// Splits an item's text into what is shown, its accelerator and its mnemonic. "&Save\tCtrl+S"
// gives "Save", "Ctrl+S" and 's'. Either pointer may be null when that part isn't wanted;
// otherwise it is cleared first, so an item without that part doesn't leave an old value behind.
std::string menu_shown_text(const std::string &text, std::string *accelerator, char *mnemonic) {
    std::string shown;
    if (mnemonic != nullptr) {
        *mnemonic = 0;
    }
    if (accelerator != nullptr) {
        accelerator->clear();
    }
    std::size_t tab = text.find('\t');
    std::string body = text.substr(0, tab);
    if (tab != std::string::npos && accelerator != nullptr) {
        *accelerator = text.substr(tab + 1);
    }
    for (std::size_t i = 0; i < body.size(); ++i) {
        // A '&' is dropped and the character after it kept, so "&&" shows one '&' and sets no
        // mnemonic. The first marked letter wins, and a '&' at the very end has nothing to mark
        // and shows as itself.
        if (body[i] == '&' && i + 1 < body.size()) {
            ++i;
            if (body[i] != '&' && mnemonic != nullptr && *mnemonic == 0) {
                *mnemonic = static_cast<char>(std::tolower(static_cast<unsigned char>(body[i])));
            }
        }
        shown += body[i];
    }
    return shown;
}

// A second registration under the same name replaces the first; menus already loaded from it don't
// change. The records hold pointers to their texts, which must stay valid as long as LoadMenu may
// use them.
void register_menu_resource(const std::string &name, std::vector<MenuResourceItem> items) {
    menu_state().resources[name] = std::move(items);
}

HMENU CreateMenu() {
    return handle_of(new_menu(false));
}

HMENU CreatePopupMenu() {
    return handle_of(new_menu(true));
}

BOOL DestroyMenu(HMENU menu) {
    Menu *m = find_menu(menu);
    if (m == nullptr) {
        return FALSE;
    }
    // The numbers are copied out first because erasing the menu frees its items. Erasing it before
    // its pull-downs also ends the recursion if a menu should contain itself: the second visit no
    // longer finds it.
    std::vector<std::uintptr_t> popups;
    for (const MenuItem &item : m->items) {
        if (item.popup != 0) {
            popups.push_back(item.popup);
        }
    }
    menu_state().menus.erase(reinterpret_cast<std::uintptr_t>(menu));
    for (std::uintptr_t popup : popups) {
        DestroyMenu(handle_of(popup));
    }
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return find_menu(menu) != nullptr;
}

// The text is copied. Unlike in a menu resource, an empty text doesn't make a separator here; the
// caller has to pass MF_SEPARATOR. With MF_POPUP, id_or_popup is the number of an existing menu,
// which from then on is destroyed along with this one.
BOOL AppendMenu(HMENU menu, UINT flags, UINT id_or_popup, const char *text) {
    Menu *m = find_menu(menu);
    if (m == nullptr) {
        return FALSE;
    }
    MenuItem item;
    item.text = text != nullptr ? text : "";
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP) {
        if (find_menu(handle_of(id_or_popup)) == nullptr) {
            return FALSE;
        }
        item.popup = id_or_popup;
    } else {
        item.id = id_or_popup;
    }
    m->items.push_back(item);
    return TRUE;
}

// Each call builds a new set of menus, so changes to one copy don't show in another, and the
// caller gets a handle of its own to destroy.
HMENU LoadMenu(HINSTANCE, const char *name) {
    auto &resources = menu_state().resources;
    auto it = resources.find(name != nullptr ? name : "");
    if (it == resources.end()) {
        return nullptr;
    }
    std::uintptr_t menu = new_menu(false);
    build(menu, it->second, 0);
    return handle_of(menu);
}

HMENU GetMenu(HWND window) {
    // A top-level window keeps its menu handle in the slot where a child window keeps its control
    // id. Children are turned away first, or a control whose id equals a menu's number would seem
    // to own that menu.
    if (!IsWindow(window) || GetParent(window) != nullptr ||
        (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) {
        return nullptr;
    }
    // The cast through DWORD keeps a negative LONG from being sign-extended into a different
    // number when the pointer is wider. The look-up then turns the handle of a destroyed menu into
    // "no menu".
    HMENU menu = reinterpret_cast<HMENU>(
        static_cast<std::uintptr_t>(static_cast<DWORD>(GetWindowLong(window, GWL_ID))));
    return find_menu(menu) != nullptr ? menu : nullptr;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu *m = find_menu(menu);
    if (m == nullptr || position < 0 || position >= static_cast<int>(m->items.size())) {
        return nullptr;
    }
    std::uintptr_t popup = m->items[static_cast<std::size_t>(position)].popup;
    return popup != 0 ? handle_of(popup) : nullptr;
}

int GetMenuItemCount(HMENU menu) {
    Menu *m = find_menu(menu);
    return m != nullptr ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    // A negative position becomes a huge unsigned number, which the range check in find_item
    // rejects.
    MenuItem *item = find_item(menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (position < 0 || item == nullptr || (item->flags & MF_POPUP)) {
        return MENU_NOT_FOUND;
    }
    return item->id;
}

// Gives the stored text with its '&' and tab. Without a buffer or room it returns the full length,
// so a caller can ask for the size first. Otherwise it cuts to room - 1 characters, always ends
// the string, and returns what was copied: "&Exit" with room 4 gives "&Ex" and 3.
int GetMenuString(HMENU menu, UINT item, char *buffer, int room, UINT flags) {
    MenuItem *found = find_item(menu, item, flags);
    if (buffer != nullptr && room > 0) {
        buffer[0] = '\0';
    }
    if (found == nullptr) {
        return 0;
    }
    int length = static_cast<int>(found->text.size());
    if (buffer == nullptr || room <= 0) {
        return length;
    }
    int copied = std::min(length, room - 1);
    std::memcpy(buffer, found->text.data(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}

// The two grey flags are replaced together, so passing neither enables the item. The return value
// holds the old ones, for a caller that wants to put them back. Nothing is redrawn; after a change
// to a title, call DrawMenuBar.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem *found = find_item(menu, item, flags);
    if (found == nullptr) {
        return MENU_NOT_FOUND;
    }
    UINT previous = found->flags & (MF_GRAYED | MF_DISABLED);
    found->flags =
        (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem *found = find_item(menu, item, flags);
    if (found == nullptr) {
        return MENU_NOT_FOUND;
    }
    // As with greying, the check mark is set or cleared by whether MF_CHECKED is in flags, and the
    // other flags stay untouched.
    UINT previous = found->flags & MF_CHECKED;
    found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem *found = find_item(menu, item, flags);
    if (found == nullptr) {
        return MENU_NOT_FOUND;
    }
    return state_of(*found);
}

// Replaces text, id and state in one go: a check mark or greying is lost unless flags names it
// again. The new pull-down is tested before anything is written, so a failed call leaves the item
// as it was.
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT new_id, const char *text) {
    MenuItem *found = find_item(menu, item, flags);
    if (found == nullptr) {
        return FALSE;
    }
    if (flags & MF_POPUP) {
        if (find_menu(handle_of(new_id)) == nullptr) {
            return FALSE;
        }
        found->popup = new_id;
        found->id = 0;
    } else {
        found->popup = 0;
        found->id = new_id;
    }
    found->text = text != nullptr ? text : "";
    found->flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    return TRUE;
}

BOOL DrawMenuBar(HWND window) {
    if (GetMenu(window) == nullptr) {
        return FALSE;
    }
    menu_paint_bar(window);
    return TRUE;
}

bool menu_row_contains(HWND window, POINT desktop_point) {
    BackendRect row = bar_rect(window);
    return !row.empty() && desktop_point.x >= row.left && desktop_point.x < row.right &&
           desktop_point.y >= row.top && desktop_point.y < row.bottom;
}

// Hidden windows are passed over because the bar is drawn straight onto the desktop and would show
// on top of whatever is there.
void menu_paint_bar(HWND window) {
    if (GetMenu(window) == nullptr || !IsWindowVisible(window)) {
        return;
    }
    if (desktop_has_character_cells()) {
        paint_bar(window, menu_state().hilite_title);
    } else {
        paint_bar_pixels(window, menu_state().hilite_title);
    }
}

// Starts the menu from the keys and presses that a window left unhandled, and returns true when
// the message has been used up. A child may pass its message on, since the frame above it is
// looked up here. When a menu does run, the call returns after it has closed.
bool menu_default_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND frame = top_level_of(window);
    HMENU bar = GetMenu(frame);
    if (bar == nullptr || !IsWindowEnabled(frame)) {
        return false;
    }
    switch (message) {
    case WM_SYSKEYDOWN:
        if (wParam != VK_F10) {
            return false;
        }
        // F10 lights the first title and leaves its pull-down closed.
        MenuTracker(frame).run(0, false, nullptr);
        return true;
    case WM_SYSCHAR: {
        char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(wParam)));
        Menu *b = find_menu(bar);
        for (std::size_t i = 0; b != nullptr && i < b->items.size(); ++i) {
            char mnemonic = 0;
            menu_shown_text(b->items[i].text, nullptr, &mnemonic);
            if (mnemonic != 0 && mnemonic == wanted) {
                MenuTracker(frame).run(static_cast<int>(i), true, nullptr);
                return true;
            }
        }
        return false;
    }
    case WM_NCLBUTTONDOWN: {
        if (wParam != HTMENU) {
            return false;
        }
        // The point of a non-client message is already in desktop units, so unlike in the
        // tracker's loop it isn't converted.
        POINT p = MAKEPOINT(lParam);
        Menu *b = find_menu(bar);
        if (b == nullptr) {
            return false;
        }
        int title = title_index_at(frame, *b, p);
        if (title >= 0) {
            MenuTracker(frame).run(title, true, &p);
        }
        return true;  // a press on the row beside the titles does nothing
    }
    default:
        return false;
    }
}

// Drops the menus and the registered resources as well, so these must be registered again.
// Numbering restarts at 1, and a handle kept from before may then name a new menu.
void menus_reset() {
    menu_state() = MenuState{};
}

}  // namespace quill
