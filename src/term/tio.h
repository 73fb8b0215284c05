// Key input with maps and abbreviations, the bottom-line editor vgets, and the messages.
#pragma once

#include <string>
#include <vector>

namespace quill {

// Key contexts: the situation a key is read in; maps and abbreviations carry the contexts they
// apply in.
constexpr int KC_COMMAND = 0x0001;      // a visual command key
constexpr int KC_INPUT = 0x0002;        // input mode
constexpr int KC_REPLACE = 0x0004;      // replace (overtype) mode
constexpr int KC_EXLINE = 0x0008;       // a line on the bottom row (vgets in visual mode)
constexpr int KC_POPUP = 0x0020;        // the selection pop-up menu
constexpr int KC_REPLACE_ONE = 0x0040;  // the character argument of r
constexpr int KC_BUFFER = 0x0080;       // a cut-buffer name
constexpr int KC_MARK = 0x0100;         // a mark name
constexpr int KC_DEST_CHAR = 0x0200;    // the target of f F t T
constexpr int KC_AS_VISUAL =
    0x1000;  // map flag: the expansion runs as visual commands in input mode
constexpr int KC_VISUAL_CONTEXTS = 0x3C7;  // reading in any of these redraws the screen first

extern int exwrote;  // ex-style output has written a newline
extern int oldcurs;  // the context whose cursor shape was last set; 0 after curses is suspended

int getkey(int context);  // next key; 128..255 come back as -128..-1
int getabkey(int context, const char *text, int length);  // with abbreviation expansion over text
// Whether typed keys arrive in UTF-8: in UTF-8 text, and in cp1252 text under a UTF-8 locale
// (the option encoding is "utf-8").
bool keys_are_utf8();
// The Unicode character whose first byte getkey gave. With keys in UTF-8 the bytes of its
// sequence that follow are read too (a key that does not continue it stays for the next getkey);
// otherwise the byte is a code page 1252 character. kUtf8InvalidByte | byte for a byte that is
// no character. text_store turns it into the text's bytes.
char32_t getkey_character(int first, int context);
// The key getkey returned last is the Escape that ended an open input because the windows asked
// for it (a menu command, a drop, a click while typing), not one the user typed.
bool tio_key_ended_input();
// The editor waits for a key (the text stands between two commands); safe from a signal handler.
bool tio_waiting_for_key();
// Keys typed ahead wait to be read: in the type-ahead buffer or on the terminal.
bool tio_keys_waiting();
// Shows the screen as it stands and waits at most tenths of a second for a key, leaving it to be
// read; true when one is there.
bool tio_wait_for_key(int tenths);
void execmap(int rawlen, const char *cooked, bool as_visual);
void mapkey(const char *raw, const char *cooked, int contexts, const char *label);
void dumpkey(int contexts, bool abbreviations);
void savemaps(int fd, bool abbreviations);
void free_maps_abbrs();
char *printable(const char *text);               // rendered in tmpblk
int vgets(char prompt, char *buffer, int size);  // length, or -1 when cancelled

// A command that may run long lives inside a LongCommand and asks interrupted() as it goes:
// true once Ctrl-C was typed (on the terminal or in the window; the keys typed before it are
// dropped) or a hang-up or terminate signal waits, and from then on until the outermost
// LongCommand ends. The first true shows "Interrupted". Every 16th call looks at the input.
class LongCommand {
public:
    LongCommand();
    ~LongCommand();
    LongCommand(const LongCommand &) = delete;
    LongCommand &operator=(const LongCommand &) = delete;
};
bool interrupted();

// Formats a message and shows it (ex mode: at once, as a line; visual mode: at the next key read).
void msg(const char *format, ...) __attribute__((format(printf, 1, 2)));
void flushmsg();
void endmsgs();
void exrefresh();
void tio_exwrote();
void forget_mode_label();  // the show-mode label is written again at the next key read
void beep();

// Every message formatted since the last clear, in order (what tests read).
std::vector<std::string> &msg_history();
void msg_history_clear();

// Back to the state of a freshly started editor (for tests).
void tio_reset();

}  // namespace quill
