#include "visual/move2.h"

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "ex/optvar.h"
#include "term/tio.h"
#include "visual/cut.h"

namespace quill {

namespace {

constexpr int END_OF_LINE = 2047;  // the column that stands for the end of the line
constexpr long MAX_PERCENT = 100;

// A place in the text. Column plen (one past the last character) is the line's end, which the
// word movements treat as a newline: white space between the last word and the next line.
struct Place {
    std::int32_t line;
    int column;
};

LINEPOS to_pos(Place place) {
    return make_pos(place.line, place.column);
}

bool line_exists(std::int32_t line) {
    return line >= 1 && line <= nlines;
}

// The place of pos, its column pulled back to the end of its line.
Place place_of(LINEPOS pos) {
    Place place{pos_line(pos), pos_col(pos)};
    pfetch(place.line);
    if (place.column > plen) {
        place.column = plen;
    }
    return place;
}

char char_at(Place place) {
    pfetch(place.line);
    return place.column < plen ? ptext[place.column] : '\n';
}

int length_of(std::int32_t line) {
    pfetch(line);
    return plen;
}

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_word(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The kind of word a character belongs to: 0 white space, 1 word characters, 2 punctuation;
// for the big-word keys every non-white character is of kind 1.
int kind_of(char c, bool big) {
    if (is_white(c)) {
        return 0;
    }
    return big || is_word(c) ? 1 : 2;
}

// The kind of word of the character at a place (the line's end is white space): in UTF-8 text
// the word class of the character, so that a run of ideographs is a word of its own.
int kind_at(Place place, bool big) {
    pfetch(place.line);
    if (!text_is_utf8()) {
        return kind_of(char_at(place), big);
    }
    int word_class = place.column < plen ? text_word_class(ptext, place.column) : 0;
    return big && word_class != 0 ? 1 : word_class;
}

bool white_at(Place place) {
    return kind_at(place, true) == 0;
}

// The column of the next and of the previous character in the fetched line.
int column_after(int column) {
    return text_is_utf8() ? char_next(ptext, column) : column + 1;
}

int column_before(int column) {
    return text_is_utf8() ? char_prev(ptext, column) : column - 1;
}

// One place back, a line's start going to the end of the line before; false at line 1's start.
bool step_back(Place &place) {
    if (place.column > 0) {
        pfetch(place.line);
        place.column = column_before(place.column);
        return true;
    }
    if (place.line <= 1) {
        return false;
    }
    place.line--;
    place.column = length_of(place.line);
    return true;
}

// The character-by-character walk of ( ) and %: empty lines hold no character and are passed.
bool next_char(Place &place) {
    if (place.column < length_of(place.line) && column_after(place.column) < plen) {
        place.column = column_after(place.column);
        return true;
    }
    for (std::int32_t line = place.line + 1; line <= nlines; line++) {
        if (length_of(line) > 0) {
            place = {line, 0};
            return true;
        }
    }
    return false;
}

bool previous_char(Place &place) {
    if (place.column > 0) {
        pfetch(place.line);
        place.column = column_before(place.column);
        return true;
    }
    for (std::int32_t line = place.line - 1; line >= 1; line--) {
        if (length_of(line) > 0) {
            place = {line, column_before(plen)};
            return true;
        }
    }
    return false;
}

// A ., ? or ! followed by any number of ) ] " and then the end of the line or two spaces.
bool is_sentence_end(Place place) {
    pfetch(place.line);
    if (place.column >= plen) {
        return false;
    }
    char c = ptext[place.column];
    if (c != '.' && c != '?' && c != '!') {
        return false;
    }
    int i = place.column + 1;
    while (ptext[i] == ')' || ptext[i] == ']' || ptext[i] == '"') {
        i++;
    }
    return ptext[i] == '\0' || (ptext[i] == ' ' && ptext[i + 1] == ' ');
}

// A line of a dot and a macro named in list (pairs of letters; a second letter of space names
// a one-letter macro).
bool is_macro_line(std::int32_t line, const char *list) {
    pfetch(line);
    if (plen < 2 || ptext[0] != '.') {
        return false;
    }
    for (const char *pair = list; pair[0] != '\0'; pair += pair[1] != '\0' ? 2 : 1) {
        char second = pair[1] != '\0' ? pair[1] : ' ';
        if (ptext[1] == pair[0] && (ptext[2] == second || (second == ' ' && ptext[2] == '\0'))) {
            return true;
        }
    }
    return false;
}

// What { } [[ ]] < > look for.
struct ParagraphSearch {
    int direction;       // -1 backward, 1 forward
    char boundary;       // first character of a boundary line; 0: boundary lines are empty
    const char *macros;  // the option naming the macros that also stop the search
    std::int32_t limit;  // the line the search stops at
};

bool is_boundary(std::int32_t line, char boundary) {
    pfetch(line);
    return boundary == 0 ? plen == 0 : ptext[0] == boundary;
}

bool before_limit(std::int32_t line, const ParagraphSearch &search) {
    return search.direction > 0 ? line < search.limit : line > search.limit;
}

LINEPOS search_paragraph(LINEPOS pos, long count, const ParagraphSearch &search) {
    std::int32_t line = pos_line(pos);
    for (long i = 0; i < count && before_limit(line, search); i++) {
        while (before_limit(line, search) && is_boundary(line, search.boundary)) {
            line += search.direction;
        }
        while (before_limit(line, search)) {
            line += search.direction;
            if (is_boundary(line, search.boundary) || is_macro_line(line, search.macros)) {
                break;
            }
        }
    }
    if (search.direction > 0 && line >= nlines) {
        return make_pos(nlines, END_OF_LINE);
    }
    return make_pos(line, 0);
}

// [x starts recording keys into buffer x (ending a recording of x first); ]x ends it.
LINEPOS learn_key(LINEPOS pos, int bracket, int letter) {
    if (bracket == '[') {
        if (learn == letter) {
            learn = 0;
            learnkey(0);
        }
        learn = letter;
    } else {
        if (learn != letter) {
            beep();
        }
        learn = 0;
    }
    return pos;
}

}  // namespace

LINEPOS m_fword(LINEPOS pos, long count, int key, int op) {
    if (count == 0) {
        count = 1;
    }
    if (!line_exists(pos_line(pos))) {
        return 0;
    }
    bool big = key == 'W';
    Place place = place_of(pos);
    LINEPOS start = to_pos(place);
    if (count == 1 && op == 'c' && place.column < plen && white_at(place)) {
        return start;  // cw on blanks changes only the blank under the cursor
    }
    for (long step = 1; step <= count; step++) {
        bool last = step == count;
        int kind = kind_at(place, big);
        if (kind != 0) {
            while (kind_at(place, big) == kind) {
                place.column = column_after(place.column);  // a word never holds the line's end
            }
        }
        if (last && op == 'c') {
            break;
        }
        while (white_at(place)) {
            if (place.column < length_of(place.line)) {
                place.column = column_after(place.column);
            } else if (last && op != 0) {
                break;
            } else if (place.line >= nlines) {
                return op != 0 && length_of(nlines) > 0 ? make_pos(nlines, column_before(plen))
                                                        : make_pos(nlines, END_OF_LINE);
            } else {
                place = {place.line + 1, 0};
            }
        }
    }
    LINEPOS reached = to_pos(place);
    if (op == 0) {
        return reached;
    }
    // With an operator the key is inclusive: the range ends before the word reached. A move
    // that got nowhere (an empty line) fails rather than reach into the line before.
    if (reached <= start) {
        return 0;
    }
    if (place.column == 0 || !text_is_utf8()) {
        return reached - 1;
    }
    pfetch(place.line);
    return make_pos(place.line, column_before(place.column));
}

LINEPOS m_bword(LINEPOS pos, long count, int key) {
    if (count == 0) {
        count = 1;
    }
    if (!line_exists(pos_line(pos))) {
        return 0;
    }
    bool big = key == 'B';
    Place place = place_of(pos);
    for (long step = 0; step < count; step++) {
        if (!step_back(place)) {
            return 0;
        }
        while (white_at(place)) {
            if (!step_back(place)) {
                return 0;
            }
        }
        int kind = kind_at(place, big);
        while (place.column > 0 &&
               kind_at({place.line, column_before(place.column)}, big) == kind) {
            place.column = column_before(place.column);
        }
    }
    return to_pos(place);
}

LINEPOS m_eword(LINEPOS pos, long count, int key) {
    if (count == 0) {
        count = 1;
    }
    if (!line_exists(pos_line(pos))) {
        return 0;
    }
    bool big = key == 'E';
    Place place = place_of(pos);
    for (long step = 0; step < count; step++) {
        if (place.column < length_of(place.line)) {
            place.column = column_after(place.column);
        }
        while (white_at(place)) {
            if (place.column < length_of(place.line)) {
                place.column = column_after(place.column);
            } else if (place.line >= nlines) {
                return 0;
            } else {
                place = {place.line + 1, 0};
            }
        }
        char first = char_at(place);
        // The underscore is a word character only at a word's start.
        int kind = first == '_' && !big && !text_is_utf8() ? 1 : kind_at(place, big);
        for (int next = column_after(place.column);
             next < plen && kind_at({place.line, next}, big) == kind;
             next = column_after(place.column)) {
            place.column = next;
        }
    }
    return to_pos(place);
}

LINEPOS m_sentence(LINEPOS pos, long count, int key) {
    if (!line_exists(pos_line(pos))) {
        return 0;
    }
    bool backward = key == '(';
    LINEPOS boundary = m_paragraph(pos, 1, backward ? '{' : '}');
    if (count == 0) {
        count = 1;
    }
    Place place = place_of(pos);
    if (backward) {
        LINEPOS word = m_bword(pos, 1, 'b');
        if (word == 0) {
            return 0;
        }
        place = place_of(word);
    }
    LINEPOS result = 0;
    for (long step = 0; step < count && result == 0; step++) {
        do {
            if (!(backward ? previous_char(place) : next_char(place))) {
                result = backward ? make_pos(1, 0) : make_pos(nlines, END_OF_LINE);
                break;
            }
        } while (!is_sentence_end(place));
    }
    if (result == 0) {
        result = m_fword(to_pos(place), 1, 'w', 0);
    }
    if (backward ? result < boundary : result > boundary) {
        result = boundary;
    }
    return result;
}

LINEPOS m_paragraph(LINEPOS pos, long count, int key) {
    if (count == 0) {
        count = 1;
    }
    if (!line_exists(pos_line(pos))) {
        return 0;
    }
    if (key == '[' || key == ']') {
        int next = getkey(0);
        if (next >= 'a' && next <= 'z') {
            return learn_key(pos, key, next);
        }
        if (next != key) {
            return 0;
        }
        key = key == '[' ? '<' : '>';
    }
    switch (key) {
    case '{':
        return search_paragraph(pos, count,
                                {-1, 0, o_paragraphs, pos_line(m_paragraph(pos, 1, '<'))});
    case '}':
        return search_paragraph(pos, count,
                                {1, 0, o_paragraphs, pos_line(m_paragraph(pos, 1, '>'))});
    case '<':
        return search_paragraph(pos, count, {-1, '{', o_sections, 1});
    case '>':
        return search_paragraph(pos, count, {1, '{', o_sections, nlines});
    default:
        return 0;
    }
}

LINEPOS m_match(LINEPOS pos, long count) {
    if (count != 0) {
        if (count < 0 || count > MAX_PERCENT) {
            msg("can only be from 1%% to 100%%");
            return 0;
        }
        return make_pos(static_cast<std::int32_t>(count * (nlines - 1) / MAX_PERCENT + 1), 0);
    }
    if (!line_exists(pos_line(pos))) {
        return 0;
    }
    static constexpr char BRACKETS[] = "()[]{}";
    Place place = place_of(pos);
    int index = -1;
    for (; place.column < plen && index < 0; place.column++) {
        for (int i = 0; i < 6; i++) {
            if (ptext[place.column] == BRACKETS[i]) {
                index = i;
            }
        }
    }
    if (index < 0) {
        return 0;
    }
    place.column--;
    char bracket = BRACKETS[index];
    bool opening = index % 2 == 0;
    char partner = BRACKETS[opening ? index + 1 : index - 1];
    for (int depth = 1; opening ? next_char(place) : previous_char(place);) {
        char c = char_at(place);
        if (c == partner && --depth == 0) {
            return to_pos(place);
        }
        if (c == bracket) {
            depth++;
        }
    }
    return 0;
}

}  // namespace quill
