/*
 * Turns UTF-8 text, fills and lines into 32-bit pixels. A text call picks a face with face_for,
 * which goes through face_of to a cache shared by the canvases; glyph_of then yields a coverage
 * mask, rendering it through cairo on first use, and blend_glyph mixes it straight into the
 * picture's memory. Characters a face lacks go through fontconfig to another family, and the
 * result is stored under the face first asked. The drawing calls cut their work to the picture
 * with visible before writing. Cached fonts may be released only while no canvas is open.
 */
#include "platform/pixel_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/cairo_lib.h"
#include "platform/cell_text.h"

namespace quill {

// A character drawn once: its coverage mask and where it goes from the pen on the baseline.
struct PixelGlyph {
    int advance = 0;  // pixels the pen moves
    int left = 0;     // the mask's left edge from the pen
    int top = 0;      // the mask's top edge from the baseline (negative: above it)
    // A glyph without ink, such as a space, keeps its advance but has zero width and height and an
    // empty mask, so blend_glyph draws nothing for it.
    int width = 0;    // of the mask
    int height = 0;
    std::vector<std::uint8_t> mask;  // width * height coverage values, row by row
};

// The ordering compares all four fields, so the same family at another size, weight or slant is a
// separate face with masks of its own.
struct PixelFaceKey {
    std::string face;
    int em = 0;  // pixels
    bool bold = false;
    bool italic = false;
    friend auto operator<=>(const PixelFaceKey &, const PixelFaceKey &) = default;
};

// A face at one size with the glyphs drawn in it so far.
struct PixelFace {
    // The face owns one reference, but the struct has no destructor: pixel_fonts_release has to
    // give the reference back before it drops the map entry.
    cairo_scaled_font_t *font = nullptr;
    PixelFontMetrics metrics;
    // Kept so that glyph_with_fallback can ask for another family at the same size, weight and
    // slant.
    PixelFaceKey key;
    std::array<PixelGlyph, 128> ascii;       // drawn when ascii_ready says so
    std::array<bool, 128> ascii_ready = {};  //
    // Also holds glyphs taken from other families, stored under the character that was asked of
    // this face.
    std::unordered_map<char32_t, PixelGlyph> others;
};

namespace {

// A point is 1/72 inch, so at 96 pixels an inch 12 points make 16 pixels.
constexpr double PIXELS_PER_POINT = 96.0 / 72.0;
constexpr int LARGEST_SIDE = 16384;        // a picture's side in pixels
constexpr int LARGEST_EM = 512;            // a font's size in pixels, so that no glyph eats memory
constexpr std::size_t GLYPHS_KEPT = 8192;  // glyphs a face keeps beyond ASCII before it starts over
constexpr const char *DRAWING = "The desktop's drawing";

struct FontCache {
    std::map<PixelFaceKey, std::unique_ptr<PixelFace>> faces;
    // An empty family is stored too. It records that nothing has the character, so fontconfig is
    // not asked again each time.
    std::map<std::pair<std::string, char32_t>, std::string> fallback;  // face lacking a character
    // Goes up in open_on and down in close, once for each surface; pixel_fonts_release does
    // nothing while it is above zero.
    int pictures = 0;                                                  // canvases open
};

// Built on first use and shared by every canvas. No lock guards it, so all drawing and measuring
// must stay on one thread.
FontCache &cache() {
    static FontCache fonts;
    return fonts;
}

// For callers that have no way to report a failure: the message is dropped and they fall back to
// an empty result.
bool drawing_loaded() {
    std::string message;
    return cairo_lib_load(message, DRAWING);
}

// Covers both control ranges and DEL: 0x0A and 0x9F count, 0xA0 does not. The text, character and
// measure calls must agree on this test, or text would be measured differently from how it is
// drawn.
bool control_code(char32_t code) {
    return code < ' ' || code == 0x7F || (code >= 0x80 && code < 0xA0);
}

// Encodes through append_cell with a cell that has no marks.
std::string utf8_of(char32_t code) {
    std::string out;
    CellCharacter cell{code, {}};
    append_cell(out, cell);
    return out;
}

// Cairo resolves a family name to a real font only through a drawing context, so a throwaway 1 by
// 1 surface carries one just long enough to get the scaled font. The caller owns the returned
// reference; null means cairo could not make the font.
cairo_scaled_font_t *make_scaled_font(const PixelFaceKey &key) {
    cairo_surface_t *probe = cairo_fn.image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t *cr = cairo_fn.create(probe);
    cairo_fn.select_font_face(cr, key.face.c_str(),
                              key.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                              key.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_fn.set_font_size(cr, key.em);
    // The same look on every machine: grey anti-aliasing, slight hinting, whole-pixel advances.
    cairo_font_options_t *options = cairo_fn.font_options_create();
    // The options have to be in the context before get_scaled_font, since the scaled font is made
    // with whatever is set at that moment.
    cairo_fn.font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_fn.font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_fn.font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_fn.set_font_options(cr, options);
    cairo_fn.font_options_destroy(options);
    // The context owns the font it hands out. Taking a reference first keeps the font alive when
    // the context is destroyed on the next line.
    cairo_scaled_font_t *font = cairo_fn.scaled_font_reference(cairo_fn.get_scaled_font(cr));
    cairo_fn.destroy(cr);
    cairo_fn.surface_destroy(probe);
    if (cairo_fn.scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
        cairo_fn.scaled_font_destroy(font);
        return nullptr;
    }
    return font;
}

// The glyph of code in font; *missing when the face has none for it.
PixelGlyph render_glyph(cairo_scaled_font_t *font, char32_t code, bool *missing) {
    // Failure is the starting assumption: an early return leaves *missing true and the glyph empty
    // with no advance. Index 0 is the font's own sign for a character it lacks. That sign is still
    // rendered below, so there is something to show when no other family helps.
    PixelGlyph glyph;
    *missing = true;
    std::string text = utf8_of(code);
    cairo_glyph_t *glyphs = nullptr;
    int count = 0;
    if (cairo_fn.scaled_font_text_to_glyphs(font, 0, 0, text.data(), static_cast<int>(text.size()),
                                            &glyphs, &count, nullptr, nullptr,
                                            nullptr) != CAIRO_STATUS_SUCCESS) {
        return glyph;
    }
    if (count < 1) {
        cairo_fn.glyph_free(glyphs);
        return glyph;
    }
    *missing = glyphs[0].index == 0;
    cairo_text_extents_t extents{};
    cairo_fn.scaled_font_glyph_extents(font, glyphs, count, &extents);
    // Rounded to whole pixels here, so that sums of advances in measure and pen positions in text
    // cannot drift apart.
    glyph.advance = static_cast<int>(std::lround(extents.x_advance));
    if (extents.width > 0 && extents.height > 0) {
        // The box is rounded outwards with one spare pixel on each side, so that anti-aliased
        // edges are not cut off. With x_bearing 0.4 and width 5.3, left is 0 - 1 = -1, the right
        // edge is 6 + 1 = 7 and the mask is 8 wide.
        glyph.left = static_cast<int>(std::floor(extents.x_bearing)) - 1;
        glyph.top = static_cast<int>(std::floor(extents.y_bearing)) - 1;
        glyph.width = std::min(static_cast<int>(std::ceil(extents.x_bearing + extents.width)) + 1 -
                                   glyph.left,
                               4 * LARGEST_EM);
        glyph.height = std::min(static_cast<int>(std::ceil(extents.y_bearing + extents.height)) +
                                    1 - glyph.top,
                                4 * LARGEST_EM);
        // An A8 surface stores only alpha, so opaque ink drawn on it leaves exactly the coverage
        // values the mask needs.
        cairo_surface_t *surface =
            cairo_fn.image_surface_create(CAIRO_FORMAT_A8, glyph.width, glyph.height);
        cairo_t *cr = cairo_fn.create(surface);
        cairo_fn.set_scaled_font(cr, font);
        cairo_fn.set_source_rgba(cr, 0, 0, 0, 1);
        for (int i = 0; i < count; i++) {
            // Moves the origin so that the box's top left corner falls on pixel (0, 0) of the
            // small surface; left and top undo this when the mask is drawn.
            glyphs[i].x -= glyph.left;
            glyphs[i].y -= glyph.top;
        }
        cairo_fn.show_glyphs(cr, glyphs, count);
        cairo_fn.destroy(cr);
        cairo_fn.surface_flush(surface);
        const unsigned char *data = cairo_fn.image_surface_get_data(surface);
        // Cairo may pad its rows, so they are copied one at a time into a mask whose rows lie
        // close together.
        int stride = cairo_fn.image_surface_get_stride(surface);
        if (data != nullptr) {
            glyph.mask.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
            for (int y = 0; y < glyph.height; y++) {
                std::copy_n(data + static_cast<std::ptrdiff_t>(y) * stride, glyph.width,
                            glyph.mask.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
            }
        } else {
            // Without pixels the size goes back to zero, which keeps the rule that the mask has
            // width * height values. The advance stays, so the text after it does not move.
            glyph.width = 0;
            glyph.height = 0;
        }
        cairo_fn.surface_destroy(surface);
    }
    cairo_fn.glyph_free(glyphs);
    return glyph;
}

// Declared early because measure_face needs glyph_of, while glyph_of reaches face_of, and so
// measure_face, through the fallback.
const PixelGlyph &glyph_of(PixelFace &face, char32_t code);

// Asks only for ASCII glyphs, which never take the fallback path, so measuring a new face cannot
// call face_of again. Every size is at least 1, so callers may divide by it. A face counts as
// fixed-pitch when "i" advances as far as "W".
PixelFontMetrics measure_face(PixelFace &face) {
    PixelFontMetrics m;
    cairo_font_extents_t extents{};
    cairo_fn.scaled_font_extents(face.font, &extents);
    m.ascent = std::max(1, static_cast<int>(std::lround(extents.ascent)));
    // The 0.01 keeps a tiny rounding excess from adding a row: 15.004 gives 15, while 15.2 gives
    // 16.
    m.height = std::max(m.ascent, static_cast<int>(std::ceil(extents.height - 0.01)));
    m.cell_width = std::max(1, glyph_of(face, 'W').advance);
    m.average_width = std::max(1, glyph_of(face, 'x').advance);
    m.fixed_pitch = glyph_of(face, 'i').advance == m.cell_width;
    // The face's own figure: drawing every glyph to find it would slow each new face down.
    m.max_width = std::max(m.cell_width, static_cast<int>(std::lround(extents.max_x_advance)));
    return m;
}

// Finds or makes the face. The map holds it by unique_ptr, so the pointer stays good while other
// faces are added, until pixel_fonts_release. A failure is not stored, so the next call tries
// again.
PixelFace *face_of(const PixelFaceKey &key) {
    FontCache &fonts = cache();
    auto found = fonts.faces.find(key);
    if (found != fonts.faces.end()) {
        return found->second.get();
    }
    cairo_scaled_font_t *font = make_scaled_font(key);
    if (font == nullptr) {
        return nullptr;
    }
    auto face = std::make_unique<PixelFace>();
    face->font = font;
    face->key = key;
    face->metrics = measure_face(*face);
    PixelFace *made = face.get();
    fonts.faces.emplace(key, std::move(face));
    return made;
}

// The family that fontconfig offers for code near face (empty: none has it).
std::string family_having(const std::string &face, char32_t code) {
    FontCache &fonts = cache();
    auto key = std::make_pair(face, code);
    auto found = fonts.fallback.find(key);
    if (found != fonts.fallback.end()) {
        return found->second;
    }
    std::string family;
    FcPattern *pattern = cairo_fn.pattern_create();
    FcCharSet *wanted = cairo_fn.char_set_create();
    cairo_fn.char_set_add_char(wanted, code);
    cairo_fn.pattern_add_char_set(pattern, FC_CHARSET, wanted);
    cairo_fn.pattern_add_string(pattern, FC_FAMILY,
                                reinterpret_cast<const FcChar8 *>(face.c_str()));
    // The pattern keeps its own hold on the character set, so this one can go at once.
    cairo_fn.char_set_destroy(wanted);
    // Substitution applies the user's configuration and fills in defaults. Fontconfig expects both
    // steps before a match.
    cairo_fn.config_substitute(nullptr, pattern, FcMatchPattern);
    cairo_fn.default_substitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = cairo_fn.font_match(nullptr, pattern, &result);
    cairo_fn.pattern_destroy(pattern);
    if (match != nullptr) {
        FcCharSet *chars = nullptr;
        FcChar8 *name = nullptr;
        // A match is only the nearest font, and may lack the character all the same, so its
        // character set is checked before its name is taken.
        if (cairo_fn.pattern_get_char_set(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
            cairo_fn.char_set_has_char(chars, code) &&
            cairo_fn.pattern_get_string(match, FC_FAMILY, 0, &name) == FcResultMatch) {
            // The name belongs to match, so it has to be copied before match is destroyed.
            family = reinterpret_cast<const char *>(name);
        }
        cairo_fn.pattern_destroy(match);
    }
    // Bounds the memory by starting over. The answer is already in family, so clearing cannot lose
    // it.
    if (fonts.fallback.size() > GLYPHS_KEPT) {
        fonts.fallback.clear();
    }
    fonts.fallback[key] = family;
    return family;
}

// Tries the face itself, then one other family. ASCII never looks further, which measure_face
// relies on. Wherever the search ends without a face, the first glyph is returned, even if it is
// only the face's sign for a missing character.
PixelGlyph glyph_with_fallback(PixelFace &face, char32_t code) {
    bool missing = false;
    PixelGlyph glyph = render_glyph(face.font, code, &missing);
    if (!missing || code < 0x80) {
        return glyph;
    }
    std::string family = family_having(face.key.face, code);
    if (family.empty() || family == face.key.face) {
        return glyph;
    }
    PixelFaceKey other = face.key;
    other.face = family;
    PixelFace *fallback = face_of(other);
    if (fallback == nullptr) {
        return glyph;
    }
    // Renders directly rather than through glyph_of of the other face: the search stops after one
    // step, and the mask is cached only in the face first asked.
    return render_glyph(fallback->font, code, &missing);
}

// ASCII sits in an array for a plain index; other characters go to the map. A returned reference
// to a character outside ASCII lasts only until the map is next cleared, so callers must not use
// it after asking for another glyph.
const PixelGlyph &glyph_of(PixelFace &face, char32_t code) {
    if (code < 128) {
        if (!face.ascii_ready[code]) {
            bool missing = false;
            face.ascii[code] = render_glyph(face.font, code, &missing);
            face.ascii_ready[code] = true;
        }
        return face.ascii[code];
    }
    auto found = face.others.find(code);
    if (found != face.others.end()) {
        return found->second;
    }
    if (face.others.size() >= GLYPHS_KEPT) {
        face.others.clear();
    }
    return face.others.emplace(code, glyph_with_fallback(face, code)).first->second;
}

// Red 0x12, green 0x34 and blue 0x56 give 0x00123456, the layout of cairo's RGB24. The top byte
// stays 0, so xor_fill leaves that byte alone.
std::uint32_t packed(BackendColour c) {
    return (static_cast<std::uint32_t>(c.red) << 16) | (static_cast<std::uint32_t>(c.green) << 8) |
           c.blue;
}

// Mixes the three channels separately, with 127 added to round to nearest. White over black at
// coverage 128 gives (0 * 127 + 255 * 128 + 127) / 255 = 128 in each channel.
std::uint32_t blend(std::uint32_t under, std::uint32_t over, unsigned coverage) {
    unsigned rest = 255 - coverage;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned a = (under >> shift) & 0xFF;
        unsigned b = (over >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>((a * rest + b * coverage + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

// Points and scale have floors, so zero or negative settings still give a usable size. 10 points
// at scale 1 are 13.33, so 13 pixels; at scale 2 they are 26.67, so 27.
int CellFont::pixel_size() const {
    double size = std::max(points, 1.0) * PIXELS_PER_POINT * std::max(scale, 0.5);
    return std::clamp(static_cast<int>(std::lround(size)), 1, LARGEST_EM);
}

std::vector<std::string> font_faces_known(bool fixed_pitch) {
    if (!drawing_loaded()) {
        return {};
    }
    FcPattern *pattern = cairo_fn.pattern_create();
    if (fixed_pitch) {
        cairo_fn.pattern_add_integer(pattern, FC_SPACING, FC_MONO);
    }
    // The variable argument list ends at a null pointer. The cast makes sure a real pointer is
    // passed there.
    FcObjectSet *objects = cairo_fn.object_set_build(FC_FAMILY, static_cast<char *>(nullptr));
    FcFontSet *set = cairo_fn.font_list(nullptr, pattern, objects);
    std::vector<std::string> faces;
    for (int i = 0; set != nullptr && i < set->nfont; i++) {
        FcChar8 *family = nullptr;
        if (cairo_fn.pattern_get_string(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
            family != nullptr) {
            // Copied because the strings belong to set, which is destroyed below.
            faces.emplace_back(reinterpret_cast<const char *>(family));
        }
    }
    if (set != nullptr) {
        cairo_fn.font_set_destroy(set);
    }
    cairo_fn.object_set_destroy(objects);
    cairo_fn.pattern_destroy(pattern);
    // A family is listed once for each of its variants. Sorting comes first, because unique drops
    // only equal neighbours.
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

std::vector<int> font_sizes_known(const std::string &) {
    // Outline faces draw at any size: the sizes a font chooser has always offered.
    return {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}

// The order matters: the font references go first, then the maps, then cairo's static data, which
// may be reset only when no cairo object is left, and fontconfig last. Pointers from face_of are
// dead afterwards.
void pixel_fonts_release() {
    FontCache &fonts = cache();
    if (fonts.pictures > 0 || !drawing_loaded()) {
        return;
    }
    for (auto &[key, face] : fonts.faces) {
        cairo_fn.scaled_font_destroy(face->font);
    }
    fonts.faces.clear();
    fonts.fallback.clear();
    cairo_fn.debug_reset_static_data();
    cairo_fn.font_config_fini();
}

PixelCanvas::~PixelCanvas() {
    close();
}

// May be called on a closed canvas: only a real surface is destroyed and counted down. Pixels
// handed to open_on are not freed, as cairo does not own them.
void PixelCanvas::close() {
    if (surface_ != nullptr) {
        cairo_fn.surface_destroy(surface_);
        cache().pictures--;
    }
    surface_ = nullptr;
    data_ = nullptr;
    width_ = 0;
    height_ = 0;
}

bool PixelCanvas::open(int width, int height, std::string &message) {
    return open_on(nullptr, width, height, 0, message);
}

// A failed library load leaves the old picture in place, but once close has run a failure leaves
// the canvas closed. Sizes are clamped rather than refused: a width of 0 opens 1 pixel wide.
bool PixelCanvas::open_on(std::uint32_t *pixels, int width, int height, int stride,
                          std::string &message) {
    if (!cairo_lib_load(message, DRAWING)) {
        return false;
    }
    close();
    int w = std::clamp(width, 1, LARGEST_SIDE);
    int h = std::clamp(height, 1, LARGEST_SIDE);
    bool own = pixels == nullptr;
    cairo_surface_t *surface =
        own ? cairo_fn.image_surface_create(CAIRO_FORMAT_RGB24, w, h)
            : cairo_fn.image_surface_create_for_data(reinterpret_cast<unsigned char *>(pixels),
                                                     CAIRO_FORMAT_RGB24, w, h, stride);
    // Cairo reports a failed creation through the surface's status, not by a null pointer, so the
    // failed surface is destroyed like any other.
    unsigned char *data = cairo_fn.surface_status(surface) == CAIRO_STATUS_SUCCESS
                              ? cairo_fn.image_surface_get_data(surface)
                              : nullptr;
    if (data == nullptr) {
        cairo_fn.surface_destroy(surface);
        message = "The desktop's picture of " + std::to_string(w) + " by " + std::to_string(h) +
                  " pixels could not be made";
        return false;
    }
    surface_ = surface;
    cache().pictures++;
    data_ = reinterpret_cast<std::uint32_t *>(data);
    // Rows may be padded, so the step from row to row is the stride and not the width; 4 bytes
    // make one pixel.
    stride_pixels_ = cairo_fn.image_surface_get_stride(surface) / 4;
    width_ = w;
    height_ = h;
    // Borrowed pixels keep what they show; only a picture of the canvas's own is blackened.
    if (own) {
        std::fill_n(data_, static_cast<std::ptrdiff_t>(stride_pixels_) * h, 0u);
    }
    return true;
}

namespace {

// The face a BackendFont stands for on a canvas with cell font cell; null when none can be had.
PixelFace *face_for(const BackendFont &font, const CellFont &cell) {
    if (!drawing_loaded()) {
        return nullptr;
    }
    // Weights from 600 up use the bold face and the others the normal one.
    bool bold = font.weight >= 600;
    static const std::string sans = "sans";
    const std::string &chosen = !font.face.empty() ? font.face
                                : font.fixed_pitch ? cell.face
                                                   : sans;
    // Height 0 means the cell font's size, and the sign of another height is ignored: -16 and 16
    // both give 16 pixels.
    int em = font.height == 0 ? cell.pixel_size() : std::min(std::abs(font.height), LARGEST_EM);
    return face_of({chosen, em, bold, font.italic});
}

}  // namespace

PixelFontMetrics PixelCanvas::font_metrics(const BackendFont &font) const {
    PixelFace *face = face_for(font, cell_font_);
    return face != nullptr ? face->metrics : PixelFontMetrics{};
}

// The overlap of rect, clip and picture, with right and bottom exclusive. Without an overlap the
// edges may cross, so callers test empty() before they loop; row and the loops do no bounds checks
// of their own.
BackendRect PixelCanvas::visible(const BackendRect &rect, const BackendRect &clip) const {
    return {std::max({rect.left, clip.left, 0}), std::max({rect.top, clip.top, 0}),
            std::min({rect.right, clip.right, width_}),
            std::min({rect.bottom, clip.bottom, height_})};
}

std::uint32_t *PixelCanvas::row(int y) const {
    return data_ + static_cast<std::ptrdiff_t>(y) * stride_pixels_;
}

void PixelCanvas::fill(const BackendRect &rect, BackendColour colour, const BackendRect &clip) {
    BackendRect r = visible(rect, clip);
    if (data_ == nullptr || r.empty()) {
        return;
    }
    std::uint32_t value = packed(colour);
    for (int y = r.top; y < r.bottom; y++) {
        std::fill(row(y) + r.left, row(y) + r.right, value);
    }
}

// Pixels are changed in place, so repeating the call with the same rectangle, colour and clip
// brings them back.
void PixelCanvas::xor_fill(const BackendRect &rect, BackendColour colour, const BackendRect &clip) {
    BackendRect r = visible(rect, clip);
    if (data_ == nullptr || r.empty()) {
        return;
    }
    std::uint32_t value = packed(colour);
    for (int y = r.top; y < r.bottom; y++) {
        std::uint32_t *p = row(y);
        for (int x = r.left; x < r.right; x++) {
            p[x] ^= value;
        }
    }
}

void PixelCanvas::line(int x0, int y0, int x1, int y1, BackendColour colour,
                       const BackendRect &clip) {
    BackendRect r = visible({0, 0, width_, height_}, clip);
    if (data_ == nullptr || r.empty()) {
        return;
    }
    if (x0 == x1 || y0 == y1) {
        // Fill leaves out its right and bottom edges, hence the + 1: from (2, 5) to (8, 5) becomes
        // the box 2, 5, 9, 6, which is 7 pixels.
        fill({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1},
             colour, r);
        return;
    }
    std::uint32_t value = packed(colour);
    // Bresenham's method, with dy kept negative so that one error term serves every slope. From
    // (0, 0) to (4, 2), dx is 4, dy is -2 and the error starts at 2; the pixels are (0,0), (1,1),
    // (2,1), (3,2) and (4,2). The long long values keep the difference of two far-apart ints from
    // overflowing.
    long long dx = std::llabs(static_cast<long long>(x1) - x0);
    long long dy = -std::llabs(static_cast<long long>(y1) - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    long long error = dx + dy;
    for (long long steps = 0; steps <= std::max(dx, -dy); steps++) {
        // Clipped pixel by pixel: the walk also runs through the part outside r, so cutting a line
        // never changes which pixels inside it are set.
        if (x0 >= r.left && x0 < r.right && y0 >= r.top && y0 < r.bottom) {
            row(y0)[x0] = value;
        }
        long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

namespace {

// Blends a glyph's mask in colour with its pen at (x, baseline), inside r.
void blend_glyph(const PixelGlyph &glyph, int x, int baseline, std::uint32_t colour,
                 const BackendRect &r, std::uint32_t *data, int stride_pixels) {
    int left = x + glyph.left;
    int top = baseline + glyph.top;
    int x0 = std::max(left, r.left);
    int x1 = std::min(left + glyph.width, r.right);
    int y0 = std::max(top, r.top);
    int y1 = std::min(top + glyph.height, r.bottom);
    for (int y = y0; y < y1; y++) {
        // Shifted back by left so that mask and picture share the index px: with left 10, px 12
        // reads column 2 of the mask row.
        const std::uint8_t *coverage =
            glyph.mask.data() + static_cast<std::ptrdiff_t>(y - top) * glyph.width - left;
        std::uint32_t *p = data + static_cast<std::ptrdiff_t>(y) * stride_pixels;
        for (int px = x0; px < x1; px++) {
            unsigned a = coverage[px];
            // The two ends of the range skip the arithmetic: blend would give colour itself at 255
            // and leave the pixel unchanged at 0.
            if (a == 255) {
                p[px] = colour;
            } else if (a != 0) {
                p[px] = blend(p[px], colour, a);
            }
        }
    }
}

// The room a character takes in a line: in a fixed-pitch face its cells (two for a wide one,
// whatever the glyph found for it measures, so the text after it keeps to the grid); else its
// glyph's advance.
int room_of(const PixelFace &face, const PixelGlyph &glyph, int cells) {
    return face.metrics.fixed_pitch ? cells * face.metrics.cell_width : glyph.advance;
}

}  // namespace

// Measures first, since the box is needed for the background and the clip. The full width is
// returned even when all of it is clipped away; 0 comes back when there is no picture or no face.
int PixelCanvas::text(int x, int y, std::string_view bytes, const BackendFont &font,
                      BackendColour foreground, BackendColour background, bool opaque,
                      const BackendRect &clip) {
    PixelFace *face = face_for(font, cell_font_);
    if (data_ == nullptr || face == nullptr) {
        return 0;
    }
    int width = 0;
    int height = 0;
    measure(bytes, font, &width, &height);
    BackendRect r = visible({x, y, x + width, y + height}, clip);
    if (r.empty()) {
        return width;
    }
    if (opaque) {
        fill(r, background, r);
    }
    std::uint32_t colour = packed(foreground);
    int baseline = y + face->metrics.ascent;
    int pen = x;
    for_each_cell(bytes, [&](const CellCharacter &character, int cells) {
        // Past the right edge nothing more can show, but a glyph may reach left of its pen, so the
        // cut comes LARGEST_EM later. Skipping does not change the result, as width is already
        // known.
        if (control_code(character.code) || pen >= r.right + LARGEST_EM) {
            return;
        }
        const PixelGlyph &glyph = glyph_of(*face, character.code);
        int room = room_of(*face, glyph, cells);
        // Centres the glyph in its room: a wide character with two 8-pixel cells and an advance of
        // 13 starts (16 - 13) / 2 = 1 pixel in. In a proportional face the room is the advance, so
        // nothing shifts.
        int at = pen + (room - glyph.advance) / 2;
        blend_glyph(glyph, at, baseline, colour, r, data_, stride_pixels_);
        // Drawing marks may clear the face's glyph map, so the advance is passed by value and
        // glyph is not used afterwards.
        draw_marks(*face, character, at, glyph.advance, baseline, colour, r);
        pen += room;
    });
    return width;
}

// Paints only the ink; the background is left to the caller.
void PixelCanvas::character(int x, int y, int width, int height, const CellCharacter &character,
                            const BackendFont &font, BackendColour foreground,
                            const BackendRect &clip) {
    PixelFace *face = face_for(font, cell_font_);
    BackendRect r = visible({x, y, x + width, y + height}, clip);
    if (data_ == nullptr || face == nullptr || r.empty() || control_code(character.code)) {
        return;
    }
    const PixelGlyph &glyph = glyph_of(*face, character.code);
    int pen = x + (width - glyph.advance) / 2;
    // Centres the line in the box, then goes down to the baseline: height 20 with a line of 16 and
    // an ascent of 13 gives y + 2 + 13.
    int baseline = y + (height - face->metrics.height) / 2 + face->metrics.ascent;
    std::uint32_t colour = packed(foreground);
    blend_glyph(glyph, pen, baseline, colour, r, data_, stride_pixels_);
    draw_marks(*face, character, pen, glyph.advance, baseline, colour, r);
}

// Combining marks go over the character they join, centred on its advance, since the faces
// place them by rules of their own that plain glyph drawing does not apply.
void PixelCanvas::draw_marks(PixelFace &face, const CellCharacter &character, int pen, int advance,
                             int baseline, std::uint32_t colour, const BackendRect &r) {
    for (char32_t mark : character.marks) {
        // A zero entry stands for no mark.
        if (mark == 0) {
            continue;
        }
        const PixelGlyph &glyph = glyph_of(face, mark);
        int centre = pen + advance / 2;
        // Blend_glyph adds glyph.left again, so it is taken off here. With pen 20, advance 8, left
        // -7 and width 6 the mask runs from 21 to 27, centred on 24. The height comes from the
        // mark's own top.
        blend_glyph(glyph, centre - glyph.left - glyph.width / 2, baseline, colour, r, data_,
                    stride_pixels_);
    }
}

void PixelCanvas::measure(std::string_view bytes, const BackendFont &font, int *width,
                          int *height) const {
    PixelFace *face = face_for(font, cell_font_);
    *width = 0;
    *height = face != nullptr ? face->metrics.height : 1;
    if (face == nullptr) {
        return;
    }
    int total = 0;
    // Must apply the same skipping and the same room_of as text. Marks add nothing to the width.
    for_each_cell(bytes, [&](const CellCharacter &character, int cells) {
        if (!control_code(character.code)) {
            total += room_of(*face, glyph_of(*face, character.code), cells);
        }
    });
    *width = total;
}

const std::uint32_t *PixelCanvas::pixels() const {
    return data_;
}

int PixelCanvas::stride() const {
    return stride_pixels_ * 4;
}

std::uint32_t PixelCanvas::pixel(int x, int y) const {
    if (data_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    // The top byte of an RGB24 pixel is unused and may hold anything in borrowed memory, so it is
    // masked off.
    return row(y)[x] & 0x00FFFFFFu;
}

bool PixelCanvas::write_png(const std::string &path) const {
    if (surface_ == nullptr) {
        return false;
    }
    // The drawing calls write to memory behind cairo's back; marking the surface dirty makes cairo
    // read the pixels afresh.
    cairo_fn.surface_mark_dirty(surface_);
    return cairo_fn.surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace quill
