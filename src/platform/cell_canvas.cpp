#include "platform/cell_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/cairo_lib.h"
#include "platform/cell_text.h"
#include "platform/sdl_lib.h"

namespace quill {

namespace {

constexpr double PIXELS_PER_POINT = 96.0 / 72.0;

void set_colour(cairo_t *cr, BackendColour c) {
    draw_fn.set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

}  // namespace

std::vector<std::string> fixed_pitch_faces() {
    std::string message;
    if (!font_list_lib_load(message)) {
        return {};
    }
    FcPattern *pattern = font_list_fn.PatternCreate();
    font_list_fn.PatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcObjectSet *objects = font_list_fn.ObjectSetBuild(FC_FAMILY, static_cast<char *>(nullptr));
    FcFontSet *set = font_list_fn.FontList(nullptr, pattern, objects);
    std::vector<std::string> faces;
    for (int i = 0; set != nullptr && i < set->nfont; i++) {
        FcChar8 *family = nullptr;
        if (font_list_fn.PatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
            family != nullptr) {
            faces.emplace_back(reinterpret_cast<const char *>(family));
        }
    }
    if (set != nullptr) {
        font_list_fn.FontSetDestroy(set);
    }
    font_list_fn.ObjectSetDestroy(objects);
    font_list_fn.PatternDestroy(pattern);
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

void cell_canvas_release_fonts() {
    std::string message;
    if (!cairo_lib_load(message)) {
        return;
    }
    cairo_fn.debug_reset_static_data();
    cairo_fn.font_config_fini();
}

CellCanvas::~CellCanvas() {
    close();
}

void CellCanvas::close() {
    if (cr_ != nullptr) {
        draw_fn.destroy(cr_);
    }
    if (surface_ != nullptr) {
        draw_fn.surface_destroy(surface_);
    }
    cr_ = nullptr;
    surface_ = nullptr;
}

bool CellCanvas::open(const CellFont &font, int columns, int rows, std::string &message) {
    if (!draw_lib_load(message)) {
        return false;
    }
    close();
    font_ = font;
    columns_ = std::clamp(columns, 1, 1000);
    rows_ = std::clamp(rows, 1, 1000);
    // The font is measured on a one-pixel image first: the cell size gives the picture's size.
    cairo_surface_t *probe = draw_fn.image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t *cr = draw_fn.create(probe);
    draw_fn.select_font_face(cr, font_.face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                             CAIRO_FONT_WEIGHT_NORMAL);
    double size = std::max(font_.points, 1.0) * PIXELS_PER_POINT * std::max(font_.scale, 0.5);
    draw_fn.set_font_size(cr, size);
    cairo_font_extents_t extents{};
    draw_fn.font_extents(cr, &extents);
    cairo_text_extents_t m{};
    draw_fn.text_extents(cr, "M", &m);
    draw_fn.destroy(cr);
    draw_fn.surface_destroy(probe);
    cell_width_ = std::max(1, static_cast<int>(std::ceil(m.x_advance - 0.01)));
    cell_height_ = std::max(1, static_cast<int>(std::ceil(extents.height - 0.01)));
    ascent_ = extents.ascent;
    surface_ = draw_fn.image_surface_create(CAIRO_FORMAT_RGB24, pixel_width(), pixel_height());
    cr_ = draw_fn.create(surface_);
    if (draw_fn.image_surface_get_data(surface_) == nullptr) {
        close();
        message = "The desktop window's picture could not be made";
        return false;
    }
    draw_fn.select_font_face(cr_, font_.face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                             CAIRO_FONT_WEIGHT_NORMAL);
    draw_fn.set_font_size(cr_, size);
    return true;
}

BackendRect CellCanvas::visible(const BackendRect &cells, const BackendRect &clip) const {
    return {std::max({cells.left, clip.left, 0}), std::max({cells.top, clip.top, 0}),
            std::min({cells.right, clip.right, columns_}),
            std::min({cells.bottom, clip.bottom, rows_})};
}

void CellCanvas::pixel_rect(const BackendRect &cells) {
    draw_fn.rectangle(cr_, cells.left * cell_width_, cells.top * cell_height_,
                      (cells.right - cells.left) * cell_width_,
                      (cells.bottom - cells.top) * cell_height_);
}

void CellCanvas::fill(const BackendRect &cells, BackendColour colour, const BackendRect &clip) {
    BackendRect r = visible(cells, clip);
    if (cr_ == nullptr || r.empty()) {
        return;
    }
    set_colour(cr_, colour);
    pixel_rect(r);
    draw_fn.fill(cr_);
}

void CellCanvas::text(int x, int y, std::string_view bytes, BackendColour foreground,
                      BackendColour background, bool opaque, const BackendRect &clip) {
    int count = std::min(text_cell_count(bytes), 4096);
    BackendRect r = visible({x, y, x + count, y + 1}, clip);
    if (cr_ == nullptr || r.empty()) {
        return;
    }
    if (opaque) {
        fill(r, background, r);
    }
    draw_fn.save(cr_);
    pixel_rect(r);
    draw_fn.clip(cr_);
    set_colour(cr_, foreground);
    int column = x;
    for_each_cell(bytes, [&](const CellCharacter &character, int cells) {
        char32_t code = character.code;
        bool shown = column + cells > r.left && column < r.right && code > ' ' && code != 0x7F &&
                     !(code >= 0x80 && code < 0xA0);  // blanks and controls draw nothing
        if (shown) {
            std::string glyph;
            append_cell(glyph, character);
            draw_fn.move_to(cr_, column * cell_width_, y * cell_height_ + ascent_);
            draw_fn.show_text(cr_, glyph.c_str());
        }
        column += cells;  // a wide character takes two cells
    });
    draw_fn.restore(cr_);
}

void CellCanvas::invert(const BackendRect &cells, const BackendRect &clip) {
    BackendRect r = visible(cells, clip);
    if (cr_ == nullptr || r.empty()) {
        return;
    }
    draw_fn.surface_flush(surface_);
    unsigned char *data = draw_fn.image_surface_get_data(surface_);
    int row_bytes = stride();
    for (int py = r.top * cell_height_; py < r.bottom * cell_height_; py++) {
        auto *row =
            reinterpret_cast<std::uint32_t *>(data + static_cast<std::ptrdiff_t>(py) * row_bytes);
        for (int px = r.left * cell_width_; px < r.right * cell_width_; px++) {
            row[px] ^= 0x00FFFFFFu;
        }
    }
    draw_fn.surface_mark_dirty(surface_);
}

const std::uint32_t *CellCanvas::pixels() const {
    if (surface_ == nullptr) {
        return nullptr;
    }
    draw_fn.surface_flush(surface_);
    return reinterpret_cast<const std::uint32_t *>(draw_fn.image_surface_get_data(surface_));
}

int CellCanvas::stride() const {
    return surface_ == nullptr ? 0 : draw_fn.image_surface_get_stride(surface_);
}

std::uint32_t CellCanvas::pixel(int x, int y) const {
    const std::uint32_t *data = pixels();
    if (data == nullptr || x < 0 || y < 0 || x >= pixel_width() || y >= pixel_height()) {
        return 0;
    }
    return data[static_cast<std::ptrdiff_t>(y) * (stride() / 4) + x] & 0x00FFFFFFu;
}

bool CellCanvas::write_png(const std::string &path) const {
    return surface_ != nullptr &&
           draw_fn.surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace quill
