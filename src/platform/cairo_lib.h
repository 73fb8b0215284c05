// The functions of cairo (and of fontconfig, under cairo's font faces) that Quill draws with,
// loaded the first time something draws: a session that never prints loads neither library.
// Call cairo_lib_load() before using a pointer; every pointer is null until it succeeded.
// Knows nothing of the editor.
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
    X(debug_reset_static_data, cairo_debug_reset_static_data)

// The fontconfig functions that find a font for a character the chosen face lacks.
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
    X(char_set_has_char, FcCharSetHasChar)

struct CairoFunctions {
#define QUILL_CAIRO_FIELD(field, function) decltype(&::function) field = nullptr;
    QUILL_CAIRO_FUNCTIONS(QUILL_CAIRO_FIELD)
    QUILL_FONT_CONFIG_FUNCTIONS(QUILL_CAIRO_FIELD)
#undef QUILL_CAIRO_FIELD
    void (*font_config_fini)() = nullptr;  // FcFini: drops fontconfig's caches
};

extern CairoFunctions cairo_fn;  // the loaded functions; all null until cairo_lib_load() succeeds

// Loads cairo and fontconfig once; true when every function is there. On false, message says
// what is missing (e.g. "Printing needs the library libcairo.so.2, which is not installed").
bool cairo_lib_load(std::string &message);

}  // namespace quill
