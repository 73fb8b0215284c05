// The pattern engine: character classes, the token list and the compiled pattern with its matcher.
// It knows nothing of the editor: the options arrive as arguments and the word under the cursor
// (for \@) comes from the virtual get_cursor_word().
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace quill {

// Token values: 1..255 are literal characters, the rest special items.
constexpr int RE_BOL = 256;          // ^ (only recorded as the anchored flag)
constexpr int RE_EOL = 257;          // $
constexpr int RE_BOW = 258;          // \<
constexpr int RE_EOW = 259;          // \>
constexpr int RE_ANY = 260;          // .
constexpr int RE_CURSOR_WORD = 261;  // \@ (replaced by the word's characters, never stored)
constexpr int RE_STAR = 262;         // * : zero or more of the next item
constexpr int RE_PLUS = 263;         // \+ : one or more
constexpr int RE_QUESTION = 264;     // \? : zero or one
constexpr int RE_RANGE = 265;        // \{m,n\} : followed by the bytes m and n
constexpr int RE_CLASS = 266;        // 266..275: class 0..9
constexpr int RE_OPEN = 276;         // 276..285: start of group 0..9
constexpr int RE_CLOSE = 286;        // 286..295: end of group 0..9
constexpr int RE_ERROR = -1;         // what the tokenizer returns after an error
constexpr int RE_UNBOUNDED = 255;    // a \{ \} maximum meaning no bound
constexpr int RE_NGROUPS = 10;       // groups 0..9, group 0 being the whole match
constexpr int RE_NCLASSES = 10;      // classes per pattern
constexpr int RE_WIDE = 0x1000000;   // RE_WIDE + code point: a literal character beyond ASCII
                                     // (UTF-8 patterns only; an invalid byte b is 0x110000 + b)

// One bracketed character class: a 256-bit membership set.
class RECLASS {
public:
    RECLASS() { init_reclass(); }

    // Builds the set from the class text after "[" (up to and including the closing "]").
    // Returns 1, or 0 with the last error set. Pre: text is NUL-terminated.
    // In UTF-8 (utf8 not 0) the class takes characters and ranges by code point.
    int set_value(const char *text, int utf8 = 0);
    int matches(int c) const { return bits[(c & 0xFF) >> 3] & (1 << (c & 7)); }
    // Whether the code point (from UTF-8 text) is in a class made with utf8; with fold_case
    // (ignorecase) a letter is in it when its lower or upper case is.
    bool matches_code(char32_t code, bool fold_case = false) const;
    void init_reclass();
    const char *get_last_error() const { return last_error; }
    int text_length() const { return consumed; }  // bytes of class text the last set_value used

private:
    void add(int c) { bits[c >> 3] |= static_cast<unsigned char>(1 << (c & 7)); }
    bool member(char32_t code) const;  // in the set as built, before complementing
    int set_utf8_value(const char *text, const unsigned char *p, bool negated);

    unsigned char bits[32];                           // bit c of byte c/8, low bit first
    std::vector<std::pair<char32_t, char32_t>> wide;  // UTF-8: ranges of code points from 0x80 on
    bool complement = false;                          // UTF-8: the class is [^...]
    const char *last_error;                           // text of the last error, null when none
    int consumed;  // bytes of text used, including the closing "]"
};

// A growable list of tokens: a token below 256 is one byte, any other a 0 byte and the value - 256.
class REPATTERN {
public:
    REPATTERN() { init(); }
    ~REPATTERN() { reset_pattern(); }
    REPATTERN(const REPATTERN &) = delete;
    REPATTERN &operator=(const REPATTERN &) = delete;

    void append_token(int token);
    void append_byte(int value);  // a raw byte (the bounds of \{ \})
    int get_next_token();         // 0 past the end
    int get_next_byte();          // 0 past the end
    void reset_index() { read_index = 0; }
    void reset_pattern();
    void init();
    void set_extent(unsigned step) { extent = step ? step : 32; }

private:
    unsigned char *buffer;  // owned, null when empty
    unsigned read_index;    // next byte to read
    unsigned used;          // bytes used
    unsigned last_used;     // index of the last byte used
    unsigned extent;        // growth step in bytes
    unsigned allocated;     // bytes allocated
};

// A compiled pattern and its matcher. Instances are made with new and live until deleted.
class REGEXP {
public:
    REGEXP();
    virtual ~REGEXP();
    REGEXP(const REGEXP &) = delete;
    REGEXP &operator=(const REGEXP &) = delete;

    // Compiles pattern; an empty pattern keeps what is already compiled. Returns 1, or 0 with
    // get_last_error() set.
    int regcomp(const char *pattern, int magic);
    // 1 when the pattern matches somewhere in string (the leftmost match). Pre: when
    // at_line_start is 0, the byte before string is readable (string points into a line).
    int regexec(const char *string, int at_line_start, int ignorecase);
    // The same, with the string's length known. Pre: string[length] is its NUL.
    int regexec(const char *string, int length, int at_line_start, int ignorecase);
    const char *exec_startp(int n) const { return n >= 0 && n < RE_NGROUPS ? startp[n] : nullptr; }
    const char *exec_endp(int n) const { return n >= 0 && n < RE_NGROUPS ? endp[n] : nullptr; }
    int exec_minlen() const { return minlen; }
    // The literals every match begins with, as written (when case is not ignored, a match can
    // start only where they stand); empty when there are none.
    const std::vector<char> &literal_prefix() const { return prefix; }
    const char *get_last_error() const { return last_error; }
    void init();

    // The word under the editor's cursor for \@, or null; the editor's derived class overrides it.
    virtual const char *get_cursor_word() { return nullptr; }

    // With 0, the matcher forgets nothing between tries and tries a pattern of plain literals
    // like any other (the plain backtracking search, which finds the same match far more
    // slowly): for checking the memo and the search for literals against it.
    void set_memoize(int on) { memoize = on; }
    int repeat_count() const { return nrepeats; }  // repeated items in the compiled list
    // With 1, the next regcomp reads the pattern and regexec the text as UTF-8: . and [] take a
    // character, \< \> and ignorecase follow the letters of every script.
    void set_utf8(int on) { utf8 = on; }

    int gettoken(int restart);
    int match_one(int c, int token) const;

private:
    // One item of the decoded token list: a literal, ., a class, a zero-width item or a group
    // mark, with the bounds of its repetition when one precedes it.
    struct Step {
        int token;   // token value of the item
        int min;     // repetition minimum (1 without repetition)
        int max;     // repetition maximum, RE_UNBOUNDED meaning the subject length
        int repeat;  // index among the repeated items, -1 when not repeated
    };
    // A pending choice of a repeated item: how many characters it takes.
    struct Choice {
        int step;     // index of the repeated step
        int lowest;   // lowest end position allowed (start + minimum)
        int highest;  // the greedy end position (start + characters taken)
        int next;     // next end position to try
    };
    // What one match attempt knows about a repeated item.
    struct RepeatMemo {
        int failed_low,
            failed_high;       // all end positions in this span fail the rest; low > high: none
        int run_low, run_end;  // positions run_low..run_end-1 all match the item; run_end does not
    };

    enum Advance { MATCHED, FAILED, CHOOSE };  // how a run of steps ended

    int compile_repetition(int &token, int &held);
    int read_range(int &minimum, int &maximum);
    int emit(int held);
    void decode();
    void find_prefix();
    int next_candidate(const unsigned char *text, int position) const;
    int prefix_at(const unsigned char *text, int position) const;
    void prepare_memos();
    int match(int position);
    Advance advance(int step, int position);
    int match_step(const Step &step, int &position);
    int match_code(char32_t code, int token) const;
    int match_ascii(int c, int token) const;  // match_code for an ASCII character
    int wide_taken_by(const Step &step, int position, int *lowest);
    int wide_run(const Step &step, int position, int *lowest);
    int boundary_before(int position) const;
    bool inside_character(int position) const;
    int word_class_before(int position) const;  // 0 at the start of the subject
    int word_class_at(int position) const;      // 0 at its end
    bool word_boundary(int position, bool at_start) const;
    int taken_by(const Step &step, int position);
    int next_untried(Choice &choice);
    void exhaust(const Choice &choice);
    void fail_choice();
    bool failed_at(int repeat, int position) const;
    void mark_failed(int repeat, int position);

    RECLASS *classes[RE_NCLASSES];  // owned
    int nclasses;                   // classes in use
    char *pattern_text;             // owned copy of the pattern, null when none
    int scan;                       // compile scan position in pattern_text
    REPATTERN tokens;               // the compiled token list
    const char
        *startp[RE_NGROUPS];  // start of each group in the matched string, null when not passed
    const char *endp[RE_NGROUPS];  // end of each group
    const char *subject;           // the string last given to regexec
    int subject_length;            // its length
    int compiled;                  // a usable token list is held
    int minlen;                    // fewest characters any match can have
    int first_char;                // literal every match begins with, 0 = unknown
    int anchored;                  // the pattern began with ^
    const char *last_error;        // text of the last compile error, null when none
    int magic;                     // the magic flag given to regcomp
    int ignorecase;                // the ignorecase flag given to regexec
    int first_item;                // compiling: no item that takes a character emitted yet
    int line_start;                // the subject begins a line
    int memoize = 1;               // remember failed tries (see set_memoize)
    int utf8 = 0;                  // patterns and text are UTF-8 (see set_utf8)
    int compiled_utf8 = 0;         // the token list was compiled so

    std::vector<Step> steps;            // the token list decoded for matching
    std::vector<char> prefix;           // literals every match begins with; empty when none
    bool literal_only = false;          // the pattern is nothing but the literals of prefix
    int nrepeats;                       // repeated steps in steps
    std::vector<Choice> choices;        // pending choices of one match attempt
    std::vector<RepeatMemo> memos;      // per repeated step
    std::vector<std::uint64_t> failed;  // bit (repeat, end position): the rest fails from there
};

// Back to a freshly started editor: the shared group numbering of the compiler.
void regexp_reset();

}  // namespace quill
