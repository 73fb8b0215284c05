// Static controls (class "STATIC"): text in lines, left, centred or right, with its '&' marks
// taken as on a button unless SS_NOPREFIX; frames and the program's icon.
#include "platform/controls.h"

#include <algorithm>
#include <string>

#include "platform/control_state.h"
#include "platform/gdi.h"
#include "platform/pixel_controls.h"

namespace quill {

using namespace controls;

namespace {

// Paints a static frame or icon (SS_ICON, SS_BLACKFRAME, SS_ETCHEDFRAME); false for another
// static style.
bool paint_static_special(HWND window) {
    DWORD type = style_of(window) & SS_TYPEMASK;
    if (type != SS_ICON && type != SS_BLACKFRAME && type != SS_ETCHEDFRAME) {
        return false;
    }
    CellPainter p(window);
    p.fill(FACE);
    if (type == SS_ICON) {
        p.text(0, 0, "[Q]", HILITE_INK, HILITE_FACE);
        return true;
    }
    int width = p.columns();
    int height = p.rows();
    if (width < 2 || height < 1) {
        return true;
    }
    std::string edge(static_cast<std::size_t>(width), '-');
    edge.front() = edge.back() = '+';
    p.text(0, 0, edge, GREY_INK, FACE);
    for (int row = 1; row + 1 < height; ++row) {
        p.text(0, row, "|", GREY_INK, FACE);
        p.text(width - 1, row, "|", GREY_INK, FACE);
    }
    if (height >= 2) {
        p.text(0, height - 1, edge, GREY_INK, FACE);
    }
    return true;
}

void paint_static(HWND window) {
    if (!desktop_has_character_cells()) {
        pixel_paint_static(window);
        return;
    }
    if (paint_static_special(window)) {
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH face = CreateSolidBrush(FACE);
    FillRect(dc, &client, face);
    select_control_font(window, dc);
    SetTextColor(dc, INK);
    SetBkColor(dc, FACE);
    DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
    // '&' marks the mnemonic letter of a label, as on a button, unless SS_NOPREFIX.
    std::string text =
        (style & SS_NOPREFIX) ? text_of(window) : shown_label(text_of(window), nullptr);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int y = 0;
    for (const std::string &line : text_lines(text)) {
        SIZE size{0, 0};
        GetTextExtentPoint(dc, line.c_str(), static_cast<int>(line.size()), &size);
        int x = static_line_x(style, client.right, size.cx);
        TextOut(dc, x, y, line.c_str(), static_cast<int>(line.size()));
        y += tm.tmHeight + tm.tmExternalLeading;
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    EndPaint(window, &paint);
    DeleteObject(face);
}

}  // namespace

LRESULT static_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint_static(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        return control_default(window, message, wParam, lParam);
    }
}

}  // namespace quill
