#include "visual/vi.h"

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "term/tio.h"

namespace quill {

int doingdot = 0;
LINEPOS V_from = 0;
std::uint16_t force_flags = 0;
int win_Z_key = 0;
int win_in_ctrl_v = 0;
int win_in_ex_or_srch = 0;

namespace {
constexpr int WORD_SIZE = 132;  // bytes of the word buffer, NUL included
char cursor_word[WORD_SIZE];    // the last word get_cursor_word found

bool is_alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

// Stand-ins until visual mode exists.
void vi() {
    msg("Visual mode is not available yet");
    mode = MODE_EX;
}

char *get_cursor_word(LINEPOS pos) {
    std::int32_t line = pos_line(pos);
    if (line < 1 || line > nlines) {
        return nullptr;
    }
    const char *text = fetchline(line);
    int column = pos_col(pos);
    for (int i = 0; i < column; i++) {
        if (text[i] == '\0') {
            return nullptr;  // the column is past the end of the line
        }
    }
    if (!is_alphanumeric(text[column])) {
        return nullptr;
    }
    int start = column;
    while (start > 0 && is_alphanumeric(text[start - 1])) {
        start--;
    }
    int length = 0;
    while (length < WORD_SIZE - 1 && is_alphanumeric(text[start + length])) {
        cursor_word[length] = text[start + length];
        length++;
    }
    cursor_word[length] = '\0';  // a longer word is cut short
    return cursor_word;
}

}  // namespace quill
