#include "regex/regexp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/utf8.h"

namespace quill {

namespace {

// Group numbering while compiling, shared by every pattern.
int next_group = 1;              // number the next \( takes, 1..9
int open_groups[9];              // numbers of the groups still open, innermost last
int open_count = 0;              // entries used in open_groups
constexpr int MAX_COUNT = 1000;  // a \{ \} count is only checked against 254, so stop counting here
constexpr std::size_t MAX_FAILED_BITS = std::size_t{1} << 26;  // memory bound of the failure memo

bool is_word_char(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

int lower(int c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool is_repetition(int token) {
    return token >= RE_STAR && token <= RE_RANGE;
}

bool is_class(int token) {
    return token >= RE_CLASS && token < RE_CLASS + RE_NCLASSES;
}

bool is_literal(int token) {
    return (token > 0 && token < 256) || token >= RE_WIDE;
}

bool is_byte(int token) {
    return token > 0 && token < 256;
}

constexpr int WIDE_MARK = 255;  // after a 0 byte in a token list: three bytes of a wide literal
constexpr char32_t WIDE_INVALID = 0x110000;  // RE_WIDE + WIDE_INVALID + b: the invalid byte b

// The token of the UTF-8 character at p (length in *length).
int wide_token(const unsigned char *p, int *length) {
    char32_t code = utf8_decode(reinterpret_cast<const char *>(p),
                                reinterpret_cast<const char *>(p) + 4, length);
    if (code < 0x80) {
        return static_cast<int>(code);
    }
    if (code & kUtf8InvalidByte) {
        return RE_WIDE + static_cast<int>(WIDE_INVALID + (code & 0xFF));
    }
    return RE_WIDE + static_cast<int>(code);
}

// The code point a wide token stands for (an invalid byte as utf8_decode gives it).
char32_t wide_code(int token) {
    auto code = static_cast<char32_t>(token - RE_WIDE);
    return code >= WIDE_INVALID ? kUtf8InvalidByte | (code - WIDE_INVALID) : code;
}

char32_t fold(char32_t code) {
    return char_lower(code);
}

bool is_digit_token(int token) {
    return token >= '0' && token <= '9';
}

}  // namespace

void regexp_reset() {
    next_group = 1;
    open_count = 0;
}

// ---- RECLASS ----

void RECLASS::init_reclass() {
    std::memset(bits, 0, sizeof bits);
    last_error = nullptr;
    consumed = 0;
}

bool RECLASS::member(char32_t code) const {
    if (code < 0x80) {
        return (bits[code >> 3] & (1 << (code & 7))) != 0;
    }
    for (const auto &range : wide) {
        if (code >= range.first && code <= range.second) {
            return true;
        }
    }
    return false;
}

bool RECLASS::matches_code(char32_t code, bool fold_case) const {
    bool in = member(code);
    if (!in && fold_case && (code & kUtf8InvalidByte) == 0) {
        in = member(char_lower(code)) || member(char_upper(code));
    }
    return in != complement;
}

int RECLASS::set_value(const char *text, int utf8) {
    init_reclass();
    wide.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    complement = false;
    bool negated = *p == '^';
    if (negated) {
        p++;
    }
    if (utf8) {
        return set_utf8_value(text, p, negated);
    }
    if (*p != ']') {
        while (*p != ']') {
            if (*p == '\0') {
                last_error = "] missing";
                return 0;
            }
            int first = *p;
            if (p[1] == '-' && p[2] != '\0') {
                int last = p[2];
                if (last < first) {
                    last_error = "Backwards span in []";
                    return 0;
                }
                for (int c = first; c <= last; c++) {
                    add(c);
                }
                p += 3;
            } else {
                add(first);
                p++;
            }
        }
    }
    p++;  // the closing ]
    if (negated) {
        for (auto &byte : bits) {
            byte = static_cast<unsigned char>(~byte);
        }
    }
    consumed = static_cast<int>(p - reinterpret_cast<const unsigned char *>(text));
    return 1;
}

int RECLASS::set_utf8_value(const char *text, const unsigned char *p, bool negated) {
    auto code_at = [](const unsigned char *at, int *length) {
        return utf8_decode(reinterpret_cast<const char *>(at),
                           reinterpret_cast<const char *>(at) + 4, length);
    };
    while (*p != ']') {
        if (*p == '\0') {
            last_error = "] missing";
            return 0;
        }
        int length = 1;
        char32_t first = code_at(p, &length);
        char32_t last = first;
        if (p[length] == '-' && p[length + 1] != '\0') {
            int last_length = 1;
            last = code_at(p + length + 1, &last_length);
            if (last < first) {
                last_error = "Backwards span in []";
                return 0;
            }
            length += 1 + last_length;
        }
        for (char32_t c = first; c <= last && c < 0x80; c++) {
            add(static_cast<int>(c));
        }
        if (last >= 0x80) {
            wide.emplace_back(std::max<char32_t>(first, 0x80), last);
        }
        p += length;
    }
    p++;  // the closing ]
    complement = negated;
    consumed = static_cast<int>(p - reinterpret_cast<const unsigned char *>(text));
    return 1;
}

// ---- REPATTERN ----

void REPATTERN::init() {
    buffer = nullptr;
    read_index = used = last_used = allocated = 0;
    extent = 32;
}

void REPATTERN::reset_pattern() {
    std::free(buffer);
    unsigned step = extent;
    init();
    extent = step;
}

void REPATTERN::append_byte(int value) {
    if (used == allocated) {
        unsigned grown = allocated + std::max(extent, 32u);
        auto *bigger = static_cast<unsigned char *>(std::realloc(buffer, grown));
        if (bigger == nullptr) {
            std::abort();  // a pattern is at most a few kilobytes: no memory is not recoverable
        }
        buffer = bigger;
        allocated = grown;
    }
    last_used = used;
    buffer[used++] = static_cast<unsigned char>(value);
}

void REPATTERN::append_token(int token) {
    if (token < 256) {
        append_byte(token);
    } else if (token >= RE_WIDE) {
        append_byte(0);
        append_byte(WIDE_MARK);
        append_byte((token - RE_WIDE) >> 16);
        append_byte(((token - RE_WIDE) >> 8) & 0xFF);
        append_byte((token - RE_WIDE) & 0xFF);
    } else {
        append_byte(0);
        append_byte(token - 256);
    }
}

int REPATTERN::get_next_byte() {
    return read_index < used ? buffer[read_index++] : 0;
}

int REPATTERN::get_next_token() {
    if (read_index >= used) {
        return 0;
    }
    int byte = buffer[read_index++];
    if (byte != 0) {
        return byte;
    }
    if (read_index >= used) {
        return 0;
    }
    int kind = buffer[read_index++];
    if (kind != WIDE_MARK) {
        return 256 + kind;
    }
    int code = 0;
    for (int i = 0; i < 3; i++) {
        code = code << 8 | get_next_byte();
    }
    return RE_WIDE + code;
}

// ---- REGEXP: compiling ----

REGEXP::REGEXP() : nclasses(0), pattern_text(nullptr), compiled(0), nrepeats(0) {
    init();
}

REGEXP::~REGEXP() {
    init();
}

void REGEXP::init() {
    for (int i = 0; i < nclasses; i++) {
        delete classes[i];
    }
    nclasses = 0;
    std::free(pattern_text);
    pattern_text = nullptr;
    scan = 0;
    tokens.reset_pattern();
    std::fill(std::begin(startp), std::end(startp), nullptr);
    std::fill(std::begin(endp), std::end(endp), nullptr);
    subject = nullptr;
    subject_length = 0;
    minlen = 0;
    first_char = 0;
    anchored = 0;
    last_error = nullptr;
    magic = 0;
    ignorecase = 0;
    steps.clear();
    nrepeats = 0;
}

int REGEXP::gettoken(int restart) {
    if (restart) {
        scan = 0;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(pattern_text) + scan;
    int c = p[0];
    if (c == '\0') {
        return 0;
    }
    if (c == '^' && scan == 0) {
        scan++;
        return RE_BOL;
    }
    if (c == '$' && p[1] == '\0') {
        scan++;
        return RE_EOL;
    }
    if (c == '\\') {
        int escaped = p[1];
        if (escaped == '\0') {
            scan++;  // a backslash that ends the pattern stands for itself
            return '\\';
        }
        scan += 2;
        switch (escaped) {
        case '.':
            return magic ? '.' : RE_ANY;
        case '*':
            return magic ? '*' : RE_STAR;
        case '+':
            return RE_PLUS;
        case '?':
            return RE_QUESTION;
        case '{':
            return RE_RANGE;
        case '<':
            return RE_BOW;
        case '>':
            return RE_EOW;
        case '@':
            return RE_CURSOR_WORD;
        case '(':
            if (next_group > 9) {
                last_error = "Too many \\(s";
                return RE_ERROR;
            }
            open_groups[open_count++] = next_group;
            return RE_OPEN + next_group++;
        case ')':
            if (open_count == 0) {
                last_error = "Mismatched \\)";
                return RE_ERROR;
            }
            return RE_CLOSE + open_groups[--open_count];
        default:
            if (utf8 && escaped >= 0x80) {
                int length = 1;
                int token = wide_token(p + 1, &length);
                scan += length - 1;
                return token;
            }
            return escaped;
        }
    }
    if (utf8 && c >= 0x80) {
        int length = 1;
        int token = wide_token(p, &length);
        scan += length;
        return token;
    }
    scan++;
    if (magic && c == '.') {
        return RE_ANY;
    }
    if (magic && c == '*') {
        return RE_STAR;
    }
    if (magic && c == '[') {
        if (nclasses == RE_NCLASSES) {
            last_error = "Too many []s";
            return RE_ERROR;
        }
        RECLASS *set = new RECLASS;
        classes[nclasses++] = set;
        if (!set->set_value(pattern_text + scan, utf8)) {
            last_error = set->get_last_error();
            return RE_ERROR;
        }
        scan += set->text_length();
        return RE_CLASS + nclasses - 1;
    }
    return c;
}

// Reads the digits, comma and closing brace after \{. Returns 1, or 0 with last_error set.
int REGEXP::read_range(int &minimum, int &maximum) {
    int token;
    minimum = 0;
    while (is_digit_token(token = gettoken(0))) {
        minimum = std::min(minimum * 10 + (token - '0'), MAX_COUNT);
    }
    if (token == '}') {
        maximum = minimum;
    } else if (token == ',') {
        maximum = 0;
        while (is_digit_token(token = gettoken(0))) {
            maximum = std::min(maximum * 10 + (token - '0'), MAX_COUNT);
        }
        if (maximum == 0) {
            maximum = RE_UNBOUNDED;
        }
    }
    if (token == RE_ERROR) {
        return 0;
    }
    if (token != '}') {
        last_error = "Bad characters after \\{";
        return 0;
    }
    if (maximum < minimum || maximum == 0 || minimum > 254) {
        last_error = "Invalid range for \\{ \\}";
        return 0;
    }
    maximum = std::min(maximum, RE_UNBOUNDED);
    return 1;
}

// The repetition token in token applies to the held item. Appends it, then reads the token after
// it into token. Returns 1, or 0 with last_error set.
int REGEXP::compile_repetition(int &token, int &held) {
    if (held >= RE_OPEN && held < RE_OPEN + RE_NGROUPS) {
        last_error = "Closure operator follows nothing";
        return 0;
    }
    if (!is_literal(held) && held != RE_ANY && !is_class(held)) {
        last_error = "Closure operators can only follow a normal character or . or []";
        return 0;
    }
    int minimum = 0;
    int maximum = 0;
    if (token == RE_RANGE && !read_range(minimum, maximum)) {
        return 0;
    }
    minlen += token == RE_RANGE ? minimum : token == RE_PLUS ? 1 : 0;
    tokens.append_token(token);
    if (token == RE_RANGE) {
        tokens.append_byte(minimum);
        tokens.append_byte(maximum);
    }
    if (first_item && token == RE_PLUS && is_byte(held)) {
        first_char = held;
    }
    first_item = 0;
    token = gettoken(0);
    if (token == RE_ERROR) {
        return 0;
    }
    if (is_repetition(token)) {
        last_error = "* or \\+ or \\? doubled up";
        return 0;
    }
    return 1;
}

// Appends the held token. Returns 1, or 0 with last_error set.
int REGEXP::emit(int held) {
    if (held == RE_BOL) {
        anchored = 1;
        return 1;
    }
    if (held == RE_CURSOR_WORD) {
        const char *word = get_cursor_word();
        if (word == nullptr) {
            last_error = "cursor not on word";
            return 0;
        }
        for (const char *c = word; *c != '\0';) {
            int length = 1;
            int token = utf8 ? wide_token(reinterpret_cast<const unsigned char *>(c), &length)
                             : static_cast<unsigned char>(*c);
            tokens.append_token(token);
            c += length;
        }
        first_item = 0;
        return 1;
    }
    tokens.append_token(held);
    return 1;
}

int REGEXP::regcomp(const char *pattern, int magic_flag) {
    if (pattern == nullptr || *pattern == '\0') {
        if (compiled) {
            return 1;
        }
        last_error = "No RE given";
        return 0;
    }
    init();
    compiled = 0;  // until this pattern has compiled, nothing usable is held
    pattern_text = strdup(pattern);
    magic = magic_flag;
    compiled_utf8 = utf8;
    next_group = 1;
    open_count = 0;
    int held = RE_OPEN;
    first_item = 1;
    for (int token = gettoken(1);; token = gettoken(0)) {
        if (held == 0) {
            tokens.append_token(RE_CLOSE);
            if (open_count != 0) {
                last_error = "Not enough \\)s";
                return 0;
            }
            compiled = 1;
            decode();
            return 1;
        }
        if (token == RE_ERROR) {
            return 0;
        }
        if (is_repetition(token)) {
            if (!compile_repetition(token, held)) {
                return 0;
            }
        } else if (is_literal(held)) {
            if (first_item) {
                first_char = is_byte(held) ? held : 0;
                first_item = 0;
            }
            minlen++;
        } else if (held == RE_ANY || is_class(held)) {
            first_item = 0;
            minlen++;
        }
        if (!emit(held)) {
            return 0;
        }
        held = token;
    }
}

// Turns the token list into steps, each item carrying the bounds of the repetition before it.
void REGEXP::decode() {
    steps.clear();
    nrepeats = 0;
    tokens.reset_index();
    for (;;) {
        int token = tokens.get_next_token();
        Step step{token, 1, 1, -1};
        if (is_repetition(token)) {
            step.min = token == RE_PLUS ? 1 : token == RE_RANGE ? tokens.get_next_byte() : 0;
            step.max = token == RE_QUESTION ? 1
                       : token == RE_RANGE  ? tokens.get_next_byte()
                                            : RE_UNBOUNDED;
            step.token = tokens.get_next_token();
            step.repeat = nrepeats++;
        }
        steps.push_back(step);
        if (step.token == RE_CLOSE || step.token == 0) {
            break;
        }
    }
    find_prefix();
}

// The literals every match begins with: the single literals from the start, passing over the
// marks of groups, which take no character.
void REGEXP::find_prefix() {
    prefix.clear();
    literal_only = false;
    for (const Step &step : steps) {
        bool group_mark = (step.token >= RE_OPEN && step.token < RE_OPEN + RE_NGROUPS) ||
                          (step.token > RE_CLOSE && step.token < RE_CLOSE + RE_NGROUPS);
        if (step.repeat >= 0 || !(is_literal(step.token) || group_mark)) {
            break;
        }
        if (step.token >= RE_WIDE) {
            break;
        }
        if (is_literal(step.token)) {
            prefix.push_back(static_cast<char>(step.token));
        }
    }
    // Only the whole match's marks besides the literals: the match is where they stand.
    literal_only = !prefix.empty() && steps.size() == prefix.size() + 2 &&
                   steps.front().token == RE_OPEN && steps.back().token == RE_CLOSE;
}

// ---- REGEXP: matching ----
//
// The matcher is greedy and backtracks over repetition counts only. Whether the rest of the list
// matches after a repeated item depends on nothing but the position where the rest starts, so
// one search remembers every (repeated item, position) that has failed and never tries it again;
// a failed span of positions is also kept whole so that the next try skips it at once. That keeps
// the search polynomial and small without changing which match is found.

int REGEXP::match_one(int c, int token) const {
    if (c == '\0') {
        return 1;
    }
    if (is_class(token)) {
        return classes[token - RE_CLASS]->matches(c) ? 0 : 1;
    }
    if (token == RE_ANY) {
        return 0;
    }
    if (token == c || (ignorecase && lower(token) == lower(c))) {
        return 0;
    }
    return 1;
}

int REGEXP::match_ascii(int c, int token) const {
    if (token == RE_ANY) {
        return 0;
    }
    if (is_class(token)) {
        return classes[token - RE_CLASS]->matches_code(static_cast<char32_t>(c), ignorecase != 0)
                   ? 0
                   : 1;
    }
    if (token >= RE_WIDE) {
        return match_code(static_cast<char32_t>(c), token);
    }
    return token == c || (ignorecase && lower(token) == lower(c)) ? 0 : 1;
}

int REGEXP::match_code(char32_t code, int token) const {
    if (is_class(token)) {
        return classes[token - RE_CLASS]->matches_code(code, ignorecase != 0) ? 0 : 1;
    }
    if (token == RE_ANY) {
        return 0;
    }
    char32_t wanted = token >= RE_WIDE ? wide_code(token) : static_cast<char32_t>(token);
    return wanted == code || (ignorecase && fold(wanted) == fold(code)) ? 0 : 1;
}

// The start of the character that ends at position (position - 1 for a byte of no sequence).
int REGEXP::boundary_before(int position) const {
    return utf8_start_before(subject, position);
}

bool REGEXP::inside_character(int position) const {
    const auto *text = reinterpret_cast<const unsigned char *>(subject);
    if (position >= subject_length || (text[position] & 0xC0) != 0x80) {
        return false;
    }
    int start = position;
    while (start > 0 && position - start < 3 && (text[start] & 0xC0) == 0x80) {
        start--;
    }
    return utf8_char_length(subject + start, subject + subject_length) > position - start;
}

int REGEXP::word_class_at(int position) const {
    if (position >= subject_length) {
        return 0;
    }
    return char_word_class(utf8_decode(subject + position, subject + subject_length, nullptr));
}

int REGEXP::word_class_before(int position) const {
    return position > 0 ? word_class_at(boundary_before(position)) : 0;
}

// In UTF-8 text a word is a run of one word class (see char_word_class), so a word of Latin
// letters ends where CJK ideographs begin. at_start: \<, else \>.
bool REGEXP::word_boundary(int position, bool at_start) const {
    int before = word_class_before(position);
    int at = word_class_at(position);
    if (at_start) {
        return before < 2 || (at >= 2 && at != before);
    }
    return at < 2 || (before >= 2 && before != at);
}

// wide_taken_by for * and \+: the run is remembered as taken_by remembers it, so that tries from
// many starts inside one run do not walk it again.
int REGEXP::wide_run(const Step &step, int position, int *lowest) {
    RepeatMemo &memo = memos[step.repeat];
    if (!memoize || memo.run_low > memo.run_end || position < memo.run_low ||
        position > memo.run_end) {
        bool joins = memoize && memo.run_low <= memo.run_end && position < memo.run_low;
        int end = step.token == RE_ANY ? subject_length : position;  // . takes every character
        while (end < subject_length && !(joins && end == memo.run_low)) {
            auto c = static_cast<unsigned char>(subject[end]);
            if (c < 0x80) {
                if (match_ascii(c, step.token) != 0) {
                    break;
                }
                end++;
                continue;
            }
            int length = 1;
            char32_t code = utf8_decode(subject + end, subject + subject_length, &length);
            if (match_code(code, step.token) != 0) {
                break;
            }
            end += length;
        }
        memo.run_end = joins && end == memo.run_low ? memo.run_end : end;
        memo.run_low = position;
    }
    int run = memo.run_end - position;
    *lowest = position;
    if (step.min == 1) {
        if (run == 0) {
            return -1;
        }
        *lowest += utf8_char_length(subject + position, subject + subject_length);
    }
    return run;
}

// Characters a repeated item takes from position in UTF-8 text, as bytes: as many as match, up to
// its maximum; *lowest becomes the end of its minimum. -1 when fewer than the minimum match.
int REGEXP::wide_taken_by(const Step &step, int position, int *lowest) {
    if (step.max == RE_UNBOUNDED && step.min <= 1) {
        return wide_run(step, position, lowest);
    }
    int end = position;
    int count = 0;
    *lowest = position;
    while ((step.max == RE_UNBOUNDED || count < step.max) && end < subject_length) {
        int length = 1;
        char32_t code = utf8_decode(subject + end, subject + subject_length, &length);
        if (match_code(code, step.token) != 0) {
            break;
        }
        end += length;
        if (++count == step.min) {
            *lowest = end;
        }
    }
    return count < step.min ? -1 : end - position;
}

bool REGEXP::failed_at(int repeat, int position) const {
    if (failed.empty()) {
        return false;
    }
    std::size_t bit = static_cast<std::size_t>(repeat) * (subject_length + 1) + position;
    return (failed[bit >> 6] >> (bit & 63)) & 1;
}

void REGEXP::mark_failed(int repeat, int position) {
    if (failed.empty()) {
        return;
    }
    std::size_t bit = static_cast<std::size_t>(repeat) * (subject_length + 1) + position;
    failed[bit >> 6] |= std::uint64_t{1} << (bit & 63);
}

// Characters the repeated item of step takes from position: as many as match, up to its maximum.
int REGEXP::taken_by(const Step &step, int position) {
    const auto *text = reinterpret_cast<const unsigned char *>(subject);
    RepeatMemo &memo = memos[step.repeat];
    if (!memoize || memo.run_low > memo.run_end || position < memo.run_low ||
        position > memo.run_end) {
        // A run that reaches the known one ends where the known one ends.
        bool joins = memoize && memo.run_low <= memo.run_end && position < memo.run_low;
        int end = position;
        while ((!joins || end < memo.run_low) && match_one(text[end], step.token) == 0) {
            end++;
        }
        memo.run_end = joins && end == memo.run_low ? memo.run_end : end;
        memo.run_low = position;
    }
    int run = memo.run_end - position;
    return step.max == RE_UNBOUNDED ? run : std::min(run, step.max);
}

// The highest end position of choice, at most its next one, not known to fail; -1 when none.
int REGEXP::next_untried(Choice &choice) {
    int repeat = steps[choice.step].repeat;
    const RepeatMemo &memo = memos[repeat];
    int end = choice.next;
    if (!memoize) {
        return end >= choice.lowest ? end : -1;
    }
    while (end >= choice.lowest) {
        if (end >= memo.failed_low && end <= memo.failed_high) {
            end = compiled_utf8 ? boundary_before(memo.failed_low) : memo.failed_low - 1;
        } else if (failed_at(repeat, end)) {
            end = compiled_utf8 ? boundary_before(end) : end - 1;
        } else {
            return end;
        }
    }
    return -1;
}

// Every end position of choice has failed: keep the span, joined to the known one when they touch.
void REGEXP::exhaust(const Choice &choice) {
    if (!memoize) {
        return;
    }
    RepeatMemo &memo = memos[steps[choice.step].repeat];
    bool none = memo.failed_low > memo.failed_high;
    if (!none && choice.lowest <= memo.failed_high + 1 && choice.highest >= memo.failed_low - 1) {
        memo.failed_low = std::min(memo.failed_low, choice.lowest);
        memo.failed_high = std::max(memo.failed_high, choice.highest);
        return;
    }
    for (int end = memo.failed_low; end <= memo.failed_high; end++) {
        mark_failed(steps[choice.step].repeat, end);
    }
    memo.failed_low = choice.lowest;
    memo.failed_high = choice.highest;
}

// Matches one item that is not repeated at position; advances position over what it takes.
int REGEXP::match_step(const Step &step, int &position) {
    int token = step.token;
    const auto *text = reinterpret_cast<const unsigned char *>(subject);
    if (token == RE_EOL) {
        return text[position] == '\0';
    }
    if (token == RE_BOW) {
        if (line_start && position == 0) {
            return 1;
        }
        return compiled_utf8 ? word_boundary(position, true) : !is_word_char(text[position - 1]);
    }
    if (token == RE_EOW) {
        return compiled_utf8 ? word_boundary(position, false) : !is_word_char(text[position]);
    }
    if (token >= RE_OPEN && token < RE_OPEN + RE_NGROUPS) {
        startp[token - RE_OPEN] = subject + position;
        return 1;
    }
    if (token > RE_CLOSE && token < RE_CLOSE + RE_NGROUPS) {
        endp[token - RE_CLOSE] = subject + position;
        return 1;
    }
    if (compiled_utf8 && token != 0) {
        if (position >= subject_length) {
            return 0;
        }
        if (text[position] < 0x80) {
            if (match_ascii(text[position], token) != 0) {
                return 0;
            }
            position++;
            return 1;
        }
        int length = 1;
        char32_t code = utf8_decode(subject + position, subject + subject_length, &length);
        if (match_code(code, token) != 0) {
            return 0;
        }
        position += length;
        return 1;
    }
    if (token == 0 || match_one(text[position], token) != 0) {
        return 0;
    }
    position++;
    return 1;
}

// Runs the steps from step on at position until the list ends (MATCHED), an item fails (FAILED)
// or a repeated item needs a choice of count (CHOOSE, pushed on choices).
REGEXP::Advance REGEXP::advance(int step, int position) {
    for (;; step++) {
        const Step &current = steps[step];
        if (current.repeat >= 0 && compiled_utf8) {
            int lowest = position;
            int taken = wide_taken_by(current, position, &lowest);
            if (taken < 0) {
                return FAILED;
            }
            choices.push_back({step, lowest, position + taken, position + taken});
            return CHOOSE;
        }
        if (current.repeat >= 0) {
            int taken = taken_by(current, position);
            if (taken < current.min) {
                return FAILED;
            }
            choices.push_back({step, position + current.min, position + taken, position + taken});
            return CHOOSE;
        }
        if (current.token == RE_CLOSE) {
            endp[0] = subject + position;
            return MATCHED;
        }
        if (!match_step(current, position)) {
            return FAILED;
        }
    }
}

// The innermost choice's current count has failed: remember it and move to the next count.
void REGEXP::fail_choice() {
    Choice &choice = choices.back();
    mark_failed(steps[choice.step].repeat, choice.next);
    choice.next = compiled_utf8 ? boundary_before(choice.next) : choice.next - 1;
}

int REGEXP::match(int position) {
    choices.clear();
    int step = 0;
    for (;;) {
        Advance outcome = advance(step, position);
        if (outcome == MATCHED) {
            return 1;
        }
        if (outcome == FAILED) {
            if (choices.empty()) {
                return 0;
            }
            fail_choice();
        }
        for (;;) {
            if (choices.empty()) {
                return 0;
            }
            Choice &choice = choices.back();
            int end = next_untried(choice);
            if (end >= 0) {
                choice.next = end;
                step = choice.step + 1;
                position = end;
                break;
            }
            exhaust(choice);
            choices.pop_back();
            if (choices.empty()) {
                return 0;
            }
            fail_choice();
        }
    }
}

void REGEXP::prepare_memos() {
    memos.assign(nrepeats, RepeatMemo{1, 0, 1, 0});
    std::size_t bits = static_cast<std::size_t>(nrepeats) * (subject_length + 1);
    if (nrepeats == 0 || !memoize || bits > MAX_FAILED_BITS) {
        failed.clear();  // the spans alone still bound the common cases
        return;
    }
    failed.assign((bits + 63) / 64, 0);
}

int REGEXP::regexec(const char *string, int at_line_start, int ignorecase_flag) {
    if (string == nullptr) {
        return 0;
    }
    return regexec(string, static_cast<int>(std::strlen(string)), at_line_start, ignorecase_flag);
}

// The first position from position on where the whole literal prefix stands; -1 when none.
int REGEXP::prefix_at(const unsigned char *text, int position) const {
    const auto *at = text + position;
    const auto *end = text + subject_length;
    const std::size_t length = prefix.size();
    while (static_cast<std::size_t>(end - at) >= length) {
        at = static_cast<const unsigned char *>(std::memchr(at, prefix[0], end - at - length + 1));
        if (at == nullptr) {
            return -1;
        }
        if (std::memcmp(at + 1, prefix.data() + 1, length - 1) == 0) {
            return static_cast<int>(at - text);
        }
        at++;
    }
    return -1;
}

// The first position from position on where a match can start: where the whole literal prefix
// (or, ignoring case, its first letter) stands; -1 when there is none.
int REGEXP::next_candidate(const unsigned char *text, int position) const {
    if (first_char == 0) {
        return position;
    }
    const void *found = nullptr;
    if (ignorecase) {
        for (; position < subject_length; position++) {
            if (match_one(text[position], first_char) == 0) {
                return position;
            }
        }
        return -1;
    }
    if (prefix.size() > 1 && prefix[0] == first_char) {
        return prefix_at(text, position);
    }
    found = std::memchr(text + position, first_char, subject_length - position);
    return found != nullptr ? static_cast<int>(static_cast<const unsigned char *>(found) - text)
                            : -1;
}

int REGEXP::regexec(const char *string, int length, int at_line_start, int ignorecase_flag) {
    if (!compiled || string == nullptr) {
        return 0;
    }
    ignorecase = ignorecase_flag;
    subject = string;
    subject_length = length;
    line_start = at_line_start;
    std::fill(std::begin(startp), std::end(startp), nullptr);
    std::fill(std::begin(endp), std::end(endp), nullptr);
    const auto *text = reinterpret_cast<const unsigned char *>(string);
    if (literal_only && memoize && !ignorecase && !anchored) {
        // The pattern is its literals: the leftmost match is where they first stand.
        int at = subject_length >= static_cast<int>(prefix.size()) ? prefix_at(text, 0) : -1;
        if (at < 0) {
            return 0;
        }
        startp[0] = string + at;
        endp[0] = string + at + prefix.size();
        return 1;
    }
    prepare_memos();
    if (anchored) {
        if (!at_line_start) {
            return 0;
        }
        if (first_char != 0 && match_one(text[0], first_char) != 0) {
            return 0;
        }
        return subject_length >= minlen && match(0);
    }
    for (int position = 0; position <= subject_length; position++) {
        position = next_candidate(text, position);
        if (position < 0) {
            return 0;
        }
        if (compiled_utf8 && inside_character(position)) {
            continue;  // a match starts at a character's start
        }
        if (match(position)) {
            return 1;
        }
        if (subject_length - position < minlen) {
            return 0;
        }
    }
    return 0;
}

}  // namespace quill
