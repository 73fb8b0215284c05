/*
 * Compiles patterns under the editor's options and runs them. Both compile calls meet in
 * win_regcomp, which also recalls the previous pattern. Magic and text encoding are fixed at
 * compile time, while ignorecase is read at each match.
 */
#include "regex/lregexp.h"

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "regex/regsub.h"
#include "regex/sclass.h"
#include "term/tio.h"
#include "visual/vi.h"

namespace quill {

int report_in_box = 0;

namespace {
PREVIOUS previous_pattern;  // the last non-empty pattern given to win_regcomp

void report(const char *text) {
    if (report_in_box) {
        // Cleared before showing, so one request covers one error.
        report_in_box = 0;
        editor_shell().message_box(text);
    } else {
        regerror(text);
    }
}
}  // namespace

const char *LREGEXP::get_cursor_word() {
    return quill::get_cursor_word(cursor);
}

LREGEXP *win_regcomp(int in_box, const char *pattern) {
    report_in_box = in_box;
    // Stored before compiling, so even a pattern that fails to compile is what an empty one
    // recalls next.
    if (pattern != nullptr && *pattern != '\0') {
        previous_pattern.set_value(pattern);
    }
    pattern = previous_pattern.get_value();
    if (pattern == nullptr) {
        report("No previous RE");
        return nullptr;
    }
    auto *re = new LREGEXP;
    // Must precede regcomp, which reads the flag while tokenizing and keeps it for matching.
    re->set_utf8(text_is_utf8() ? 1 : 0);
    if (!re->regcomp(pattern, o_magic[0])) {
        report(re->get_last_error());
        delete re;
        return nullptr;
    }
    return re;
}

LREGEXP *regcomp(const char *pattern) {
    return win_regcomp(0, pattern);
}

void free_win_regcomp(REGEXP *re) {
    delete re;
}

int regexec(REGEXP *re, const char *string, int at_line_start) {
    // A null re, as a failed compile returns, matches nothing.
    return re != nullptr && re->regexec(string, at_line_start, o_ignorecase[0]);
}

int regexec(REGEXP *re, const char *string, int length, int at_line_start) {
    return re != nullptr && re->regexec(string, length, at_line_start, o_ignorecase[0]);
}

void regerror(const char *text) {
    msg("RE error: %s", text);
}

void lregexp_reset() {
    previous_pattern.set_value(nullptr);
    report_in_box = 0;
    regsub_reset();
    regexp_reset();
}

}  // namespace quill
