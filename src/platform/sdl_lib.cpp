/*
 * Binds SDL2's functions at run time through one table built from the header's list, then has
 * cairo loaded too.
 */
#include "platform/sdl_lib.h"

#include <iterator>

#include "platform/cairo_lib.h"
#include "platform/dynlib.h"

namespace quill {

SdlFunctions sdl_fn;

namespace {

const char *const sdl_files[] = {"libSDL2-2.0.so.0", "libSDL2.so", nullptr};

// Each entry pairs a function's name with its field in sdl_fn, so one added to QUILL_SDL_FUNCTIONS
// needs no edit here.
const DynSymbol sdl_symbols[] = {
#define QUILL_SDL_SYMBOL(field, function) {#function, dynlib_slot(sdl_fn.field)},
    QUILL_SDL_FUNCTIONS(QUILL_SDL_SYMBOL)
#undef QUILL_SDL_SYMBOL
};

DynLibrary sdl_library{"The desktop window",   sdl_files, sdl_symbols,
                       std::size(sdl_symbols), nullptr,   {}};

}  // namespace

bool sdl_lib_load(std::string &message) {
    if (!dynlib_load(sdl_library)) {
        message = sdl_library.error;
        return false;
    }
    // Reached only with SDL2 loaded, so message names SDL2 first when both are missing.
    return cairo_lib_load(message, "The desktop window");
}

}  // namespace quill
