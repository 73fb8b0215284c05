// The clipboard: text handed between the editor and other programs as global memory blocks.
// Text on the clipboard is NUL-terminated and its lines end in carriage return and newline.
// The clipboard lives in the process; a backend carries its text beyond the process. Until
// a backend is installed (clipboard_connect), the null backend is active, which carries nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/globalmem.h"
#include "platform/wintypes.h"

namespace quill {

constexpr UINT CF_TEXT = 1;  // NUL-terminated text, lines ending in carriage return and newline

// Opens the clipboard for owner (may be null; the in-process clipboard keeps no owner). False
// when it is already open.
bool OpenClipboard(HWND owner);

// Pre: open. Frees the data the clipboard holds. False when the clipboard is not open.
bool EmptyClipboard();

// Pre: open; data came from GlobalAlloc and is unlocked. Hands data to the clipboard, replacing
// (and freeing) what it held in that format: from now on the clipboard owns data, and the caller
// must not free or re-allocate it (GlobalFree and GlobalReAlloc refuse). CF_TEXT without a NUL in
// the block gets one added. Returns data; null when refused (closed, locked, invalid, a format
// other than CF_TEXT, memory short), in which case the caller still owns data.
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);

// Pre: open. The clipboard's block in that format, or null. The block stays the clipboard's:
// lock it to read, unlock it before CloseClipboard, never free it or keep it after closing.
// CF_TEXT is NUL-terminated within the block.
HGLOBAL GetClipboardData(UINT format);

// Whether the clipboard holds data in that format; needs no open clipboard.
bool IsClipboardFormatAvailable(UINT format);

// Whether the clipboard is open (OpenClipboard would fail); asks no backend.
bool clipboard_held_open();

// Closes the clipboard. False when it was not open.
bool CloseClipboard();

// Delayed rendering: render puts the clipboard's text (opening it, emptying it, setting CF_TEXT)
// only when it is needed: before the clipboard is next opened or asked what it holds, or when
// clipboard_render_delayed runs (the editor does so before it waits for a key). A run of copies
// of which only the last can ever be seen so costs one. A later call replaces an unrun render;
// null forgets it.
void SetClipboardDelayed(void (*render)());

// Runs the delayed render now, if one waits.
void clipboard_render_delayed();

// Where the clipboard's text goes beyond the process. Texts are in the clipboard's own form
// (no NUL, lines end in carriage return and newline); a backend for the desktop converts at
// its own edge.
class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    // The editor has put text on the clipboard.
    virtual void publish_text(const std::string &text) = 0;
    // Text that another program put on the clipboard since the last publish_text or take;
    // false when there is none. Asked when the clipboard is opened or checked while closed.
    virtual bool take_outside_text(std::string &text) = 0;
    // The most bytes of text (newlines as one byte) it carries beyond the process; a longer text
    // stays in the process only.
    virtual std::size_t outside_limit() const { return static_cast<std::size_t>(-1); }
};

// The active backend's outside_limit.
std::size_t clipboard_outside_limit();

// Installs a backend; null installs the null backend.
void set_clipboard_backend(std::unique_ptr<ClipboardBackend> backend);

// Back to a closed, empty clipboard with the null backend (for tests).
void clipboard_reset();

}  // namespace quill
