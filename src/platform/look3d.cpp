/*
 * Draws the parts of a three-dimensional desktop look (buttons, check boxes, frames, arrows,
 * scroll bar parts and message icons) into a device context. Shapes come down to look_fill: lines
 * are thin fills, bevels are four lines, pictures are small squares and circles are stacked rows.
 * Positions are device pixels, while fixed sizes go through look_pixels, which applies the
 * backend's scale. Labels are measured and drawn with the font already selected in the device
 * context, so the caller selects it first.
 */
#include "platform/look3d.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/pixel_metrics.h"

namespace quill {

namespace {

constexpr COLORREF TRACK = RGB(224, 224, 224);
constexpr COLORREF STOP_RED = RGB(255, 0, 0);
constexpr COLORREF WARNING_YELLOW = RGB(255, 255, 0);
constexpr COLORREF INFORMATION_BLUE = RGB(0, 0, 255);

// A small picture drawn one look pixel a character: each letter a colour, '.' left as it is.
struct PatternInk {
    char letter;
    COLORREF colour;
};

// A row is read up to its own NUL, so rows may differ in length and an empty one just takes up
// height. With a unit of 2, column 3 of row 1 becomes a 2 by 2 square at x + 6, y + 2.
void draw_pattern(HDC dc, int x, int y, const char *const *rows, int count,
                  std::initializer_list<PatternInk> inks) {
    int unit = look_pixels(1);
    for (int r = 0; r < count; ++r) {
        const char *row = rows[r];
        for (int c = 0; row[c] != '\0'; ++c) {
            for (const PatternInk &ink : inks) {
                if (ink.letter != row[c]) {
                    continue;
                }
                int left = x + c * unit;
                int top = y + r * unit;
                look_fill(dc, RECT{left, top, left + unit, top + unit}, ink.colour);
            }
        }
    }
}

// Seven by seven, which fits a check box at scale 1: 13 less a two pixel edge on both sides leaves
// 9, and a margin of 1 all round leaves 7.
constexpr const char *CHECK_MARK[] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

constexpr const char *RADIO_RING[] = {
    "....gggg....", "..ggkkkkgg..", ".gkkWWWWkkl.", ".gkWWWWWWlw.", "gkWWWWWWWWlw", "gkWWWWWWWWlw",
    "gkWWWWWWWWlw", "gkWWWWWWWWlw", ".gkWWWWWWlw.", ".wllWWWWllw.", "..wwllllww..", "....wwww....",
};

// Drawn from the same corner as the ring: the empty rows and leading dots put the 4 by 4 dot in
// columns and rows 4 to 7 of the 12.
constexpr const char *RADIO_DOT[] = {
    "", "", "", "", ".....XX", "....XXXX", "....XXXX", ".....XX",
};

// The shown text of a label and the byte where its mnemonic letter starts (npos: none).
std::string shown_label(const std::string &text, std::size_t *mnemonic_at) {
    // A single & marks the letter after it and is dropped, && stands for one &, and a lone & at
    // the very end is kept as text. The first marked letter wins. "Save && E&xit" becomes "Save &
    // Exit" with the mnemonic at byte 8.
    std::string shown;
    *mnemonic_at = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && *mnemonic_at == std::string::npos) {
                *mnemonic_at = shown.size();
            }
        }
        shown += text[i];
    }
    return shown;
}

int text_width(HDC dc, const std::string &text, std::size_t length) {
    SIZE size{0, 0};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(std::min(length, text.size())), &size);
    return size.cx;
}

// Rows of a filled circle of radius r around (cx, cy), both in pixels.
void fill_circle(HDC dc, double cx, double cy, double r, COLORREF colour) {
    for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r));
         ++y) {
        // The row is measured at its pixel centre. With cx, cy and r all 5, row 1 has dy -3.5 and
        // half 3.57, so it runs from 1 up to but not including 9. Skipping rows with their centre
        // outside also keeps the square root from a negative value.
        double dy = y + 0.5 - cy;
        if (std::abs(dy) >= r) {
            continue;
        }
        double half = std::sqrt(r * r - dy * dy);
        look_hline(dc, static_cast<int>(std::lround(cx - half)),
                   static_cast<int>(std::lround(cx + half)), y, colour);
    }
}

// A filled triangle pointing up, apex at (cx, top), base at bottom from cx - half to cx + half.
void fill_triangle(HDC dc, double cx, int top, int bottom, double half, COLORREF colour) {
    for (int y = top; y < bottom; ++y) {
        double w = half * (y - top + 1) / std::max(bottom - top, 1);
        look_hline(dc, static_cast<int>(std::lround(cx - w)), static_cast<int>(std::lround(cx + w)),
                   y, colour);
    }
}

// A thick line from (x0, y0) to (x1, y1) as square dots of side thickness.
void thick_line(HDC dc, int x0, int y0, int x1, int y1, int thickness, COLORREF colour) {
    // One dot for each pixel of the longer axis leaves no gaps on a slant. Equal end points give 0
    // steps, drawn as one dot without dividing by zero.
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        int x = x0 + (steps == 0 ? 0 : (x1 - x0) * i / steps);
        int y = y0 + (steps == 0 ? 0 : (y1 - y0) * i / steps);
        look_fill(dc, RECT{x, y, x + thickness, y + thickness}, colour);
    }
}

void icon_glyph(HDC dc, const RECT &box, const char *glyph, COLORREF colour) {
    // The font belongs to this function; the old one has to go back into the device context before
    // this one is deleted.
    HFONT font = look_system_font(look_pixels(22), true);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint(dc, glyph, static_cast<int>(std::strlen(glyph)), &size);
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF ink = SetTextColor(dc, colour);
    TextOut(dc, (box.left + box.right - size.cx) / 2, (box.top + box.bottom - size.cy) / 2, glyph,
            static_cast<int>(std::strlen(glyph)));
    SetTextColor(dc, ink);
    SetBkMode(dc, mode);
    SelectObject(dc, old);
    DeleteObject(font);
}

}  // namespace

// The caller owns the font and releases it with DeleteObject. The negative height asks for the em
// size rather than the height of the character cell.
HFONT look_system_font(int em_pixels, bool bold) {
    LOGFONT lf{};
    lf.lfHeight = -em_pixels;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return CreateFontIndirect(&lf);
}

int look_pixels(int pixels) {
    return scaled_pixels(pixels, desktop_backend().metrics().scale);
}

// Empty or inverted rectangles draw nothing, so callers may pass computed ones without checking.
void look_fill(HDC dc, const RECT &rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Covers x0 up to but not including x1, one look pixel thick downwards from y; look_vline likewise
// grows to the right of x.
void look_hline(HDC dc, int x0, int x1, int y, COLORREF colour) {
    look_fill(dc, RECT{x0, y, x1, y + look_pixels(1)}, colour);
}

void look_vline(HDC dc, int x, int y0, int y1, COLORREF colour) {
    look_fill(dc, RECT{x, y0, x + look_pixels(1), y1}, colour);
}

// The top and left lines stop one look pixel early, so the top right and bottom left corners
// belong to the second colour.
void look_bevel(HDC dc, const RECT &r, COLORREF top_left, COLORREF bottom_right) {
    int one = look_pixels(1);
    look_hline(dc, r.left, r.right - one, r.top, top_left);
    look_vline(dc, r.left, r.top, r.bottom - one, top_left);
    look_hline(dc, r.left, r.right, r.bottom - one, bottom_right);
    look_vline(dc, r.right - one, r.top, r.bottom, bottom_right);
}

// A light and dark bevel, then a shadow line inside it at the bottom and right. The result is the
// free area within: a 10 by 10 rectangle at 0, 0 returns 1, 1, 8, 8 at scale 1. Without fill the
// edges are still drawn.
RECT look_raised(HDC dc, const RECT &rect, bool fill) {
    int one = look_pixels(1);
    look_bevel(dc, rect, LOOK_LIGHT, LOOK_DARK);
    RECT inner{rect.left + one, rect.top + one, rect.right - one, rect.bottom - one};
    if (fill) {
        look_fill(dc, inner, LOOK_FACE);
    }
    look_hline(dc, inner.left, inner.right, inner.bottom - one, LOOK_SHADOW);
    look_vline(dc, inner.right - one, inner.top, inner.bottom, LOOK_SHADOW);
    return RECT{inner.left, inner.top, inner.right - one, inner.bottom - one};
}

// The two nested bevels take two look pixels from each side. The returned inside is not painted;
// look_check_box fills it itself.
RECT look_sunken(HDC dc, const RECT &rect) {
    int one = look_pixels(1);
    look_bevel(dc, rect, LOOK_SHADOW, LOOK_LIGHT);
    RECT inner{rect.left + one, rect.top + one, rect.right - one, rect.bottom - one};
    look_bevel(dc, inner, LOOK_DARK, LOOK_FACE);
    return RECT{inner.left + one, inner.top + one, inner.right - one, inner.bottom - one};
}

void look_etched_hline(HDC dc, int x0, int x1, int y) {
    look_hline(dc, x0, x1, y, LOOK_SHADOW);
    look_hline(dc, x0, x1, y + look_pixels(1), LOOK_LIGHT);
}

int look_label(HDC dc, int x, int y, const std::string &text, COLORREF ink, bool underline) {
    std::size_t mnemonic = std::string::npos;
    std::string shown = shown_label(text, &mnemonic);
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old_ink = SetTextColor(dc, ink);
    TextOut(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
    SetTextColor(dc, old_ink);
    SetBkMode(dc, mode);
    if (underline && mnemonic != std::string::npos) {
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        // Widths up to and through the mnemonic letter give the ends of the line. Its height is an
        // estimate from the font: a text height of 15 puts it 12 + 1 pixels below y at scale 1.
        int from = text_width(dc, shown, mnemonic);
        int to = text_width(dc, shown, mnemonic + 1);
        look_hline(dc, x + from, x + to, y + tm.tmHeight * 4 / 5 + look_pixels(1), ink);
    }
    return text_width(dc, shown, shown.size());
}

SIZE look_label_size(HDC dc, const std::string &text) {
    std::size_t mnemonic = std::string::npos;
    std::string shown = shown_label(text, &mnemonic);
    SIZE size{0, 0};
    GetTextExtentPoint(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    // An empty label still gets the height of a line: look_group_box places its frame by that
    // height even without a label.
    if (shown.empty()) {
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        size.cy = tm.tmHeight;
    }
    return size;
}

// The light copy goes first, one look pixel right and down, so that the shadow copy lies on top
// and the text looks engraved.
void look_grey_label(HDC dc, int x, int y, const std::string &text) {
    int one = look_pixels(1);
    look_label(dc, x + one, y + one, text, LOOK_LIGHT);
    look_label(dc, x, y, text, LOOK_SHADOW);
}

void look_focus(HDC dc, const RECT &r) {
    int one = look_pixels(1);
    for (int x = r.left; x < r.right; x += 2 * one) {
        look_fill(dc, RECT{x, r.top, x + one, r.top + one}, LOOK_DARK);
        look_fill(dc, RECT{x, r.bottom - one, x + one, r.bottom}, LOOK_DARK);
    }
    for (int y = r.top; y < r.bottom; y += 2 * one) {
        look_fill(dc, RECT{r.left, y, r.left + one, y + one}, LOOK_DARK);
        look_fill(dc, RECT{r.right - one, y, r.right, y + one}, LOOK_DARK);
    }
}

void look_push_button(HDC dc, const RECT &rect, const std::string &label, const ButtonLook &look) {
    int one = look_pixels(1);
    look_fill(dc, rect, LOOK_FACE);
    // The black outline with its corners left out, twice for the default button.
    RECT r = rect;
    // r shrinks by one look pixel a side with each ring, and the edges below are drawn inside what
    // is left, so a default button has a slightly smaller face.
    for (int ring = 0; ring < (look.is_default ? 2 : 1); ++ring) {
        look_hline(dc, r.left + one, r.right - one, r.top, LOOK_DARK);
        look_hline(dc, r.left + one, r.right - one, r.bottom - one, LOOK_DARK);
        look_vline(dc, r.left, r.top + one, r.bottom - one, LOOK_DARK);
        look_vline(dc, r.right - one, r.top + one, r.bottom - one, LOOK_DARK);
        r = RECT{r.left + one, r.top + one, r.right - one, r.bottom - one};
    }
    int shift = 0;
    if (look.pressed) {
        look_hline(dc, r.left, r.right, r.top, LOOK_SHADOW);
        look_vline(dc, r.left, r.top, r.bottom, LOOK_SHADOW);
        shift = one;
    } else {
        look_hline(dc, r.left, r.right - one, r.top, LOOK_LIGHT);
        look_vline(dc, r.left, r.top, r.bottom - one, LOOK_LIGHT);
        // Two shadow lines at the bottom and right. The second starts one look pixel further in,
        // so the ends step back on a slant.
        for (int depth = 1; depth <= 2; ++depth) {
            look_hline(dc, r.left + depth * one - one, r.right, r.bottom - depth * one,
                       LOOK_SHADOW);
            look_vline(dc, r.right - depth * one, r.top + depth * one - one, r.bottom, LOOK_SHADOW);
        }
    }
    SIZE size = look_label_size(dc, label);
    int x = (rect.left + rect.right - size.cx) / 2 + shift;
    int y = (rect.top + rect.bottom - size.cy) / 2 + shift;
    if (look.enabled) {
        look_label(dc, x, y, label, LOOK_DARK);
    } else {
        look_grey_label(dc, x, y, label);
    }
    if (look.focused) {
        int gap = look_pixels(2);
        // The dots go round the label but are held inside the edges: one look pixel at the left
        // and top, two at the right and bottom for the double shadow.
        look_focus(dc, RECT{std::max(x - gap, r.left + one), std::max(y - one, r.top + one),
                            std::min(x + size.cx + gap, r.right - 2 * one),
                            std::min(y + size.cy + one, r.bottom - 2 * one)});
    }
}

int look_check_size() {
    return look_pixels(13);
}

// check is 0 for empty and 2 for the greyed mark; another value is a plain mark. A disabled marked
// box looks the same as state 2, since both use the face fill and the shadow colour.
void look_check_box(HDC dc, int x, int y, int check, bool enabled) {
    int size = look_check_size();
    RECT inside = look_sunken(dc, RECT{x, y, x + size, y + size});
    look_fill(dc, inside, check == 2 || !enabled ? LOOK_FACE : LOOK_WINDOW);
    if (check != 0) {
        COLORREF ink = check == 2 || !enabled ? LOOK_SHADOW : LOOK_DARK;
        draw_pattern(dc, inside.left + look_pixels(1), inside.top + look_pixels(1), CHECK_MARK,
                     static_cast<int>(std::size(CHECK_MARK)), {{'X', ink}});
    }
}

void look_radio_button(HDC dc, int x, int y, bool checked, bool enabled) {
    COLORREF inside = enabled ? LOOK_WINDOW : LOOK_FACE;
    draw_pattern(
        dc, x, y, RADIO_RING, static_cast<int>(std::size(RADIO_RING)),
        {{'g', LOOK_SHADOW}, {'w', LOOK_LIGHT}, {'k', LOOK_DARK}, {'l', LOOK_FACE}, {'W', inside}});
    // The dot comes after the ring, whose W pixels cover the middle; those also wipe an old dot
    // when the button is redrawn unchecked.
    if (checked) {
        draw_pattern(dc, x, y, RADIO_DOT, static_cast<int>(std::size(RADIO_DOT)),
                     {{'X', enabled ? LOOK_DARK : LOOK_SHADOW}});
    }
}

void look_group_box(HDC dc, const RECT &rect, const std::string &label, bool enabled) {
    SIZE size = look_label_size(dc, label);
    int one = look_pixels(1);
    int line = rect.top + size.cy / 2;
    // One look pixel is left free at the right and bottom for the light frame, which is this frame
    // moved by one; together they look etched.
    RECT outer{rect.left, line, rect.right - one, rect.bottom - one};
    look_bevel(dc, outer, LOOK_SHADOW, LOOK_SHADOW);
    look_bevel(dc, RECT{outer.left + one, outer.top + one, outer.right + one, outer.bottom + one},
               LOOK_LIGHT, LOOK_LIGHT);
    // The shadow line again where the white frame crossed it.
    look_vline(dc, outer.left, outer.top, outer.bottom, LOOK_SHADOW);
    look_hline(dc, outer.left, outer.right, outer.top, LOOK_SHADOW);
    if (label.empty()) {
        return;
    }
    int x = rect.left + look_pixels(8);
    int gap = look_pixels(2);
    // Clears the frame behind the label with a small gap on either side, so the text stands in a
    // break of the line.
    look_fill(dc, RECT{x - gap, rect.top, x + size.cx + gap, rect.top + size.cy}, LOOK_FACE);
    if (enabled) {
        look_label(dc, x, rect.top, label, LOOK_DARK);
    } else {
        look_grey_label(dc, x, rect.top, label);
    }
}

void look_check_mark(HDC dc, int x, int y, COLORREF colour) {
    draw_pattern(dc, x, y, CHECK_MARK, static_cast<int>(std::size(CHECK_MARK)), {{'X', colour}});
}

void look_arrow(HDC dc, const RECT &rect, LookArrow arrow, COLORREF colour) {
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    int unit = look_pixels(1);
    // A triangle of rows one pixel longer each side than the row before, its apex outward.
    int rows = std::max((std::min(width, height) / unit + 1) / 3, 1);
    int cx = rect.left + width / 2;
    int cy = rect.top + height / 2;
    for (int i = 0; i < rows; ++i) {
        // Row i is 2 * i + 1 look pixels long. A box of 13 at scale 1 gives (13 + 1) / 3 = 4 rows
        // of 1, 3, 5 and 7, at offsets -2 to 1 from the centre; down and right subtract the
        // offset, which turns the apex the other way.
        int half = i * unit;
        int offset = (i - rows / 2) * unit;
        switch (arrow) {
        case LookArrow::up:
            look_hline(dc, cx - half, cx + half + unit, cy + offset, colour);
            break;
        case LookArrow::down:
            look_hline(dc, cx - half, cx + half + unit, cy - offset, colour);
            break;
        case LookArrow::left:
            look_vline(dc, cx + offset, cy - half, cy + half + unit, colour);
            break;
        case LookArrow::right:
            look_vline(dc, cx - offset, cy - half, cy + half + unit, colour);
            break;
        }
    }
}

void look_arrow_button(HDC dc, const RECT &rect, LookArrow arrow, bool pressed, bool enabled) {
    RECT inner = rect;
    if (pressed) {
        look_fill(dc, rect, LOOK_FACE);
        look_bevel(dc, rect, LOOK_SHADOW, LOOK_SHADOW);
        int one = look_pixels(1);
        inner = RECT{rect.left + one, rect.top + one, rect.right + one, rect.bottom + one};
    } else {
        inner = look_raised(dc, rect);
    }
    look_arrow(dc, inner, arrow, enabled ? LOOK_DARK : LOOK_SHADOW);
}

void look_thumb(HDC dc, const RECT &rect) {
    look_raised(dc, rect);
}

void look_track(HDC dc, const RECT &rect, bool pressed) {
    look_fill(dc, rect, pressed ? LOOK_SHADOW : TRACK);
}

int look_icon_size() {
    return look_pixels(32);
}

void look_icon(HDC dc, int x, int y, UINT kind) {
    int size = look_icon_size();
    double centre_x = x + size / 2.0;
    double centre_y = y + size / 2.0;
    double radius = size / 2.0 - look_pixels(1);
    int one = look_pixels(1);
    RECT box{x, y, x + size, y + size};
    // The mask strips the other message box flags; a kind that matches no case draws nothing.
    switch (kind & MB_ICONMASK) {
    case MB_ICONSTOP: {
        fill_circle(dc, centre_x, centre_y, radius, LOOK_DARK);
        fill_circle(dc, centre_x, centre_y, radius - one, STOP_RED);
        // thick_line adds its thickness to the right and below, so at size 32 the strokes from 10
        // to 20 cover 10 to 22, about the middle.
        int a = x + size * 10 / 32;
        int b = x + size * 20 / 32;
        int top = y + size * 10 / 32;
        int bottom = y + size * 20 / 32;
        thick_line(dc, a, top, b, bottom, look_pixels(3), LOOK_LIGHT);
        thick_line(dc, b, top, a, bottom, look_pixels(3), LOOK_LIGHT);
        break;
    }
    case MB_ICONEXCLAMATION:
        fill_triangle(dc, centre_x, y + one, y + size - one, size / 2.0 - one, LOOK_DARK);
        fill_triangle(dc, centre_x, y + 3 * one, y + size - 2 * one, size / 2.0 - 3 * one,
                      WARNING_YELLOW);
        // The box starts 5 look pixels lower, which moves the mark down into the wider part of the
        // triangle.
        icon_glyph(dc, RECT{box.left, box.top + look_pixels(5), box.right, box.bottom}, "!",
                   LOOK_DARK);
        break;
    case MB_ICONQUESTION:
    case MB_ICONINFORMATION: {
        bool question = (kind & MB_ICONMASK) == MB_ICONQUESTION;
        fill_circle(dc, centre_x, centre_y, radius, LOOK_DARK);
        fill_circle(dc, centre_x, centre_y, radius - one, LOOK_LIGHT);
        icon_glyph(dc, box, question ? "?" : "i", question ? LOOK_DARK : INFORMATION_BLUE);
        break;
    }
    default:
        break;
    }
}

}  // namespace quill
