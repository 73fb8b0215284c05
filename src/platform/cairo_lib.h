// The functions of cairo (and of fontconfig, under cairo's font faces) that Quill draws with,
// loaded the first time something draws (a printed page, the desktop window's picture): a
// session that does neither loads neither library. Call cairo_lib_load() before using a
// pointer; every pointer is null until it succeeded. Knows nothing of the editor.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <string>

namespace quill {

// One list for the table's fields and the names resolved: (field, function in the library).
#define QUILL_CAIRO_FUNCTIONS(X)                                                                   \
    X(pdf_surface_create_for_stream, cairo_pdf_surface_create_for_stream)                          \
    X(pdf_surface_set_metadata, cairo_pdf_surface_set_metadata)                                    \
    X(create, cairo_create)                                                                        \
    X(status, cairo_status)                                                                        \
    X(destroy, cairo_destroy)                                                                      \
    X(surface_finish, cairo_surface_finish)                                                        \
    X(surface_destroy, cairo_surface_destroy)                                                      \
    X(scale, cairo_scale)                                                                          \
    X(translate, cairo_translate)                                                                  \
    X(select_font_face, cairo_select_font_face)                                                    \
    X(set_font_size, cairo_set_font_size)                                                          \
    X(set_source_rgb, cairo_set_source_rgb)                                                        \
    X(move_to, cairo_move_to)                                                                      \
    X(show_text, cairo_show_text)                                                                  \
    X(show_page, cairo_show_page)                                                                  \
    X(debug_reset_static_data, cairo_debug_reset_static_data)                                      \
    X(image_surface_create, cairo_image_surface_create)                                            \
    X(image_surface_create_from_png, cairo_image_surface_create_from_png)                          \
    X(image_surface_create_for_data, cairo_image_surface_create_for_data)                          \
    X(image_surface_get_data, cairo_image_surface_get_data)                                        \
    X(image_surface_get_stride, cairo_image_surface_get_stride)                                    \
    X(image_surface_get_width, cairo_image_surface_get_width)                                      \
    X(image_surface_get_height, cairo_image_surface_get_height)                                    \
    X(image_surface_get_format, cairo_image_surface_get_format)                                    \
    X(surface_status, cairo_surface_status)                                                        \
    X(surface_flush, cairo_surface_flush)                                                          \
    X(surface_mark_dirty, cairo_surface_mark_dirty)                                                \
    X(surface_write_to_png, cairo_surface_write_to_png)                                            \
    X(set_source_rgba, cairo_set_source_rgba)                                                      \
    X(set_font_options, cairo_set_font_options)                                                    \
    X(get_scaled_font, cairo_get_scaled_font)                                                      \
    X(set_scaled_font, cairo_set_scaled_font)                                                      \
    X(show_glyphs, cairo_show_glyphs)                                                              \
    X(font_options_create, cairo_font_options_create)                                              \
    X(font_options_destroy, cairo_font_options_destroy)                                            \
    X(font_options_set_antialias, cairo_font_options_set_antialias)                                \
    X(font_options_set_hint_style, cairo_font_options_set_hint_style)                              \
    X(font_options_set_hint_metrics, cairo_font_options_set_hint_metrics)                          \
    X(scaled_font_reference, cairo_scaled_font_reference)                                          \
    X(scaled_font_destroy, cairo_scaled_font_destroy)                                              \
    X(scaled_font_status, cairo_scaled_font_status)                                                \
    X(scaled_font_extents, cairo_scaled_font_extents)                                              \
    X(scaled_font_text_to_glyphs, cairo_scaled_font_text_to_glyphs)                                \
    X(scaled_font_glyph_extents, cairo_scaled_font_glyph_extents)                                  \
    X(glyph_free, cairo_glyph_free)

// The fontconfig functions that find a font for a character the chosen face lacks and list the
// faces there are.
#define QUILL_FONT_CONFIG_FUNCTIONS(X)                                                             \
    X(pattern_create, FcPatternCreate)                                                             \
    X(pattern_destroy, FcPatternDestroy)                                                           \
    X(pattern_add_string, FcPatternAddString)                                                      \
    X(pattern_add_char_set, FcPatternAddCharSet)                                                   \
    X(pattern_get_string, FcPatternGetString)                                                      \
    X(pattern_get_char_set, FcPatternGetCharSet)                                                   \
    X(config_substitute, FcConfigSubstitute)                                                       \
    X(default_substitute, FcDefaultSubstitute)                                                     \
    X(font_match, FcFontMatch)                                                                     \
    X(char_set_create, FcCharSetCreate)                                                            \
    X(char_set_destroy, FcCharSetDestroy)                                                          \
    X(char_set_add_char, FcCharSetAddChar)                                                         \
    X(char_set_has_char, FcCharSetHasChar)                                                         \
    X(pattern_add_integer, FcPatternAddInteger)                                                    \
    X(pattern_get_integer, FcPatternGetInteger)                                                    \
    X(object_set_build, FcObjectSetBuild)                                                          \
    X(object_set_destroy, FcObjectSetDestroy)                                                      \
    X(font_list, FcFontList)                                                                       \
    X(font_set_destroy, FcFontSetDestroy)

// The table that callers draw through, as in cairo_fn.create(surface) for cairo_create(surface).
// Its fields come from the same two lists that cairo_lib.cpp turns into names to look up, so one
// new entry in a list adds both the field and its lookup, and the two cannot drift apart. Both
// lists land in this one struct, so a field name may be used only once across them: cairo's
// surface_status and status have to stay distinct, and a fontconfig entry must not take a name
// that cairo's list already has.
struct CairoFunctions {
// The type is taken from the library's own header, so a call through the pointer is checked like a
// direct call. X(create, cairo_create) becomes a field named create of type
// decltype(&::cairo_create), set to null. The operand of decltype is never evaluated, so naming
// the function here does not make the program need the library at link time. A variadic function
// such as FcObjectSetBuild keeps its open argument list, and its callers must still end that list
// with a null pointer.
#define QUILL_CAIRO_FIELD(field, function) decltype(&::function) field = nullptr;
    // Removing an entry from a list removes its field, so leftover uses fail to compile instead of
    // calling a null pointer. The field for FcFini below is written by hand and has a hand-written
    // partner at the end of font_config_symbols; a change to one needs the same change to the
    // other, since no list ties them together.
    QUILL_CAIRO_FUNCTIONS(QUILL_CAIRO_FIELD)
    QUILL_FONT_CONFIG_FUNCTIONS(QUILL_CAIRO_FIELD)
#undef QUILL_CAIRO_FIELD
    void (*font_config_fini)() = nullptr;  // FcFini: drops fontconfig's caches
};

// One object for the whole program, defined in cairo_lib.cpp. The lookup tables there refer to the
// fields of this very object, so a copy of the table made before the load keeps its null pointers.
// The null values are constants, in place before any start-up code runs, so an early reader finds
// null and not garbage.
extern CairoFunctions cairo_fn;  // the loaded functions; all null until cairo_lib_load() succeeds

// Loads cairo and fontconfig once; true when every function is there. On false, message says
// what is missing for feature (e.g. "Printing needs the library libcairo.so.2, which is not
// installed").
bool cairo_lib_load(std::string &message, const char *feature = "Printing");

}  // namespace quill
