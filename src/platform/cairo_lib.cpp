/*
 * Fills the table cairo_fn with functions looked up in the cairo and fontconfig libraries at run
 * time. The header's macro lists expand here into pairs of symbol name and table slot, and two
 * DynLibrary records join these to the file names to try. cairo_lib_load takes cairo first, then
 * fontconfig, and stops at the first failure with that library's error as the message.
 */
#include "platform/cairo_lib.h"

#include <iterator>

#include "platform/dynlib.h"

namespace quill {

CairoFunctions cairo_fn;

namespace {

// The name with the version number comes first because the plain one is usually installed only
// with the development package. The null ends the list.
const char *const cairo_files[] = {"libcairo.so.2", "libcairo.so", nullptr};
const char *const font_config_files[] = {"libfontconfig.so.1", "libfontconfig.so", nullptr};

const DynSymbol cairo_symbols[] = {
#define QUILL_CAIRO_SYMBOL(field, function) {#function, dynlib_slot(cairo_fn.field)},
    QUILL_CAIRO_FUNCTIONS(QUILL_CAIRO_SYMBOL)
#undef QUILL_CAIRO_SYMBOL
};
const DynSymbol font_config_symbols[] = {
#define QUILL_CAIRO_SYMBOL(field, function) {#function, dynlib_slot(cairo_fn.field)},
    QUILL_FONT_CONFIG_FUNCTIONS(QUILL_CAIRO_SYMBOL)
#undef QUILL_CAIRO_SYMBOL
        {"FcFini", dynlib_slot(cairo_fn.font_config_fini)}};

DynLibrary cairo_library{"Printing", cairo_files, cairo_symbols, std::size(cairo_symbols),
                         nullptr,    {}};
DynLibrary font_config_library{
    "Printing", font_config_files, font_config_symbols, std::size(font_config_symbols), nullptr,
    {}};

}  // namespace

bool cairo_lib_load(std::string &message, const char *feature) {
    // Set before loading, so that an error can name the feature that asked this time.
    cairo_library.what = feature;
    font_config_library.what = feature;
    if (!dynlib_load(cairo_library)) {
        message = cairo_library.error;
        return false;
    }
    if (!dynlib_load(font_config_library)) {
        message = font_config_library.error;
        return false;
    }
    return true;
}

}  // namespace quill
