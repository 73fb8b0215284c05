// The functions of SDL2 (the desktop window and its events) that the desktop window uses, loaded
// with cairo's (cairo_lib.h: drawing the window's picture) when the window is chosen: the
// terminal and batch paths load neither library. Call sdl_lib_load() before using a pointer;
// every pointer is null until it succeeded. Knows nothing of the editor.
#pragma once

#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>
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
    X(FreeCursor, SDL_FreeCursor)                                                                  \
    X(PushEvent, SDL_PushEvent)                                                                    \
    X(strdup, SDL_strdup)                                                                          \
    X(SetWindowSize, SDL_SetWindowSize)

struct SdlFunctions {
#define QUILL_SDL_FIELD(field, function) decltype(&::function) field = nullptr;
    QUILL_SDL_FUNCTIONS(QUILL_SDL_FIELD)
#undef QUILL_SDL_FIELD
};

extern SdlFunctions sdl_fn;  // SDL2's functions; all null until sdl_lib_load() succeeds

// Loads SDL2 and cairo (cairo_lib.h) once; true when every function is there. On false, message
// says what is missing (e.g. "The desktop window needs the library libSDL2-2.0.so.0, which is not
// installed").
bool sdl_lib_load(std::string &message);

}  // namespace quill
