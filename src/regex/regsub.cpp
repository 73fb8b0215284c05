#include "regex/regsub.h"

#include <cstdlib>
#include <cstring>

#include "buffer/chars.h"
#include "ex/optvar.h"
#include "regex/lregexp.h"
#include "regex/sclass.h"

namespace quill {

namespace {

OPREVPTR *previous_replacement =
    nullptr;  // the last replacement after ~ expansion; made on first use

// Is this position of the replacement a ~ that stands for the previous replacement?
// Sets length to the bytes it covers (1 or 2), or of the ordinary item there.
bool tilde_at(const char *p, bool magic, int &length) {
    if (*p == '\\' && p[1] != '\0') {
        length = 2;
        return !magic && p[1] == '~';
    }
    length = 1;
    return magic && *p == '~';
}

// Each ~ copies the previous replacement, so repeated ~~ would double it every time; no line can
// take a replacement longer than this, so a longer expansion is refused.
constexpr std::size_t MAX_REPLACEMENT = 4 * 2048;

// The replacement with every ~ replaced by the previous replacement, from malloc; null after an
// error has been reported.
char *expand_tilde(const char *replacement, bool magic) {
    const char *previous = previous_replacement
                               ? static_cast<const char *>(previous_replacement->get_value())
                               : nullptr;
    std::size_t previous_length = previous ? std::strlen(previous) : 0;
    std::size_t needed = 0;
    bool uses_previous = false;
    int length;
    for (const char *p = replacement; *p != '\0'; p += length) {
        if (tilde_at(p, magic, length)) {
            uses_previous = true;
            needed += previous_length;
        } else {
            needed += length;
        }
    }
    if (uses_previous && previous == nullptr) {
        regerror("No prev text to substitute for ~");
        return nullptr;
    }
    if (needed > MAX_REPLACEMENT) {
        regerror("Replacement too long");
        return nullptr;
    }
    auto *expanded = static_cast<char *>(std::malloc(needed + 1));
    if (expanded == nullptr) {
        regerror("Not enough memory for ~ expansion");
        return nullptr;
    }
    char *out = expanded;
    for (const char *p = replacement; *p != '\0'; p += length) {
        if (tilde_at(p, magic, length)) {
            std::memcpy(out, previous, previous_length);
            out += previous_length;
        } else {
            std::memcpy(out, p, length);
            out += length;
        }
    }
    *out = '\0';
    return expanded;
}

int convert(int c, int mode) {
    if (mode == 'U' && c >= 'a' && c <= 'z') {
        return c - ('a' - 'A');
    }
    if (mode == 'L' && c >= 'A' && c <= 'Z') {
        return c + ('a' - 'A');
    }
    return c;
}

// Writes into a destination of fixed room, refusing what would not fit.
class Output {
public:
    Output(char *destination, int room) : out(destination), limit(destination + room - 1) {}
    bool put(int c) {
        if (out >= limit) {
            return false;
        }
        *out++ = static_cast<char>(c);
        return true;
    }
    void finish() { *out = '\0'; }

private:
    char *out;    // next byte to write
    char *limit;  // where the NUL must go at the latest
};

// Copies the UTF-8 character at *s (moving *s past it), its case changed by mode.
bool put_converted_utf8(Output &output, const char *&s, const char *end, int mode) {
    int length = 1;
    char32_t code = utf8_decode(s, end, &length);
    char32_t converted = mode == 'U' ? char_upper(code) : mode == 'L' ? char_lower(code) : code;
    char bytes[4];
    int size = converted != code ? utf8_encode(converted, bytes) : 0;
    const char *from = size > 0 ? bytes : s;
    if (size == 0) {
        size = length;
    }
    s += length;
    for (int i = 0; i < size; i++) {
        if (!output.put(static_cast<unsigned char>(from[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

char *regsub_expand_previous(const char *replacement) {
    char *expanded = expand_tilde(replacement, o_magic[0]);
    if (expanded == nullptr) {
        return nullptr;
    }
    if (previous_replacement == nullptr) {
        previous_replacement = new OPREVPTR;
    }
    previous_replacement->set_value(expanded);  // the holder owns it from now on
    char *copy = strdup(expanded);
    if (copy == nullptr) {
        regerror("Not enough memory for ~ expansion");
    }
    return copy;
}

namespace {

// The previous replacement already is the expansion of this one: the same text without a ~
// (a substitute that replaces many times asks again for every replacement).
const char *previous_if_same(const char *replacement, bool magic) {
    const char *previous = previous_replacement
                               ? static_cast<const char *>(previous_replacement->get_value())
                               : nullptr;
    if (previous == nullptr || std::strcmp(previous, replacement) != 0) {
        return nullptr;
    }
    int length;
    for (const char *p = replacement; *p != '\0'; p += length) {
        if (tilde_at(p, magic, length)) {
            return nullptr;
        }
    }
    return previous;
}

}  // namespace

int regsub(REGEXP *re, const char *replacement, char *destination, int room) {
    if (room <= 0) {
        return 0;
    }
    bool magic = o_magic[0];
    const char *expanded = previous_if_same(replacement, magic);
    if (expanded == nullptr) {
        char *fresh = expand_tilde(replacement, magic);
        if (fresh == nullptr) {
            *destination = '\0';
            return 0;
        }
        if (previous_replacement == nullptr) {
            previous_replacement = new OPREVPTR;
        }
        previous_replacement->set_value(fresh);
        expanded = fresh;
    }

    Output output(destination, room);
    int persistent = 0;  // 'U' or 'L' while group text is converted, else 0
    int once = 0;        // 'U' or 'L' for the next character copied from a group
    bool fits = true;
    for (const char *p = expanded; *p != '\0' && fits;) {
        int c = static_cast<unsigned char>(*p++);
        int group = -1;
        if (c == '&' && magic) {
            group = 0;
        } else if (c == '\\') {
            c = static_cast<unsigned char>(*p);
            if (c == '\0') {
                break;
            }
            p++;
            if (c == '&') {
                group = magic ? -1 : 0;
            } else if (c >= '0' && c <= '9') {
                group = c - '0';
            } else if (c == 'U' || c == 'L') {
                persistent = c;
                continue;
            } else if (c == 'u' || c == 'l') {
                once = c == 'u' ? 'U' : 'L';
                continue;
            } else if (c == 'E' || c == 'e') {
                persistent = once = 0;
                continue;
            }
        } else if (c == '\r') {
            c = '\n';
        }
        if (group < 0) {
            fits = output.put(c);
            continue;
        }
        const char *start = re->exec_startp(group);
        const char *end = re->exec_endp(group);
        for (const char *s = start; s != nullptr && end != nullptr && s < end && fits;) {
            int mode = once ? once : persistent;
            once = 0;
            if (text_is_utf8() && static_cast<unsigned char>(*s) >= 0x80) {
                fits = put_converted_utf8(output, s, end, mode);
                continue;
            }
            fits = output.put(convert(static_cast<unsigned char>(*s), mode));
            s++;
        }
    }
    output.finish();
    if (!fits) {
        regerror("Replacement too long");
        return 0;
    }
    return 1;
}

void regsub_reset() {
    delete previous_replacement;
    previous_replacement = nullptr;
}

}  // namespace quill
