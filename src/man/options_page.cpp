// Fills in the manual page's template: "@OPTIONS@" becomes one entry for every option of the
// editor's option table (names, kind, default, range or room, the rules that limit changing it),
// "@VERSION@" the program's version. Run by the build, so the page follows the table.
//
//   quill-manpage TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "ex/opts.h"

namespace {

using quill::OPTIONS;

// What each option does. An option missing here is still listed, with its facts alone.
struct About {
    // Must equal the option's full name exactly, letter case included; about() compares it with
    // the table's name, not with the abbreviation.
    const char *name;
    // Plain prose without roff markup, since entry() escapes every backslash. A period followed by
    // a blank ends an output line, so an abbreviation written that way inside a sentence would be
    // split too.
    const char *text;
};

// The order here does not affect the page, which follows quill::opts. If a name appeared twice,
// about() would return the first text.
constexpr About ABOUT[] = {
    {"autoindent", "New lines copy the indentation of the line before."},
    {"autoprint", "Ex mode prints the current line after a change."},
    {"autotab", "Shifted indentation may use tabs."},
    {"autowrite", "Leaving a modified file writes it first."},
    {"beautify", "Control characters other than tab, newline and form feed are dropped when a "
                 "file is read."},
    {"cc", "The compiler that :cc runs."},
    {"charattr", "Character attributes in the display."},
    {"columns", "The screen's width in characters; at start-up the screen's width."},
    {"controlz", "A Ctrl-Z is written at the end of saved files; at start-up the ControlZ value "
                 "of the program settings (off when the settings file has none)."},
    {"digraph", "Digraph entry in input mode."},
    {"directory", "The folder of temp files and filter files; at start-up TMPDIR, TMP or TEMP."},
    {"edcompatible", "The substitute flags persist from one command to the next."},
    {"encoding", "How the text of a file is read: utf-8, or cp1252 (every byte a character); at "
                 "start-up utf-8 in a UTF-8 locale, else cp1252. A file that is not valid UTF-8 "
                 "is edited as cp1252, and the message on reading it says so."},
    {"equalprg", "The filter of the visual = operator."},
    {"errorbells", "Beep on errors."},
    {"exrc", "Run the start-up file finch.rc of the current folder."},
    {"exrefresh", "Refresh after every line of ex output."},
    {"flash", "A visible bell in place of the audible one; at start-up off, and fixed, when the "
              "terminal has no visible bell."},
    {"flipcase", "Pairs of lower- and upper-case letters beyond ASCII (stored and listed only)."},
    {"hideformat", "Formatter command lines are hidden."},
    {"ignorecase", "Searches ignore case."},
    {"inputmode", "Visual mode starts in input mode."},
    {"keytime", "Tenths of a second allowed between the keys of a mapped sequence (the wait after "
                "an Escape on a terminal is ESCDELAY)."},
    {"keywordprg", "The program that K runs for the word under the cursor."},
    {"lines", "The screen's height in lines; at start-up the screen's height."},
    {"list", "Tabs and line ends are shown."},
    {"magic", "Full regular-expression syntax in patterns."},
    {"make", "The program that :make runs."},
    {"mesg", "Stored and listed only."},
    {"modelines", "Stored and listed only."},
    {"more", "Pause when ex output fills the screen."},
    {"nearscroll", "The distance up to which the screen scrolls instead of being redrawn; at "
                   "start-up the screen's height."},
    {"newfile", "Set by reading a file: on when the file did not exist."},
    {"novice", "Simpler behaviour: report 1, showmode on, magic off."},
    {"number", "Line numbers are shown."},
    {"optimize", "Read by the key reader."},
    {"paragraphs", "Formatter macros (two letters each) that start paragraphs."},
    {"pcbios", "The screen is the editor's own window, not driven through terminal strings; set "
               "at start-up."},
    {"prompt", "Ex mode shows \":\" as its prompt."},
    {"readonly", "Files are read as read-only (they are written only with !)."},
    {"remap", "Maps may expand into other maps."},
    {"report", "The least number of changed lines that is reported."},
    {"ruler", "The cursor's position is shown."},
    {"safer", "Unsafe commands and options are refused; it cannot be turned off again."},
    {"scroll", "Lines moved by ^D and ^U; at start-up half the screen's height, less one."},
    {"sections", "Formatter macros (two letters each) that start sections."},
    {"shell", "The command interpreter for :!, filters, :make and K; at start-up SHELL."},
    {"showmatch", "The matching bracket is shown while typing."},
    {"showmode", "The input mode is shown."},
    {"shiftwidth", "Columns per shift step."},
    {"sidescroll", "Columns moved by horizontal scrolling."},
    {"sync", "Written blocks of the temp file are handed to the disk after changes."},
    {"tabstop", "Columns per tab."},
    {"taglength", "Stored and listed only."},
    {"tags", "The tags files to search, separated by blanks."},
    {"tagstack", "Tag jumps are remembered for :pop and ^T."},
    {"term", "The terminal's type; set at start-up."},
    {"terse", "Stored and listed only."},
    {"timeout", "Shares its value with keytime: off makes keytime 0, on makes it 1."},
    {"warn", "Warnings of searches, shell commands and keyword lookups."},
    {"window", "Lines of the text window (0: the whole screen); at most the screen's height."},
    {"wrapmargin", "Lines are broken automatically this many columns from the right margin."},
    {"wrapscan", "Searches wrap around the end of the buffer."},
    {"writeany", "Writing may overwrite existing files without !."},
};

// Linear search by content. An option without an entry gives a warning and null, and entry() then
// leaves the description out; the exit status is not affected.
const char *about(const char *name) {
    for (const About &entry : ABOUT) {
        if (std::string(entry.name) == name) {
            return entry.text;
        }
    }
    std::cerr << "quill-manpage: warning: the option \"" << name
              << "\" has no description in src/man/options_page.cpp\n";
    return nullptr;
}

// Descriptions of options the table no longer has are said aloud, so they do not linger.
void check_descriptions() {
    // The opposite check to the one in about(): it goes from descriptions to options. A negative
    // findopt result counts as no such option, and the run continues after the warning.
    for (const About &entry : ABOUT) {
        if (quill::findopt(entry.name) < 0) {
            std::cerr << "quill-manpage: warning: \"" << entry.name
                      << "\" is described but is no option\n";
        }
    }
}

// Text as roff reads it in running text: backslashes escaped, a leading "." or "'" made plain.
std::string roff(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            // A bare backslash would start a roff escape, while \e prints one: a\b becomes a\eb.
            out += "\\e";
        } else {
            out += c;
        }
    }
    // A line starting with either mark would be taken as a roff request and vanish from the page;
    // \& has no width and shields it. Only the first character of the whole text is examined, so
    // later sentences of a description must not start with one.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

// True when every byte lies in 0x20 to 0x7e. The casts make bytes from 0x80 up compare as 128 to
// 255 whether or not char is signed.
bool printable(const std::string &text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            return false;
        }
    }
    return true;
}

// One unprintable byte turns the whole value into hexadecimal: the bytes 1B 41 give "the bytes 1B
// 41 (hexadecimal)".
std::string string_default(const std::string &value) {
    if (value.empty()) {
        return "empty";
    }
    if (printable(value)) {
        // The quote escapes are added outside roff(), which would otherwise escape their
        // backslashes and print them literally.
        return "\\(lq" + roff(value) + "\\(rq";
    }
    std::string bytes = "the bytes";
    for (char c : value) {
        // Room for a blank, two digits and the NUL. The cast keeps the number at FF or below; a
        // negative char would print as eight digits and be cut off.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
        bytes += hex;
    }
    return bytes + " (hexadecimal)";
}

// Reads defaults straight from the table, as nothing in this program sets an option first. The
// result has no final newline; entry() adds it.
std::string facts(const OPTIONS &option) {
    std::ostringstream out;
    // A number option keeps three bytes in value: default, minimum, maximum. They are read
    // unsigned so that limits above 127 stay positive, and converted to int so that the stream
    // prints digits, not characters.
    const auto *number = reinterpret_cast<const unsigned char *>(option.value);
    switch (option.type) {
    case quill::OPT_BOOLEAN:
        out << "On or off; default " << (option.value[0] != 0 ? "on" : "off") << ".";
        break;
    case quill::OPT_NUMBER:
        out << "A number from " << int(number[1]) << " to " << int(number[2]) << "; default "
            << int(number[0]) << ".";
        break;
    default:
        if (option.choices != nullptr) {
            out << "One of";
            for (int i = 0; option.choices[i] != nullptr; i++) {
                // Looks one ahead for the closing null to choose the separator: a, b and c give
                // "One of a, b or c", a single choice just "One of a".
                out << (i == 0                             ? " "
                        : option.choices[i + 1] == nullptr ? " or "
                                                           : ", ")
                    << roff(option.choices[i]);
            }
        } else {
            // The value is read as a NUL-terminated string, so one byte of size is not room for
            // text: size 16 gives 15.
            out << "Text of at most " << option.size - 1 << " bytes";
        }
        out << "; default " << string_default(option.value) << ".";
        break;
    }
    // The flags are independent, so several sentences may follow, each on its own line. This one
    // is printed when its flag is missing, the others when theirs is set.
    if (!(option.flags & quill::OPT_CANSET)) {
        out << "\nIt cannot be changed.";
    }
    if (option.flags & quill::OPT_RCONLY) {
        out << "\nIt can be set only before a file is read (in EXINIT or the start-up file).";
    }
    if (option.flags & quill::OPT_UNSAFE) {
        out << "\nRefused while safer is on.";
    }
    if (option.flags & quill::OPT_NOSAVE) {
        out << "\nNever saved by :mkexrc.";
    }
    return out.str();
}

std::string replaced(std::string text, const std::string &from, const std::string &to);

// Builds a .TP paragraph, where the line after .TP is the tag and the rest the indented body, so
// the tag must come before the facts. The closing newline lets the next entry's .TP start a line.
std::string entry(const OPTIONS &option) {
    std::string name = roff(option.name);
    std::string abbr = roff(option.abbr);
    std::string text = ".TP\n";
    // .BR alternates bold and roman, so the quoted comma and blank form one roman argument between
    // two bold names. Equal name and abbreviation are printed once.
    text += name == abbr ? ".B " + name + "\n" : ".BR " + name + " \", \" " + abbr + "\n";
    text += facts(option) + "\n";
    if (const char *what = about(option.name)) {
        // One sentence a line, as roff wants them.
        text += replaced(roff(what), ". ", ".\n") + "\n";
    }
    return text;
}

// The table ends at the entry whose name is null.
std::string options_section() {
    std::string text;
    for (int i = 0; quill::opts[i].name != nullptr; i++) {
        text += entry(quill::opts[i]);
    }
    return text;
}

// Works on its own copy of text. The search resumes behind the inserted text, so a replacement
// that contains the pattern is not expanded again. The pattern must not be empty, as it would
// match at every position and the loop would not end.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

// Returns 2 for a wrong call and 1 for a file or template problem; warnings about descriptions
// still give 0.
int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: quill-manpage TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "quill-manpage: can't read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream page;
    page << in.rdbuf();
    std::string text = page.str();
    // Tested before the output is opened, so a bad or empty template leaves an existing page
    // untouched. The marker includes its newline because the generated section ends with one of
    // its own.
    if (text.find("@OPTIONS@\n") == std::string::npos) {
        std::cerr << "quill-manpage: " << argv[1] << " has no @OPTIONS@ line\n";
        return 1;
    }
    check_descriptions();
    // Options go in first, so a version marker inside their text would be filled in as well.
    text = replaced(replaced(text, "@OPTIONS@\n", options_section()), "@VERSION@", QUILL_VERSION);
    std::ofstream out(argv[2]);
    out << text;
    // Closing flushes the buffer, so a failed write may show only now. The test below also catches
    // a failed open.
    out.close();
    if (!out) {
        std::cerr << "quill-manpage: can't write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
