#include "win/winpaint.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "platform/gdi.h"
#include "platform/windows.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/input.h"
#include "visual/vi.h"
#include "win/wcolor.h"
#include "win/winbar.h"
#include "win/wincursor.h"
#include "win/winqueue.h"
#include "win/wintop.h"
#include "win/wmenus.h"

namespace quill {

std::int16_t resize_count = 0;

namespace {

constexpr int MIN_ROWS = 2;  // the smallest grid a window size gives
constexpr int MIN_COLUMNS = 30;

HPEN erase_pen = nullptr;  // made by erase_window until erase_release_resources
HBRUSH erase_brush = nullptr;

// The colour element of an attribute code.
int element_of(int attribute) {
    switch (attribute) {
    case ATTR_NORMAL:
        return 0;
    case ATTR_STANDOUT:
        return 1;
    case ATTR_POPUP:
    case ATTR_SELECTION:
        return 2;
    default:
        return 3;
    }
}

const WTERMCOLOR &active_scheme() {
    if (win_colors.mode < 0 || win_colors.mode > 4) {
        win_colors.mode = 0;
    }
    return win_colors.schemes[win_colors.mode];
}

// The colours the colour command gave a screen attribute code.
constexpr int COLOR_ROLE_COUNT = ATTR_COUNT;
struct RoleColour {
    COLORREF foreground;
    COLORREF background;
    bool set;
};
RoleColour role_colours[COLOR_ROLE_COUNT] = {};

// The sixteen colours of the PC's text attribute, in its order.
COLORREF pc_colour(int index) {
    static constexpr COLORREF colours[16] = {
        RGB(0, 0, 0),     RGB(0, 0, 170),    RGB(0, 170, 0),    RGB(0, 170, 170),
        RGB(170, 0, 0),   RGB(170, 0, 170),  RGB(170, 85, 0),   RGB(170, 170, 170),
        RGB(85, 85, 85),  RGB(85, 85, 255),  RGB(85, 255, 85),  RGB(85, 255, 255),
        RGB(255, 85, 85), RGB(255, 85, 255), RGB(255, 255, 85), RGB(255, 255, 255)};
    return colours[index & 0x0F];
}

void use_element(HDC hdc, int element) {
    const WTERMCOLOR &scheme = active_scheme();
    SetTextColor(hdc, scheme.foreground[element]);
    SetBkColor(hdc, scheme.background[element]);
}

void use_attribute(HDC hdc, int attribute) {
    if (attribute >= 0 && attribute < COLOR_ROLE_COUNT && role_colours[attribute].set) {
        SetTextColor(hdc, role_colours[attribute].foreground);
        SetBkColor(hdc, role_colours[attribute].background);
        return;
    }
    use_element(hdc, element_of(attribute));
}

bool blank_cell(const ScreenCell &cell) {
    return cell.length == 1 && cell.bytes[0] == ' ';
}

void paint_row(HDC hdc, int row_number) {
    const ScreenCell *cells = pcwin_row_cells(row_number);
    const std::uint16_t *attrs = pcwin_row_attrs(row_number);
    int y = row_number * line_space;
    if (cells == nullptr) {
        use_attribute(hdc, ATTR_NORMAL);
        TextOut(hdc, 0, y, pcwin_blank_text(), grid_cols);
        return;
    }
    int last = grid_cols - 1;
    while (last >= 0 && blank_cell(cells[last])) {
        last--;
    }
    int start = 0;
    while (start <= last) {
        int end = start + 1;
        while (end <= last && attrs[end] == attrs[start]) {
            end++;
        }
        use_attribute(hdc, attrs[start]);
        static std::string text;  // kept between paints: no allocation per run
        pcwin_cells_text(cells, start, end, text);
        TextOut(hdc, start * char_space, y, text.data(), static_cast<int>(text.size()));
        start = end;
    }
    if (start < grid_cols) {
        use_attribute(hdc, ATTR_NORMAL);
        TextOut(hdc, start * char_space, y, pcwin_blank_text(), grid_cols - start);
    }
}

void draw_cursor(HDC hdc) {
    if (!pcwin_cursor_inside()) {
        return;
    }
    COLORREF colour = active_scheme().cursor;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old_pen = SelectObject(hdc, pen);
    HGDIOBJ old_brush = SelectObject(hdc, brush);
    int old_rop = SetROP2(hdc, R2_XORPEN);
    int x = cur_col * char_space;
    int y = cur_row * line_space;
    Rectangle(hdc, x, y, x + char_space, y + line_space);
    SetROP2(hdc, old_rop);
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
    pcwin_mark_row_changed(cur_row);  // the next paint takes the block away
}

// The cursor's display column from 1, the horizontal scroll included.
std::int32_t cursor_display_column() {
    std::int32_t line = pos_line(cursor);
    if (line < 1 || line > nlines) {
        return 1;
    }
    pfetch(line);
    return mark2phys(cursor, ptext, 0) + leftcol + 1;
}

void update_bars() {
    if (nlines <= 0) {
        return;
    }
    std::int32_t line = pos_line(cursor);
    SetScrollRange(ghWnd, SB_VERT, 1,
                   static_cast<std::int16_t>(std::min<std::int32_t>(nlines, SCROLL_RANGE)), FALSE);
    SetScrollPos(ghWnd, SB_VERT, static_cast<std::int16_t>(scroll_bar_position(line)), TRUE);
    std::int32_t column = cursor_display_column();
    if (nlines != bar_nlines || line != bar_current_line || column != bar_current_col) {
        bar_nlines = nlines;
        bar_current_line = line;
        bar_current_col = column;
        paint_status_window(0);
    }
}

}  // namespace

void win_grid_resized() {
    win_char_resize();
    // A frame that cannot grow (one that fills the desktop) holds only so much: a bigger grid
    // would put its bottom row, where the editor reads its lines, out of sight.
    RECT client;
    if (top_hWnd == nullptr || !GetClientRect(top_hWnd, &client) || char_space <= 0 ||
        line_space <= 0) {
        return;
    }
    int fit_columns = (client.right - GetSystemMetrics(SM_CXVSCROLL)) / char_space;
    int fit_rows = (client.bottom - bar_margin) / line_space;
    if ((grid_cols > fit_columns && fit_columns >= MIN_COLUMNS) ||
        (grid_rows > fit_rows && fit_rows >= MIN_ROWS)) {
        pcwin_set_grid(std::min<int>(grid_cols, std::max(fit_columns, MIN_COLUMNS)),
                       std::min<int>(grid_rows, std::max(fit_rows, MIN_ROWS)));
        win_char_resize();
    }
}

void win_set_size(int client_width, int client_height) {
    if (!pcwin_exists()) {
        return;
    }
    int rows = line_space > 0 ? (client_height - bar_margin) / line_space : MIN_ROWS;
    int columns =
        char_space > 0 ? (client_width - GetSystemMetrics(SM_CXVSCROLL)) / char_space : MIN_COLUMNS;
    // The options and the redraw's line images hold at most this much: a bigger window keeps
    // the rest of its client area empty.
    columns = std::clamp<int>(columns, MIN_COLUMNS, o_columns[2]);
    rows = std::clamp<int>(rows, MIN_ROWS, o_lines[2]);
    bool same = columns == grid_cols && rows == grid_rows;
    if (!same) {
        pcwin_set_grid(columns, rows);
        // While a visual command is awaited (a dialog or a menu may be up over the window) the
        // text is drawn into the new grid at once, so that what lies behind them shows.
        if (mode != MODE_EX && resize_count >= 2 && (vi_mode & KC_COMMAND)) {
            redraw(cursor, false);
        }
    }
    if (resize_count < 2) {
        resize_count++;  // the window sizing itself while it is made
        return;
    }
    // Ex mode has no screen to redraw, and a ^L would land in the line being typed. The key after
    // ^V or ^O is the user's: the screen is drawn afresh at once instead.
    if (!same && mode != MODE_EX && input_active() && (win_in_ctrl_v || win_in_ctrl_o)) {
        redraw(0, true);
        redraw(cursor, true);
        win_flush();
    } else if (!same && mode != MODE_EX) {
        begin_queue_resize();
        win_queue_add_char(12);
        end_queue();
    }
}

void win_flush() {
    if (!pcwin_exists()) {
        return;
    }
    HDC hdc = GetDC(ghWnd);
    HFONT font = get_display_font();
    HGDIOBJ old_font = SelectObject(hdc, font);
    for (int row = 0; row < grid_rows; row++) {
        if (pcwin_take_row_change(row)) {
            paint_row(hdc, row);
        }
    }
    draw_cursor(hdc);
    SelectObject(hdc, old_font != nullptr ? old_font : GetStockObject(SYSTEM_FONT));
    ReleaseDC(ghWnd, hdc);
    delete_display_font(font);
    update_bars();
    win_reset_menus();  // the menu states follow what was just shown
}

void win_refresh(HDC hdc) {
    if (!pcwin_exists()) {
        return;
    }
    bool own = hdc == nullptr;
    HFONT font = nullptr;
    if (own) {
        hdc = GetDC(ghWnd);
        font = get_display_font();
        SelectObject(hdc, font);
    }
    for (int row = 0; row < grid_rows; row++) {
        pcwin_take_row_change(row);
        paint_row(hdc, row);
    }
    draw_cursor(hdc);
    if (own) {
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        ReleaseDC(ghWnd, hdc);
        delete_display_font(font);
    }
}

void erase_window(HDC hdc) {
    erase_release_resources();
    COLORREF colour = active_scheme().background[0];
    erase_pen = CreatePen(PS_SOLID, 1, colour);
    erase_brush = CreateSolidBrush(colour);
    SelectObject(hdc, erase_pen);
    SelectObject(hdc, erase_brush);
    RECT client;
    GetClientRect(ghWnd, &client);
    Rectangle(hdc, client.left, client.top, client.right, client.bottom);
}

void erase_release_resources() {
    if (erase_pen != nullptr) {
        DeleteObject(erase_pen);
        erase_pen = nullptr;
    }
    if (erase_brush != nullptr) {
        DeleteObject(erase_brush);
        erase_brush = nullptr;
    }
}

void win_set_role_colour(int role, int attribute) {
    if (role >= 0 && role < COLOR_ROLE_COUNT) {
        role_colours[role] = {pc_colour(attribute & 0x0F), pc_colour((attribute >> 4) & 0x07),
                              true};
        if (ghWnd != nullptr) {
            InvalidateRect(ghWnd, nullptr, FALSE);
        }
    }
}

void winpaint_reset() {
    erase_release_resources();
    resize_count = 0;
    for (RoleColour &colour : role_colours) {
        colour = RoleColour{};
    }
}

}  // namespace quill
