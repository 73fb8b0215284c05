// Fuzz target of the pattern engine and the replacement text.
//
// Input: one flag byte (bit 7: UTF-8 text), the pattern up to the first NUL, then subject lines separated by newlines
// or NULs. Every pattern is compiled with magic on and off and matched against every line, from
// its start and from inside a line; matches are expanded with regsub into a destination of small
// room; short cases are checked against the plain backtracking search.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "regex/lregexp.h"
#include "regex/regsub.h"
#include "term/tio.h"
#include "visual/vi.h"

// The few editor services the pattern binding calls, so the target links only the pattern code.
namespace quill {
char o_magic[1] = {1};
TextEncoding text_encoding = TextEncoding::Cp1252;
char o_ignorecase[1] = {0};
LINEPOS cursor = 0;
void msg(const char *, ...) {}
void EditorShell::message_box(const char *) {}
void EditorShell::show_failure(const char *) {}
const char *EditorShell::getenv(const char *, bool *) {
    return nullptr;
}
EditorShell &editor_shell() {
    static EditorShell shell;
    return shell;
}
char *get_cursor_word(LINEPOS) {
    static char word[] = "w0rd";
    return word;
}
}  // namespace quill

namespace {

using quill::REGEXP;

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// A REGEXP whose \@ is a word, or nothing.
class FuzzRegexp : public REGEXP {
public:
    explicit FuzzRegexp(bool has_word) : has_word(has_word) {
        set_utf8(quill::text_is_utf8() ? 1 : 0);
    }
    const char *get_cursor_word() override { return has_word ? "w0rd" : nullptr; }

private:
    bool has_word;
};

void check_spans(const REGEXP &re, const char *subject, std::size_t length) {
    for (int n = 0; n < quill::RE_NGROUPS; n++) {
        const char *start = re.exec_startp(n);
        const char *end = re.exec_endp(n);
        require(start == nullptr || (start >= subject && start <= subject + length));
        require(end == nullptr || (end >= subject && end <= subject + length));
    }
    require(re.exec_startp(0) != nullptr && re.exec_endp(0) != nullptr);
    require(re.exec_startp(0) <= re.exec_endp(0));
}

void compare_with_plain(const std::string &pattern, int magic, bool has_word, const char *subject,
                        int at_line_start, int ignorecase, int found, const REGEXP &fast) {
    FuzzRegexp plain(has_word);
    plain.set_memoize(0);
    require(plain.regcomp(pattern.c_str(), magic) == 1);
    require(plain.regexec(subject, at_line_start, ignorecase) == found);
    for (int n = 0; found && n < quill::RE_NGROUPS; n++) {
        require(plain.exec_startp(n) == fast.exec_startp(n));
        require(plain.exec_endp(n) == fast.exec_endp(n));
    }
}

void substitute(REGEXP &re, const std::string &replacement, int room) {
    auto destination = std::make_unique<char[]>(room);
    quill::regsub(&re, replacement.c_str(), destination.get(), room);
    require(std::memchr(destination.get(), '\0', room) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    int flags = data[0];
    const char *text = reinterpret_cast<const char *>(data + 1);
    std::size_t rest = size - 1;
    std::size_t pattern_length = strnlen(text, rest);
    std::string pattern(text, pattern_length);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = pattern_length + 1; i < rest; i++) {
        if (text[i] == '\n' || text[i] == '\0') {
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    lines.push_back(line);

    bool has_word = flags & 1;
    int ignorecase = (flags >> 1) & 1;
    int room = 1 + ((flags >> 2) & 63);
    // The top flag bit reads pattern and lines as UTF-8.
    quill::text_encoding = (flags & 0x80) ? quill::TextEncoding::Utf8 : quill::TextEncoding::Cp1252;
    for (int magic = 0; magic <= 1; magic++) {
        quill::o_magic[0] = static_cast<char>(magic);
        FuzzRegexp re(has_word);
        if (!re.regcomp(pattern.c_str(), magic)) {
            require(re.get_last_error() != nullptr);
            continue;
        }
        for (const std::string &subject : lines) {
            // Exactly the line's bytes after one byte of the line before, so overreads are seen.
            std::size_t length = subject.size();
            auto buffer = std::make_unique<char[]>(length + 2);
            buffer[0] = 'x';
            std::memcpy(buffer.get() + 1, subject.data(), length);
            buffer[length + 1] = '\0';
            const char *start = buffer.get() + 1;
            for (int at_line_start = 0; at_line_start <= 1; at_line_start++) {
                int found = re.regexec(start, at_line_start, ignorecase);
                if (found) {
                    check_spans(re, start, length);
                }
                if (re.repeat_count() <= 3 && length <= 16) {
                    compare_with_plain(pattern, magic, has_word, start, at_line_start, ignorecase,
                                       found, re);
                }
                if (found) {
                    substitute(re, pattern, room);
                    substitute(re, subject, room);
                }
            }
        }
    }
    quill::regsub_reset();
    return 0;
}
