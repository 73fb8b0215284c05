/*
 * Converts whole strings between the text's encoding and UTF-8, copying them unchanged when the
 * text is UTF-8 already. In cp1252 text the byte 0x80 becomes the euro sign, E2 82 AC, and those
 * three bytes become 0x80 again.
 */
#include "buffer/desktop_text.h"

#include "buffer/chars.h"
#include "platform/cp1252.h"
#include "platform/utf8.h"

namespace quill {

std::string text_to_desktop(std::string_view text) {
    if (text_is_utf8()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        char32_t code = byte < 0x80 ? byte : cp1252_to_unicode(byte);
        // Zero marks an unassigned byte, except for NUL itself, which converts normally.
        if (code == 0 && byte != 0) {
            out += c;
        } else {
            append_utf8(out, code);
        }
    }
    return out;
}

bool desktop_to_text(std::string_view desktop, std::string &out) {
    if (text_is_utf8()) {
        out.assign(desktop);
        return true;
    }
    // Built apart from out, so a refusal halfway leaves the caller's string untouched.
    std::string text;
    text.reserve(desktop.size());
    const char *end = desktop.data() + desktop.size();
    for (const char *p = desktop.data(); p < end;) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            text += *p++;
            continue;
        }
        int length = 1;
        char32_t code = utf8_decode(p, end, &length);
        if ((code & kUtf8InvalidByte) != 0) {
            text += *p;
        } else if (int byte = unicode_to_cp1252(code); byte >= 0) {
            text += static_cast<char>(byte);
        } else {
            return false;
        }
        // Moves at least one byte, so the loop always ends.
        p += length > 0 ? length : 1;
    }
    out = std::move(text);
    return true;
}

}  // namespace quill
