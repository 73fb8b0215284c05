/*
 * Keeps one text block for the process and exchanges its contents with a backend. Opening the
 * clipboard, or asking what it holds while it is closed, first runs a waiting render and then
 * fetches text from outside. Setting data claims the caller's block, releases the earlier one and
 * publishes a copy of the text. Emptying, setting and getting work only between open and close.
 */
#include "platform/clipboard.h"

#include <cstring>
#include <utility>

namespace quill {

namespace {

class NullClipboardBackend : public ClipboardBackend {
public:
    void publish_text(const std::string &) override {}
    bool take_outside_text(std::string &) override { return false; }
};

std::unique_ptr<ClipboardBackend> backend = std::make_unique<NullClipboardBackend>();
bool clipboard_open = false;         // between OpenClipboard and CloseClipboard
HGLOBAL text_data = nullptr;         // the CF_TEXT block, claimed by the clipboard; null when none
void (*delayed_render)() = nullptr;  // puts the text when it is first needed; null when none

void drop_text() {
    globalmem_release(text_data);
    text_data = nullptr;
}

bool holds_nul(HGLOBAL block) {
    std::size_t size = globalmem_size(block);
    const void *bytes = GlobalLock(block);
    bool found = bytes != nullptr && std::memchr(bytes, '\0', size) != nullptr;
    GlobalUnlock(block);
    return found;
}

// Pre: block holds a NUL.
std::string text_of(HGLOBAL block) {
    std::string text(static_cast<const char *>(GlobalLock(block)));
    GlobalUnlock(block);
    return text;
}

HGLOBAL block_of(const std::string &text) {
    // The length stops at the first NUL. GHND zeroes the block, so the extra byte is already the
    // terminator.
    std::size_t length = std::strlen(text.c_str());
    HGLOBAL block = GlobalAlloc(GHND, length + 1);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), text.c_str(), length);
        GlobalUnlock(block);
    }
    return block;
}

// Text another program put on the clipboard replaces what the clipboard held.
void take_outside_text() {
    std::string text;
    if (!backend->take_outside_text(text)) {
        return;
    }
    // The old text goes even when no new block can be made, as it is no longer the latest.
    drop_text();
    HGLOBAL block = block_of(text);
    if (block != nullptr && globalmem_claim(block)) {
        text_data = block;
    }
}

}  // namespace

void SetClipboardDelayed(void (*render)()) {
    delayed_render = render;
}

void clipboard_render_delayed() {
    // The pointer is cleared before the call because render opens the clipboard, which comes back
    // here; otherwise it would run itself again.
    if (void (*render)() = std::exchange(delayed_render, nullptr)) {
        render();
    }
}

bool OpenClipboard(HWND) {
    if (clipboard_open) {
        return false;
    }
    // Both steps come before the flag is set: render must find the clipboard closed to open it.
    clipboard_render_delayed();
    take_outside_text();
    clipboard_open = true;
    return true;
}

bool EmptyClipboard() {
    if (!clipboard_open) {
        return false;
    }
    drop_text();
    return true;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
    if (!clipboard_open || format != CF_TEXT || globalmem_size(data) == 0) {
        return nullptr;
    }
    // Setting the block already held must stop here, or drop_text would release the block being
    // returned.
    if (data == text_data) {
        return data;
    }
    if (globalmem_locked(data)) {
        return nullptr;
    }
    // The added byte is zeroed by GHND and becomes the NUL. This precedes the claim, since a
    // claimed block can no longer be re-allocated.
    if (!holds_nul(data) && GlobalReAlloc(data, globalmem_size(data) + 1, GHND) == nullptr) {
        return nullptr;
    }
    if (!globalmem_claim(data)) {
        return nullptr;
    }
    // The old text is released only after the claim succeeds, so a refusal leaves it in place.
    drop_text();
    text_data = data;
    backend->publish_text(text_of(data));
    return data;
}

std::size_t clipboard_outside_limit() {
    return backend->outside_limit();
}

HGLOBAL GetClipboardData(UINT format) {
    return clipboard_open && format == CF_TEXT ? text_data : nullptr;
}

bool IsClipboardFormatAvailable(UINT format) {
    // While open, nothing is fetched: that could release a block the holder got from
    // GetClipboardData.
    if (!clipboard_open) {
        clipboard_render_delayed();
        take_outside_text();
    }
    return format == CF_TEXT && text_data != nullptr;
}

bool clipboard_held_open() {
    return clipboard_open;
}

bool CloseClipboard() {
    if (!clipboard_open) {
        return false;
    }
    clipboard_open = false;
    return true;
}

void set_clipboard_backend(std::unique_ptr<ClipboardBackend> chosen) {
    backend = chosen != nullptr ? std::move(chosen) : std::make_unique<NullClipboardBackend>();
}

void clipboard_reset() {
    drop_text();
    clipboard_open = false;
    delayed_render = nullptr;
    set_clipboard_backend(nullptr);
}

}  // namespace quill
