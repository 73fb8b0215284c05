/*
 * Drives the GDI calls on two kinds of desktop and reads back what landed there. The cell grid
 * shows a drawing as characters, colours and inverted cells, and its tests share the fixture's
 * desktop and the received() list that window procedures append to. They call drain() after
 * creating or invalidating a window, so that the paint has run before the cells are read. The
 * pixel test instead installs a backend with fixed measures between two windows_reset() calls,
 * because the installed desktop is shared by the free functions.
 */
#include "platform/gdi.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wsys_support.h"

namespace quill {
namespace {

class GdiTest : public WsysTest {
protected:
    // Takes desktop coordinates, so a test adds the window's origin to the client position it drew
    // at.
    BackendColour background_at(int column, int row) const {
        return desktop->cell(column, row).background;
    }
};

// Font callback that appends the face, height and width to the vector passed through data; a face
// of one cell gives "Courier 1x1". Returning zero ends the enumeration, so a call adds at most one
// entry.
int remember_face(const LOGFONT *font, const TEXTMETRIC *metrics, int, LPARAM data) {
    auto *seen = reinterpret_cast<std::vector<std::string> *>(data);
    seen->push_back(std::string(font->lfFaceName) + " " + std::to_string(metrics->tmHeight) + "x" +
                    std::to_string(metrics->tmMaxCharWidth));
    return 0;  // the first is enough
}

TEST_F(GdiTest, EveryFontIsTheCellFontOnACharacterDesktop) {
    HDC dc = GetDC(nullptr);
    std::vector<std::string> seen;
    EnumFonts(dc, "MS Sans Serif", remember_face, reinterpret_cast<LPARAM>(&seen));
    EnumFonts(dc, "Courier", remember_face, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"MS Sans Serif 1x1", "Courier 1x1"}));

    // The height of 16 and the variable pitch are requests that the cell desktop cannot honour:
    // the font still measures one cell per character, while GetObject gives back the face name
    // that was asked for.
    LOGFONT wanted{};
    wanted.lfHeight = 16;
    wanted.lfPitchAndFamily = VARIABLE_PITCH;
    std::strcpy(wanted.lfFaceName, "Times New Roman");
    HFONT font = CreateFontIndirect(&wanted);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(gdi_live_objects(), 1);
    // SelectObject returns the object it replaces. It has to be kept, as putting it back is what
    // makes the font deletable further down.
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_EQ(old, GetStockObject(SYSTEM_FONT));
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint(dc, "W", 1, &size));
    EXPECT_EQ(size.cx, 1);
    EXPECT_EQ(size.cy, 1);
    // Four letters of different natural widths take four cells, so the width is the plain
    // character count.
    ASSERT_TRUE(GetTextExtentPoint(dc, "Wide", 4, &size));
    EXPECT_EQ(size.cx, 4);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    // Height plus external leading is the usual step from one text line to the next; it must be 1
    // for lines to fall on successive rows.
    EXPECT_EQ(tm.tmHeight + tm.tmExternalLeading, 1);
    EXPECT_EQ(tm.tmMaxCharWidth, 1);
    LOGFONT back{};
    EXPECT_EQ(GetObject(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_STREQ(back.lfFaceName, "Times New Roman");

    // A selected font cannot be deleted; once put back it can; stock objects stay.
    EXPECT_FALSE(DeleteObject(font));
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(gdi_live_objects(), 0);
    // Deleting a stock object reports success yet leaves it in place, so the next call still gets
    // it.
    EXPECT_TRUE(DeleteObject(GetStockObject(ANSI_FIXED_FONT)));
    EXPECT_NE(GetStockObject(ANSI_FIXED_FONT), nullptr);
    // Releasing a context lets go of what was selected into it.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The old brush is not kept here: the brush stays selected until ReleaseDC, and the deletion
    // after it shows that the release alone frees it.
    SelectObject(dc, brush);
    ReleaseDC(nullptr, dc);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);  // a released context
    EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
}

TEST_F(GdiTest, TextColoursModesAndTheXorBlock) {
    set_recorder_paint_text("");
    // The window has no frame, so client cell (x, y) is desktop cell (x + 2, y + 1). It covers
    // columns 2 to 11 and rows 1 to 3.
    HWND w = make("", WS_VISIBLE, 2, 1, 10, 3);
    drain();
    HDC dc = GetDC(w);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    TextOut(dc, 0, 0, "red", 3);
    SetBkMode(dc, TRANSPARENT);
    // Green would show behind the E if transparent mode used the background colour; the cell has
    // to stay blue.
    SetBkColor(dc, RGB(0, 255, 0));
    TextOut(dc, 1, 0, "E", 1);  // keeps the blue behind it
    // Client column 8 is desktop column 10, so "c" and "l" fill columns 10 and 11 and the rest
    // falls beyond the right edge.
    TextOut(dc, 8, 0, "clipped", 7);
    EXPECT_EQ(desktop->row_text(1), "  rEd     cl");
    EXPECT_EQ(desktop->cell(3, 1).foreground, (BackendColour{255, 0, 0}));
    EXPECT_EQ(background_at(3, 1), (BackendColour{0, 0, 255}));
    EXPECT_EQ(desktop->cell(11, 1).character, 'l');
    EXPECT_EQ(desktop->cell(12, 1).character, ' ');  // outside the window

    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    // XOR with white flips every bit of the background: (0, 0, 255) becomes (255, 255, 0). The
    // inverted cell is also what the desktop reports as its cursor.
    Rectangle(dc, 0, 0, 1, 1);
    EXPECT_TRUE(desktop->cell(2, 1).inverted);
    EXPECT_EQ(background_at(2, 1), (BackendColour{255, 255, 0}));
    int column = 0;
    int row = 0;
    ASSERT_TRUE(desktop->cursor_cell(&column, &row));
    EXPECT_EQ(column, 2);
    // XOR undoes itself, so drawing the same block again restores the blue and takes the cursor
    // away.
    Rectangle(dc, 0, 0, 1, 1);  // twice: gone
    EXPECT_FALSE(desktop->cell(2, 1).inverted);
    EXPECT_EQ(background_at(2, 1), (BackendColour{0, 0, 255}));
    EXPECT_FALSE(desktop->cursor_cell(&column, &row));

    // Copying: the rectangle is filled with the brush (a cell has no room for the pen's line).
    SetROP2(dc, R2_COPYPEN);
    // Right and bottom are exclusive: client columns 0 to 2 and rows 1 to 2 are desktop columns 2
    // to 4 and rows 2 to 3. The two checks look at opposite corners.
    Rectangle(dc, 0, 1, 3, 3);
    EXPECT_EQ(background_at(2, 2), (BackendColour{255, 255, 255}));
    EXPECT_EQ(background_at(4, 3), (BackendColour{255, 255, 255}));
    // This reaches desktop columns 7 and 8 of row 3; column 9 is the first one outside and keeps
    // its black.
    RECT area{5, 2, 7, 3};
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    EXPECT_EQ(background_at(7, 3), (BackendColour{192, 192, 192}));
    EXPECT_EQ(background_at(9, 3), (BackendColour{0, 0, 0}));
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    ReleaseDC(w, dc);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(gdi_live_objects(), 0);
}

// Records the erase flag in wParam and the corner of the update rectangle in lParam, then writes
// both rows in full. It leaves the clipping to the context from BeginPaint, which is what the test
// observes.
LRESULT fill_painter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProc(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    received().push_back(Received{window, message, static_cast<WPARAM>(paint.fErase),
                                  MAKELPARAM(paint.rcPaint.left, paint.rcPaint.top)});
    TextOut(dc, 0, 0, "##########", 10);
    TextOut(dc, 0, 1, "##########", 10);
    EndPaint(window, &paint);
    return 0;
}

TEST_F(GdiTest, PaintingStaysInsideTheUpdateAndTheClassBrushErases) {
    WNDCLASS wc{};
    wc.lpfnWndProc = fill_painter;
    wc.lpszClassName = "Filler";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    RegisterClass(&wc);
    HWND w =
        CreateWindow("Filler", "", WS_VISIBLE, 0, 0, 10, 2, nullptr, nullptr, nullptr, nullptr);
    drain();
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].wParam, static_cast<WPARAM>(FALSE));  // the brush erased it
    EXPECT_EQ(desktop->row_text(0), "##########");

    // Only the update rectangle changes.
    HDC dc = GetDC(w);
    // Dots drawn outside a paint cover the whole client area, so any "#" seen afterwards comes
    // from the repaint.
    TextOut(dc, 0, 0, "..........", 10);
    TextOut(dc, 0, 1, "..........", 10);
    ReleaseDC(w, dc);
    // Columns 2 and 3 of row 1 only. The painter writes twenty cells again, but just these two
    // change.
    RECT part{2, 1, 4, 2};
    InvalidateRect(w, &part, FALSE);
    drain();
    EXPECT_EQ(desktop->row_text(0), "..........");
    EXPECT_EQ(desktop->row_text(1), "..##......");
    // A class without a brush leaves the erasing to the window.
    received().clear();
    wc.lpszClassName = "Bare";
    wc.hbrBackground = nullptr;
    RegisterClass(&wc);
    CreateWindow("Bare", "", WS_VISIBLE, 0, 3, 10, 2, nullptr, nullptr, nullptr, nullptr);
    drain();
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].wParam, static_cast<WPARAM>(TRUE));
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// A pixel desktop as a later backend will be: cells of 8 by 16 pixels, fonts of its own.
class PixelDesktop : public HeadlessBackend {
public:
    PixelDesktop() : HeadlessBackend(640, 400) {}
    DesktopMetrics metrics() const override { return {640, 400, 8, 16, false, false}; }
    void measure_text(std::string_view bytes, const BackendFont &font, int *width,
                      int *height) const override {
        // Eight pixels a byte for fixed pitch and six otherwise, so the width of "W" tells which
        // font is selected. A height of zero or less falls back to 16.
        int cell = font.fixed_pitch ? 8 : 6;
        *width = static_cast<int>(bytes.size()) * cell;
        *height = font.height > 0 ? font.height : 16;
    }
    std::vector<std::string> font_faces() const override { return {"Mono", "MS Sans Serif"}; }
};

// Returns nonzero to keep the enumeration going, so the vector receives every face in the order
// reported.
int count_faces(const LOGFONT *font, const TEXTMETRIC *, int, LPARAM data) {
    reinterpret_cast<std::vector<std::string> *>(data)->push_back(font->lfFaceName);
    return 1;
}

TEST(PixelDesktopTest, MetricsAndFontsComeFromTheBackend) {
    windows_reset();
    desktop_install(std::make_unique<PixelDesktop>());
    EXPECT_FALSE(desktop_has_character_cells());
    EXPECT_EQ(status_bar_height(), 25);
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 1);
    HDC dc = GetDC(nullptr);
    SIZE size;
    // A context starts with the proportional system font; the fixed stock font is the cell font.
    GetTextExtentPoint(dc, "W", 1, &size);
    EXPECT_EQ(size.cx, 6);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set: variable pitch
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    GetTextExtentPoint(dc, "W", 1, &size);
    EXPECT_EQ(size.cx, 8);
    EXPECT_EQ(size.cy, 16);
    SelectObject(dc, old);
    std::vector<std::string> faces;
    // A null face name asks for all the faces instead of one.
    EnumFonts(dc, nullptr, count_faces, reinterpret_cast<LPARAM>(&faces));
    EXPECT_EQ(faces, (std::vector<std::string>{"Mono", "MS Sans Serif"}));
    faces.clear();
    EnumFonts(dc, "Courier", count_faces, reinterpret_cast<LPARAM>(&faces));
    EXPECT_TRUE(faces.empty());  // a pixel desktop reports only the faces it has
    ReleaseDC(nullptr, dc);
    // A captioned frame's client area leaves room for its caption and borders.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Plain";
    RegisterClass(&wc);
    HWND frame = CreateWindow("Plain", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    RECT client;
    GetClientRect(frame, &client);
    EXPECT_LT(client.right, 300);
    // The + 1 lets the strict comparison accept a client height of exactly 200 less the caption.
    EXPECT_LT(client.bottom, 200 - GetSystemMetrics(SM_CYCAPTION) + 1);
    windows_reset();
}

}  // namespace
}  // namespace quill
