// The editor's binding of the pattern engine: compiling with the options, the previous pattern,
// the word under the cursor for \@, and reporting errors.
#pragma once

#include "regex/regexp.h"

namespace quill {

// A pattern compiled for the editor: \@ is the word under the cursor.
class LREGEXP : public REGEXP {
public:
    const char *get_cursor_word() override;
};

extern int report_in_box;  // report the next pattern error in a box (set by win_regcomp)

// A new compiled pattern (the caller owns it), or null after the error has been reported. An
// empty pattern means the previous one; report_in_box sends errors to a message box.
LREGEXP *win_regcomp(int report_in_box, const char *pattern);
LREGEXP *regcomp(const char *pattern);  // errors on the message line
void free_win_regcomp(REGEXP *re);      // null is allowed

// 1 when re matches in string under the option ignorecase. Pre: when at_line_start is 0, the
// byte before string is readable.
int regexec(REGEXP *re, const char *string, int at_line_start);
// The same, with the string's length known. Pre: string[length] is its NUL.
int regexec(REGEXP *re, const char *string, int length, int at_line_start);

void regerror(const char *text);  // shows "RE error: <text>"

// Back to a freshly started editor: no previous pattern, no previous replacement.
void lregexp_reset();

}  // namespace quill
