// The terminal's input bytes decoded into keys, characters, mouse reports and pastes: the key
// strings of the terminal's description, the xterm forms of cursor and function keys with their
// Shift, Alt and Ctrl modifiers, Alt+letter as Escape then the letter, a lone Escape once
// the wait for more bytes ran out, xterm mouse reports (SGR and the older byte form) and
// bracketed paste. Characters come out as Unicode characters.
// Knows nothing of the editor or of windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

enum class TermKey {
    none,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    back_tab,  // Shift+Tab
    f1,        // f1 + n is function key n + 1, up to f12
    f12 = f1 + 11,
};

constexpr unsigned TERM_SHIFT = 1;  // modifier bits of a key, character or mouse report
constexpr unsigned TERM_ALT = 2;
constexpr unsigned TERM_CTRL = 4;

enum class TermEventKind {
    character,  // character (with TERM_ALT when typed with Alt)
    key,        // key with modifiers
    mouse,      // mouse_action at column, row
    paste,      // text
};

enum class TermMouseAction { press, release, move, wheel };

struct TermEvent {
    TermEventKind kind = TermEventKind::character;
    char32_t character = 0;                           // character: a Unicode character
    TermKey key = TermKey::none;                      // key
    unsigned modifiers = 0;                           // TERM_* bits
    TermMouseAction action = TermMouseAction::press;  // mouse
    int button = 0;                                   // mouse: 0 left, 1 middle, 2 right, -1 none
    int wheel = 0;                                    // mouse wheel: -1 up (away), 1 down
    int column = 0;                                   // mouse: cell, from 0
    int row = 0;
    std::string text;  // paste: code page 1252, lines ending in newlines
};

// A key string of the terminal's description and the key it stands for.
struct TermKeyString {
    std::string bytes;  // as the terminal sends it
    TermKey key;
    unsigned modifiers;  // TERM_* bits
};

class TermInputDecoder {
public:
    // The key strings of the terminal's description; they win over the built-in xterm forms.
    // Strings that do not start with Escape are left to be read as characters.
    void set_key_strings(const std::vector<TermKeyString> &strings);

    // Whether the terminal speaks UTF-8 (else its bytes are the cells' characters as they come).
    void set_utf8(bool utf8) { utf8_ = utf8; }

    void feed(const char *bytes, std::size_t length);

    // The next event from the bytes fed; false when there is none yet (no bytes, or the start of
    // a longer sequence: waiting() then tells). Bytes that form no key are dropped.
    bool next(TermEvent *event);

    // Bytes are held that may be the start of a longer sequence.
    bool waiting() const { return !held_.empty(); }

    // A paste is being received (its end not yet seen).
    bool in_paste() const { return in_paste_; }

    // The wait for more bytes ran out: the held bytes are taken as they stand at the next call
    // of next (a lone Escape is the Escape key; a paste ends where it is).
    void expire() { expired_ = true; }

    void reset();

private:
    std::size_t decode(std::string_view bytes, TermEvent *event);
    std::size_t decode_escape(std::string_view bytes, TermEvent *event);
    std::size_t decode_character(std::string_view bytes, TermEvent *event);
    std::size_t decode_csi(std::string_view bytes, TermEvent *event);
    std::size_t decode_ss3(std::string_view bytes, TermEvent *event);
    std::size_t decode_sgr_mouse(std::string_view bytes, TermEvent *event);
    std::size_t decode_byte_mouse(std::string_view bytes, TermEvent *event);
    bool take_paste(TermEvent *event);

    std::vector<TermKeyString> strings_;  // the description's key strings that start with Escape
    std::string held_;                    // bytes fed and not yet decoded
    std::string paste_;                   // the paste received so far, as the terminal sent it
    bool in_paste_ = false;               // between the paste's start and end marks
    bool expired_ = false;                // the wait for more bytes ran out
    bool utf8_ = true;                    // the terminal's encoding is UTF-8
    int pressed_button_ = -1;             // the button last pressed (byte reports omit it)
    bool dropped_ = false;                // the last decode consumed bytes without an event
};

// UTF-8 text from the terminal's bytes (UTF-8 when utf8); any other byte stands for its code
// page 1252 character.
std::string term_text_to_utf8(std::string_view bytes, bool utf8);

}  // namespace quill
