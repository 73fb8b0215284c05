// The functions of SDL2 (the desktop window and its events) and of cairo (drawing into the
// window's image) that the desktop window uses, loaded when the window is chosen: the terminal
// and batch paths load neither library. Call sdl_lib_load() before using a pointer; every pointer
// is null until it succeeded. Knows nothing of the editor.
#pragma once

#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <string>

namespace quill {

#define QUILL_SDL_FUNCTIONS(X)                                                                     \
    X(Init, SDL_Init)                                                                              \
    X(Quit, SDL_Quit)                                                                              \
    X(SetHint, SDL_SetHint)                                                                        \
    X(GetError, SDL_GetError)                                                                      \
    X(CreateWindow, SDL_CreateWindow)                                                              \
    X(DestroyWindow, SDL_DestroyWindow)                                                            \
    X(GetWindowSurface, SDL_GetWindowSurface)                                                      \
    X(UpdateWindowSurface, SDL_UpdateWindowSurface)                                                \
    X(UpdateWindowSurfaceRects, SDL_UpdateWindowSurfaceRects)                                      \
    X(GetWindowSize, SDL_GetWindowSize)                                                            \
    X(SetWindowTitle, SDL_SetWindowTitle)                                                          \
    X(CreateRGBSurfaceWithFormatFrom, SDL_CreateRGBSurfaceWithFormatFrom)                          \
    X(FreeSurface, SDL_FreeSurface)                                                                \
    X(UpperBlit, SDL_UpperBlit)                                                                    \
    X(FillRect, SDL_FillRect)                                                                      \
    X(MapRGB, SDL_MapRGB)                                                                          \
    X(WaitEventTimeout, SDL_WaitEventTimeout)                                                      \
    X(PollEvent, SDL_PollEvent)                                                                    \
    X(GetTicks, SDL_GetTicks)                                                                      \
    X(StartTextInput, SDL_StartTextInput)                                                          \
    X(free, SDL_free)                                                                              \
    X(GetClipboardText, SDL_GetClipboardText)                                                      \
    X(SetClipboardText, SDL_SetClipboardText)                                                      \
    X(CreateSystemCursor, SDL_CreateSystemCursor)                                                  \
    X(SetCursor, SDL_SetCursor)                                                                    \
    X(FreeCursor, SDL_FreeCursor)

#define QUILL_CAIRO_DRAW_FUNCTIONS(X)                                                              \
    X(image_surface_create, cairo_image_surface_create)                                            \
    X(image_surface_get_data, cairo_image_surface_get_data)                                        \
    X(image_surface_get_stride, cairo_image_surface_get_stride)                                    \
    X(image_surface_get_width, cairo_image_surface_get_width)                                      \
    X(image_surface_get_height, cairo_image_surface_get_height)                                    \
    X(surface_flush, cairo_surface_flush)                                                          \
    X(surface_mark_dirty, cairo_surface_mark_dirty)                                                \
    X(surface_destroy, cairo_surface_destroy)                                                      \
    X(surface_write_to_png, cairo_surface_write_to_png)                                            \
    X(create, cairo_create)                                                                        \
    X(destroy, cairo_destroy)                                                                      \
    X(save, cairo_save)                                                                            \
    X(restore, cairo_restore)                                                                      \
    X(rectangle, cairo_rectangle)                                                                  \
    X(clip, cairo_clip)                                                                            \
    X(fill, cairo_fill)                                                                            \
    X(set_source_rgb, cairo_set_source_rgb)                                                        \
    X(select_font_face, cairo_select_font_face)                                                    \
    X(set_font_size, cairo_set_font_size)                                                          \
    X(font_extents, cairo_font_extents)                                                            \
    X(text_extents, cairo_text_extents)                                                            \
    X(move_to, cairo_move_to)                                                                      \
    X(show_text, cairo_show_text)

#define QUILL_FONT_LIST_FUNCTIONS(X)                                                               \
    X(PatternCreate, FcPatternCreate)                                                              \
    X(PatternAddInteger, FcPatternAddInteger)                                                      \
    X(PatternGetString, FcPatternGetString)                                                        \
    X(PatternDestroy, FcPatternDestroy)                                                            \
    X(ObjectSetBuild, FcObjectSetBuild)                                                            \
    X(ObjectSetDestroy, FcObjectSetDestroy)                                                        \
    X(FontList, FcFontList)                                                                        \
    X(FontSetDestroy, FcFontSetDestroy)

struct FontListFunctions {
#define QUILL_FONT_LIST_FIELD(field, function) decltype(&::function) field = nullptr;
    QUILL_FONT_LIST_FUNCTIONS(QUILL_FONT_LIST_FIELD)
#undef QUILL_FONT_LIST_FIELD
};

struct SdlFunctions {
#define QUILL_SDL_FIELD(field, function) decltype(&::function) field = nullptr;
    QUILL_SDL_FUNCTIONS(QUILL_SDL_FIELD)
#undef QUILL_SDL_FIELD
};

struct CairoDrawFunctions {
#define QUILL_CAIRO_DRAW_FIELD(field, function) decltype(&::function) field = nullptr;
    QUILL_CAIRO_DRAW_FUNCTIONS(QUILL_CAIRO_DRAW_FIELD)
#undef QUILL_CAIRO_DRAW_FIELD
};

extern SdlFunctions sdl_fn;             // SDL2's functions; all null until sdl_lib_load() succeeds
extern FontListFunctions font_list_fn;  // fontconfig's; null until font_list_lib_load()
extern CairoDrawFunctions draw_fn;      // cairo's; all null until sdl_lib_load() or draw_lib_load()

// Loads cairo's drawing functions once (a headless image needs no SDL); false with message
// saying what is missing.
bool draw_lib_load(std::string &message);
// Loads fontconfig's listing functions once; false with message saying what is missing.
bool font_list_lib_load(std::string &message);
// Loads SDL2 and cairo once; true when every function is there. On false, message says what is
// missing (e.g. "The desktop window needs the library libSDL2-2.0.so.0, which is not installed").
bool sdl_lib_load(std::string &message);

}  // namespace quill
