// A picture in pixels and the drawing calls of a pixel desktop on it: fills, text in fontconfig
// faces (through cairo's font faces), the XOR block and one-pixel lines, on a cairo image surface
// of 32-bit pixels. Glyphs are drawn once per face, size and character into a cache of coverage
// masks and blended from there, so a screen of text costs a copy per glyph rather than a trip
// through the font machinery. The desktop window shows the picture; the headless desktop's
// pixel mode writes it to PNG files. Knows nothing of windows or of the editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/cell_text.h"

typedef struct _cairo_surface cairo_surface_t;

namespace quill {

struct PixelFace;  // a face at one size and its glyphs (pixel_canvas.cpp)

// The cell font of a pixel desktop: the face and size that fonts without their own stand for.
struct CellFont {
    std::string face = "monospace";
    double points = 10;      // at 96 pixels an inch, times scale
    double scale = 1;        // the display's scale factor
    int pixel_size() const;  // the em size in pixels
};

// What a font measures in pixels (advances are whole pixels, so text measures the same as it
// draws).
struct PixelFontMetrics {
    int height = 1;         // ascent + descent: one line
    int ascent = 1;         // from the top of the line to the baseline
    int average_width = 1;  // the advance of "x"
    int cell_width = 1;     // the advance of "W": a cell of a fixed-pitch face
    int max_width = 1;      // the widest advance the face reports (at least the cell's)
    bool fixed_pitch = true;
};

// The faces fontconfig knows, sorted, each once (fixed_pitch: only the fixed-pitch ones; none
// when fontconfig is missing).
std::vector<std::string> font_faces_known(bool fixed_pitch);
// The sizes, in points, a face is offered in by a font chooser.
std::vector<int> font_sizes_known(const std::string &face);

// Drops every cached face and glyph, then the caches of cairo's fonts and of fontconfig (made
// again when text is next drawn). Only while no picture is open.
void pixel_fonts_release();

class PixelCanvas {
public:
    PixelCanvas() = default;
    PixelCanvas(const PixelCanvas &) = delete;
    PixelCanvas &operator=(const PixelCanvas &) = delete;
    ~PixelCanvas();

    // Makes a picture of width by height pixels (1 to 16384 each), black; again later: a new
    // size (the old picture is lost). False with message when cairo is missing or the picture
    // cannot be made.
    bool open(int width, int height, std::string &message);
    // The same on pixels that belong to someone else (a window's own surface: drawing there
    // needs no copy to show it), stride bytes a row, as they are. Pre: pixels stay valid until
    // close() or the next open.
    bool open_on(std::uint32_t *pixels, int width, int height, int stride, std::string &message);
    void close();
    bool is_open() const { return surface_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The font that a BackendFont with no face or no height stands for (a BackendFont's height
    // is its em size in pixels).
    void set_cell_font(const CellFont &font) { cell_font_ = font; }
    const CellFont &cell_font() const { return cell_font_; }
    // The metrics of font; false when cairo is missing (then all ones).
    PixelFontMetrics font_metrics(const BackendFont &font) const;

    void fill(const BackendRect &rect, BackendColour colour, const BackendRect &clip);
    // XORs colour into every pixel: twice restores it.
    void xor_fill(const BackendRect &rect, BackendColour colour, const BackendRect &clip);
    // A one-pixel line, both end points included.
    void line(int x0, int y0, int x1, int y1, BackendColour colour, const BackendRect &clip);
    // UTF-8 text (a byte outside a valid sequence is its code page 1252 character) with the top
    // left corner of its line at (x, y); opaque fills the line's box under it first. Control
    // characters draw nothing and take no room. In a fixed-pitch face every character takes its
    // cells (two for a wide one), its glyph centred there. Returns the width drawn.
    int text(int x, int y, std::string_view bytes, const BackendFont &font,
             BackendColour foreground, BackendColour background, bool opaque,
             const BackendRect &clip);
    // One character with its combining marks centred in the box of width by height at (x, y)
    // (a cell of a grid: the character keeps to the grid whatever its own advance).
    void character(int x, int y, int width, int height, const CellCharacter &character,
                   const BackendFont &font, BackendColour foreground, const BackendRect &clip);
    // The width and height the text would take.
    void measure(std::string_view bytes, const BackendFont &font, int *width, int *height) const;

    // The picture: 32-bit pixels 0x00RRGGBB, stride bytes a row (null before open).
    const std::uint32_t *pixels() const;
    int stride() const;
    std::uint32_t pixel(int x, int y) const;  // 0 outside the picture
    bool write_png(const std::string &path) const;

private:
    void draw_marks(PixelFace &face, const CellCharacter &character, int pen, int advance,
                    int baseline, std::uint32_t colour, const BackendRect &r);
    BackendRect visible(const BackendRect &rect, const BackendRect &clip) const;
    std::uint32_t *row(int y) const;

    cairo_surface_t *surface_ = nullptr;
    std::uint32_t *data_ = nullptr;  // the surface's pixels
    int stride_pixels_ = 0;          // pixels a row
    int width_ = 0;
    int height_ = 0;
    CellFont cell_font_;
};

}  // namespace quill
