// A grid of character cells drawn in pixels: a picture the size of the grid, every character
// in the cell font placed in its cell (two for a wide one), fills and the XOR cursor block.
// Every coordinate it takes is in cells. Knows nothing of windows or of the editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/pixel_canvas.h"

namespace quill {

// The fixed-pitch faces fontconfig knows, sorted, each once (none when it is missing).
std::vector<std::string> fixed_pitch_faces();

// Drops the caches of cairo's fonts and of fontconfig once no picture is left (they are made
// again when a picture is next opened).
void cell_canvas_release_fonts();

class CellCanvas {
public:
    // Measures the font and makes an image of columns by rows cells; false (with message) when
    // cairo is missing or the image cannot be made. Again later: a new size or font (the old
    // picture is lost: the window system repaints).
    bool open(const CellFont &font, int columns, int rows, std::string &message);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int cell_width() const { return cell_width_; }    // pixels
    int cell_height() const { return cell_height_; }  // pixels
    const CellFont &font() const { return picture_.cell_font(); }
    void close() { picture_.close(); }  // drops the picture

    void fill(const BackendRect &cells, BackendColour colour, const BackendRect &clip);
    // UTF-8 text, one cell per character (two for a wide one; a stray byte is its code page
    // 1252 character), background filled first when opaque.
    void text(int x, int y, std::string_view bytes, BackendColour foreground,
              BackendColour background, bool opaque, const BackendRect &clip);
    // Inverts every pixel's colour in the cells: twice restores them.
    void invert(const BackendRect &cells, const BackendRect &clip);

    // The picture in pixels (its stride, pixel, write_png).
    const PixelCanvas &picture() const { return picture_; }
    const std::uint32_t *pixels() const { return picture_.pixels(); }
    int stride() const { return picture_.stride(); }
    int pixel_width() const { return columns_ * cell_width_; }
    int pixel_height() const { return rows_ * cell_height_; }
    std::uint32_t pixel(int x, int y) const { return picture_.pixel(x, y); }
    bool write_png(const std::string &path) const { return picture_.write_png(path); }

private:
    BackendRect pixels_of(const BackendRect &cells) const;

    PixelCanvas picture_;
    int columns_ = 0;
    int rows_ = 0;
    int cell_width_ = 1;
    int cell_height_ = 1;
};

}  // namespace quill
