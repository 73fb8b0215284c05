// The option table and the set command's work: defaults, assignments, listing and saving.
#pragma once

#include <cstdint>

namespace quill {

// Kinds of option.
constexpr std::uint8_t OPT_BOOLEAN = 0;  // one byte, 0 off
constexpr std::uint8_t OPT_NUMBER = 1;   // three bytes: value, minimum, maximum
constexpr std::uint8_t OPT_STRING = 2;   // NUL-terminated array of the table's size

// Flag bits of an option.
constexpr std::uint8_t OPT_SET = 0x01;     // given a value since start-up: listed and saved
constexpr std::uint8_t OPT_CANSET = 0x02;  // may be changed
constexpr std::uint8_t OPT_RCONLY = 0x04;  // with OPT_CANSET: only while the buffer is empty
constexpr std::uint8_t OPT_NOSAVE = 0x08;  // never written by mkexrc
constexpr std::uint8_t OPT_REDRAW = 0x20;  // changing it redraws the whole screen
constexpr std::uint8_t OPT_UNSAFE = 0x40;  // may not be changed while safer is on

// One option: its names, kind, the variable that holds it.
struct OPTIONS {
    const char *name;    // full name; null ends the table
    const char *abbr;    // short name, also accepted by set
    std::uint8_t type;   // OPT_BOOLEAN, OPT_NUMBER or OPT_STRING
    std::uint8_t flags;  // OPT_* bits at start-up
    int size;            // bytes of a string's storage (terminator included); 0 for the others
    char *value;         // the o_ variable
    const char *const *choices =
        nullptr;  // the only values a string may take, ended by null; null: any
};

constexpr int NOPTS = 64;                 // options in the table
extern const OPTIONS opts[NOPTS + 1];     // the table in its order, ended by a null name
extern std::uint8_t optflags[NOPTS + 1];  // OPT_* bits of each option, changed at run time

// Start-up work, called once after the screen layer is up: shell, term, pcbios, directory,
// the screen size, scroll, window and nearscroll, and the flash rule.
void initopts();
// The encoding the locale names: "utf-8" when the codeset of the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty is UTF-8, "cp1252" otherwise (also with no locale at all).
const char *locale_encoding();
// The argument of :set: blank-separated assignments; the text is changed in place.
void setopts(char *assignments);
// Lists every option (all) or those given a value, in columns that fit the screen.
void dumpopts(bool all);
// Writes the options given a value as set commands to the open file fd.
void saveopts(int fd);

// Index of the option called name (full or short), or -1.
int findopt(const char *name);

// Every option's flags back to their table values (for tests and start-up).
void opts_reset();

}  // namespace quill
