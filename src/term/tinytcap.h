// The terminal description reader: TERMCAP, the built-in descriptions, then the system's
// terminfo database, with the few lookups the screen layer needs.
#pragma once

namespace quill {

// The built-in description of an ANSI terminal: a terminal whose type is unknown or unset is
// driven with it.
constexpr const char *ANSI_FALLBACK = "builtin-ansi";

// Selects the description of the terminal type name; 1 when found, 0 when not. buffer is unused
// (the description is kept here) and may be null.
int tgetent(char *buffer, const char *name);
int tgetnum(const char *name);   // a numeric field (name#digits), or -1
int tgetflag(const char *name);  // 1 when the flag field is present
// Copies a string field (\E becomes ESC) to *area, advances *area past it and returns the copy,
// or null. A value that would not fit before area_end (when given) counts as absent.
char *tgetstr(const char *name, char **area, const char *area_end = nullptr);
// A cursor-motion string for cm, in a static buffer.
char *tgoto(const char *cm, int column, int row);
// Passes each character of string to output (padding of system descriptions is applied there).
void tputs(const char *string, int count, void (*output)(int));

bool tcap_system();  // the current description came from the system's terminfo database
void tcap_reset();   // no description selected (for tests)

}  // namespace quill
