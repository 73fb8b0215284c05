/*
 * Draws a grid of character cells into a pixel picture. open() measures the cell font and sizes
 * the picture from it; after that fill, text and invert take cell coordinates, turn them into
 * pixels with the measured cell size and pass them to picture_. They rely on open() having
 * succeeded.
 */
#include "platform/cell_canvas.h"

#include <algorithm>

#include "platform/cell_text.h"

namespace quill {

namespace {

constexpr int LARGEST_GRID = 1000;  // cells a side
const BackendFont CELL_FONT{};      // the canvas's own cell font

}  // namespace

std::vector<std::string> fixed_pitch_faces() {
    return font_faces_known(true);
}

void cell_canvas_release_fonts() {
    pixel_fonts_release();
}

bool CellCanvas::open(const CellFont &font, int columns, int rows, std::string &message) {
    picture_.close();
    picture_.set_cell_font(font);
    // The font is measured on a one-pixel picture first: the cell size gives the picture's size.
    if (!picture_.open(1, 1, message)) {
        return false;
    }
    PixelFontMetrics metrics = picture_.font_metrics(CELL_FONT);
    cell_width_ = metrics.cell_width;
    cell_height_ = metrics.height;
    // At least one cell, so the picture is never empty, and at most LARGEST_GRID a side.
    columns_ = std::clamp(columns, 1, LARGEST_GRID);
    rows_ = std::clamp(rows, 1, LARGEST_GRID);
    return picture_.open(pixel_width(), pixel_height(), message);
}

BackendRect CellCanvas::pixels_of(const BackendRect &cells) const {
    // Coordinates are held to one cell beyond the grid, so the products below cannot overflow on
    // huge input while edges outside stay outside. With 80 columns, 5000 becomes 81 and -300
    // becomes -1.
    BackendRect r{std::clamp(cells.left, -1, columns_ + 1), std::clamp(cells.top, -1, rows_ + 1),
                  std::clamp(cells.right, -1, columns_ + 1),
                  std::clamp(cells.bottom, -1, rows_ + 1)};
    return {r.left * cell_width_, r.top * cell_height_, r.right * cell_width_,
            r.bottom * cell_height_};
}

void CellCanvas::fill(const BackendRect &cells, BackendColour colour, const BackendRect &clip) {
    picture_.fill(pixels_of(cells), colour, pixels_of(clip));
}

void CellCanvas::text(int x, int y, std::string_view bytes, BackendColour foreground,
                      BackendColour background, bool opaque, const BackendRect &clip) {
    // Capped so that a very long text cannot overflow x + count; the cap is four times the widest
    // grid.
    int count = std::min(text_cell_count(bytes), 4 * LARGEST_GRID);
    BackendRect area = pixels_of({x, y, x + count, y + 1});
    BackendRect shown = pixels_of(clip);
    if (opaque) {
        picture_.fill(area, background, shown);
    }
    int column = x;
    for_each_cell(bytes, [&](const CellCharacter &character, int cells) {
        // Blanks and control characters draw no glyph but still advance the column. A wide
        // character half inside the clip is drawn and cut by shown.
        if (column + cells > clip.left && column < clip.right && character.code > ' ') {
            int px = column * cell_width_;
            int py = y * cell_height_;
            picture_.character(px, py, cells * cell_width_, cell_height_, character, CELL_FONT,
                               foreground, shown);
        }
        column += cells;  // a wide character takes two cells
    });
}

void CellCanvas::invert(const BackendRect &cells, const BackendRect &clip) {
    // XOR with 255 flips every bit of a channel, so a second call over the same cells restores
    // them.
    picture_.xor_fill(pixels_of(cells), {255, 255, 255}, pixels_of(clip));
}

}  // namespace quill
