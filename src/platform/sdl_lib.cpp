#include "platform/sdl_lib.h"

#include <iterator>

#include "platform/dynlib.h"

namespace quill {

SdlFunctions sdl_fn;
CairoDrawFunctions draw_fn;
FontListFunctions font_list_fn;

namespace {

template <typename Function>
void **slot_of(Function &pointer) {
    return reinterpret_cast<void **>(&pointer);
}

const char *const sdl_files[] = {"libSDL2-2.0.so.0", "libSDL2.so", nullptr};
const char *const cairo_files[] = {"libcairo.so.2", "libcairo.so", nullptr};

const char *const font_config_files[] = {"libfontconfig.so.1", "libfontconfig.so", nullptr};
const DynSymbol font_list_symbols[] = {
#define QUILL_FONT_LIST_SYMBOL(field, function) {#function, slot_of(font_list_fn.field)},
    QUILL_FONT_LIST_FUNCTIONS(QUILL_FONT_LIST_SYMBOL)
#undef QUILL_FONT_LIST_SYMBOL
};

const DynSymbol sdl_symbols[] = {
#define QUILL_SDL_SYMBOL(field, function) {#function, slot_of(sdl_fn.field)},
    QUILL_SDL_FUNCTIONS(QUILL_SDL_SYMBOL)
#undef QUILL_SDL_SYMBOL
};
const DynSymbol cairo_symbols[] = {
#define QUILL_CAIRO_DRAW_SYMBOL(field, function) {#function, slot_of(draw_fn.field)},
    QUILL_CAIRO_DRAW_FUNCTIONS(QUILL_CAIRO_DRAW_SYMBOL)
#undef QUILL_CAIRO_DRAW_SYMBOL
};

DynLibrary sdl_library{"The desktop window",   sdl_files, sdl_symbols,
                       std::size(sdl_symbols), nullptr,   {}};
DynLibrary cairo_library{"The desktop window",     cairo_files, cairo_symbols,
                         std::size(cairo_symbols), nullptr,     {}};

DynLibrary font_list_library{"The font chooser",           font_config_files, font_list_symbols,
                             std::size(font_list_symbols), nullptr,           {}};

}  // namespace

bool font_list_lib_load(std::string &message) {
    if (!dynlib_load(font_list_library)) {
        message = font_list_library.error;
        return false;
    }
    return true;
}

bool draw_lib_load(std::string &message) {
    if (!dynlib_load(cairo_library)) {
        message = cairo_library.error;
        return false;
    }
    return true;
}

bool sdl_lib_load(std::string &message) {
    if (!dynlib_load(sdl_library)) {
        message = sdl_library.error;
        return false;
    }
    return draw_lib_load(message);
}

}  // namespace quill
