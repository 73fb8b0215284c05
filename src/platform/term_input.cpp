/*
 * Turns the raw bytes a terminal sends into key, character, mouse and paste events. Bytes collect
 * in a held buffer, and asking for the next event decodes from its front and removes what was
 * used. A decoder that returns 0 leaves the bytes held until more arrive or the wait for them
 * expires. Complete sequences that carry no usable event are consumed silently, and a paste start
 * mark switches to gathering text up to the end mark. Bytes that do not form valid UTF-8 are read
 * as code page 1252, so typed and pasted input is kept rather than rejected.
 */
#include "platform/term_input.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/cp1252.h"
#include "platform/utf8.h"

namespace quill {

namespace {

constexpr char ESC = '\033';
constexpr std::string_view PASTE_START = "\033[200~";
constexpr std::string_view PASTE_END = "\033[201~";
constexpr int MAX_PARAMETERS = 4;
// Kept distinct from 0, which asks for more bytes.
constexpr std::size_t NOT_A_SEQUENCE = static_cast<std::size_t>(-1);  // an Escape that starts none

// The character of the n-byte sequence at the start of bytes (Pre: n bytes are there); false
// when it is malformed.
bool utf8_code(std::string_view bytes, std::size_t n, char32_t *code) {
    char32_t value = utf8_decode(bytes.data(), bytes.data() + n, nullptr);
    // The decoder reports failure as a flag bit within its result, so the flag is tested before
    // the value is stored; on failure code is left untouched.
    if ((value & kUtf8InvalidByte) != 0) {
        return false;
    }
    *code = value;
    return true;
}

// A byte that is no part of a UTF-8 sequence (or any byte of a terminal that does not speak
// UTF-8) stands for its code page 1252 character.
char32_t byte_character(unsigned char byte) {
    char32_t code = cp1252_to_unicode(byte);
    // Where the table gives 0 the byte's own value stands; for byte 0 the two are the same.
    return code != 0 ? code : byte;
}

// xterm's modifier parameter: 1 + the sum of Shift 1, Alt 2, Ctrl 4, Meta 8.
unsigned modifiers_of(int parameter) {
    // Covers a missing parameter (-1) as well as 0 and 1, none of which carries a modifier.
    if (parameter < 2) {
        return 0;
    }
    unsigned bits = static_cast<unsigned>(parameter - 1);
    // The mask relies on the TERM_ flags having the same bit values as xterm's. Parameter 5 gives
    // bits 4, Ctrl; parameter 9 gives bits 8, Meta, which is reported as Alt.
    unsigned result = bits & (TERM_SHIFT | TERM_ALT | TERM_CTRL);
    return (bits & 8) != 0 ? result | TERM_ALT : result;
}

// The key of a final letter of CSI or SS3 forms; none when it names no key.
TermKey letter_key(char letter) {
    switch (letter) {
    case 'A':
        return TermKey::up;
    case 'B':
        return TermKey::down;
    case 'C':
        return TermKey::right;
    case 'D':
        return TermKey::left;
    case 'H':
        return TermKey::home;
    case 'F':
        return TermKey::end;
    case 'P':
        return TermKey::f1;
    case 'Q':
        return static_cast<TermKey>(static_cast<int>(TermKey::f1) + 1);
    case 'R':
        return static_cast<TermKey>(static_cast<int>(TermKey::f1) + 2);
    case 'S':
        return static_cast<TermKey>(static_cast<int>(TermKey::f1) + 3);
    case 'Z':
        return TermKey::back_tab;
    default:
        return TermKey::none;
    }
}

// The key of the number of a CSI ... ~ form; none when it names no key.
TermKey tilde_key(int number) {
    // Counts on TermKey listing the function keys consecutively from f1. The numbers skip 16 and
    // 22, so the offset grows by one after each gap: 15 gives f1 + 4, 17 gives f1 + 5, 21 gives f1
    // + 9 and 23 gives f1 + 10.
    auto function = [](int n) { return static_cast<TermKey>(static_cast<int>(TermKey::f1) + n); };
    switch (number) {
    case 1:
    case 7:
        return TermKey::home;
    case 2:
        return TermKey::insert;
    case 3:
        return TermKey::del;
    case 4:
    case 8:
        return TermKey::end;
    case 5:
        return TermKey::page_up;
    case 6:
        return TermKey::page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return function(number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return function(number - 12);
    case 23:
    case 24:
        return function(number - 13);
    default:
        return TermKey::none;
    }
}

// Clears the whole event first, so a caller may reuse one event without fields of the previous one
// showing through.
void key_event(TermEvent *event, TermKey key, unsigned modifiers) {
    *event = TermEvent{};
    event->kind = TermEventKind::key;
    event->key = key;
    event->modifiers = modifiers;
}

void character_event(TermEvent *event, char32_t character, unsigned modifiers) {
    *event = TermEvent{};
    event->kind = TermEventKind::character;
    event->character = character;
    event->modifiers = modifiers;
}

// Reads the numbers of a parameter string ("1;5") into parameters (missing ones stay -1).
int read_parameters(std::string_view text, int parameters[MAX_PARAMETERS]) {
    std::fill(parameters, parameters + MAX_PARAMETERS, -1);
    int count = 0;
    // Runs one step past the end so that the last field is counted like those closed by a
    // semicolon.
    for (std::size_t i = 0; i <= text.size(); i++) {
        if (i == text.size() || text[i] == ';') {
            count++;
            continue;
        }
        if (text[i] < '0' || text[i] > '9' || count >= MAX_PARAMETERS) {
            return -1;
        }
        int &value = parameters[count];
        value = (value < 0 ? 0 : value) * 10 + (text[i] - '0');
        // Checked after each digit, so the value stays far below the int limit however long the
        // number is.
        if (value > 100000) {
            return -1;
        }
    }
    return count;
}

// Uses up the Escape byte alone; whatever follows it stays held and is decoded afresh.
std::size_t escape_key(TermEvent *event) {
    character_event(event, static_cast<unsigned char>(ESC), 0);
    return 1;
}

}  // namespace

std::string term_text_to_utf8(std::string_view bytes, bool utf8) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t n = utf8 ? static_cast<std::size_t>(utf8_multibyte_length(lead)) : 0;
        char32_t code = 0;
        // A sequence cut off by the end of the text or malformed fails here, and only its first
        // byte is converted; the next byte is then tried as a new start. With "\xE9" then "a", the
        // first becomes U+00E9 and the "a" is kept.
        if (n > 0 && i + n <= bytes.size() && utf8_code(bytes.substr(i), n, &code)) {
            out.append(bytes, i, n);
            i += n;
        } else if (lead < 0x80) {
            out += static_cast<char>(lead);
            i++;
        } else {
            append_utf8(out, byte_character(lead));
            i++;
        }
    }
    return out;
}

void TermInputDecoder::set_key_strings(const std::vector<TermKeyString> &strings) {
    strings_.clear();
    for (const TermKeyString &s : strings) {
        // A lone Escape as a key string would match the front of every escape sequence and be
        // returned before the CSI and SS3 decoding. Strings that start otherwise could not match,
        // as the list is consulted only for bytes starting with Escape.
        if (s.bytes.size() >= 2 && s.bytes[0] == ESC) {
            strings_.push_back(s);
        }
    }
}

void TermInputDecoder::feed(const char *bytes, std::size_t length) {
    held_.append(bytes, length);
    // New bytes may complete what is held, so an earlier expiry no longer applies.
    expired_ = false;
}

// Drops input in progress, including a half-received paste, but keeps the key strings.
void TermInputDecoder::reset() {
    held_.clear();
    paste_.clear();
    in_paste_ = false;
    expired_ = false;
    pressed_button_ = -1;
}

// False means that no complete event is held yet. The event may have been written to even then, so
// it is meaningful only when the result is true.
bool TermInputDecoder::next(TermEvent *event) {
    for (;;) {
        if (in_paste_) {
            if (!take_paste(event)) {
                return false;
            }
            return true;
        }
        if (held_.empty()) {
            expired_ = false;
            return false;
        }
        dropped_ = false;
        std::size_t used = decode(held_, event);
        if (used == 0) {
            return false;
        }
        held_.erase(0, used);
        // The expiry lasts until the held bytes are used up, so the rest of an abandoned sequence
        // comes out without another wait; bytes that arrive later get a wait of their own.
        if (held_.empty()) {
            expired_ = false;
        }
        // After a dropped sequence or a paste start mark there is nothing to report, so decoding
        // goes on with the bytes that follow.
        if (!dropped_ && !in_paste_) {
            return true;
        }
    }
}

// Moves held bytes into the paste up to its end mark; true with the paste event once the end
// came (or the wait ran out).
bool TermInputDecoder::take_paste(TermEvent *event) {
    std::size_t end = held_.find(PASTE_END);
    std::size_t keep = 0;
    if (end == std::string::npos && !expired_) {
        // Keep a tail that may be the start of the end mark.
        keep = std::min(held_.size(), PASTE_END.size() - 1);
        // Finds the longest tail that begins the end mark. With "ab\033[20" held, five bytes do
        // not match but the last four do, so "ab" moves to the paste and "\033[20" waits. After
        // expiry keep stays 0 and such a tail becomes pasted text.
        while (keep > 0 &&
               PASTE_END.substr(0, keep) != std::string_view(held_).substr(held_.size() - keep)) {
            keep--;
        }
    }
    std::size_t take = end != std::string::npos ? end : held_.size() - keep;
    paste_.append(held_, 0, take);
    // The end mark goes too, but bytes after it stay held as ordinary input.
    held_.erase(0, end != std::string::npos ? end + PASTE_END.size() : take);
    if (end == std::string::npos && !expired_) {
        return false;
    }
    in_paste_ = false;
    expired_ = false;
    // Terminals send a pasted line end as a carriage return.
    std::string lines;
    // Done on the whole paste, so a carriage return and line feed that arrived in separate reads
    // still become one line end: "a\r\nb\rc" gives "a\nb\nc".
    for (std::size_t i = 0; i < paste_.size(); i++) {
        if (paste_[i] == '\r') {
            lines += '\n';
            if (i + 1 < paste_.size() && paste_[i + 1] == '\n') {
                i++;
            }
        } else {
            lines += paste_[i];
        }
    }
    paste_.clear();
    *event = TermEvent{};
    event->kind = TermEventKind::paste;
    event->text = term_text_to_utf8(lines, utf8_);
    return true;
}

std::size_t TermInputDecoder::decode(std::string_view bytes, TermEvent *event) {
    if (bytes[0] == ESC) {
        return decode_escape(bytes, event);
    }
    return decode_character(bytes, event);
}

std::size_t TermInputDecoder::decode_character(std::string_view bytes, TermEvent *event) {
    unsigned char lead = static_cast<unsigned char>(bytes[0]);
    std::size_t n = utf8_ ? static_cast<std::size_t>(utf8_multibyte_length(lead)) : 0;
    if (n == 0) {
        character_event(event, byte_character(lead), 0);
        return 1;
    }
    if (bytes.size() < n) {
        // An incomplete sequence is worth waiting for only while the bytes so far are continuation
        // bytes (10xxxxxx). For 0xE2 followed by "a" the lead byte is reported at once as U+00E2,
        // and "a" is decoded next.
        for (std::size_t i = 1; i < bytes.size(); i++) {
            if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
                character_event(event, byte_character(lead), 0);
                return 1;
            }
        }
        if (!expired_) {
            return 0;
        }
        character_event(event, byte_character(lead), 0);
        return 1;
    }
    char32_t code = 0;
    // Only the lead byte is used up when the sequence is malformed, so the bytes after it get
    // their own chance.
    if (!utf8_code(bytes, n, &code)) {
        character_event(event, byte_character(lead), 0);
        return 1;
    }
    character_event(event, code, 0);
    return n;
}

std::size_t TermInputDecoder::decode_escape(std::string_view bytes, TermEvent *event) {
    // The description's key strings first, the longest that matches.
    bool longer_possible = false;
    std::size_t best = 0;
    for (const TermKeyString &s : strings_) {
        if (bytes.size() >= s.bytes.size()) {
            if (bytes.substr(0, s.bytes.size()) == s.bytes && s.bytes.size() > best) {
                best = s.bytes.size();
                key_event(event, s.key, s.modifiers);
            }
        } else if (std::string_view(s.bytes).substr(0, bytes.size()) == bytes) {
            // The held bytes are a proper prefix of this string. Even a full match by a shorter
            // string then waits, and is taken only if the wait expires.
            longer_possible = true;
        }
    }
    if (longer_possible && !expired_) {
        return 0;
    }
    if (best > 0) {
        return best;
    }
    if (bytes.size() < 2) {
        // A lone Escape may be the key or the start of a sequence; only the expired wait tells
        // them apart.
        return expired_ ? escape_key(event) : 0;
    }
    std::size_t used = 0;
    if (bytes[1] == '[') {
        used = decode_csi(bytes, event);
    } else if (bytes[1] == 'O') {
        used = decode_ss3(bytes, event);
    } else if (bytes[1] == ESC) {
        // The second Escape may start a sequence of its own, so it stays held.
        return escape_key(event);
    } else if (std::isalpha(static_cast<unsigned char>(bytes[1])) != 0 &&
               static_cast<unsigned char>(bytes[1]) < 0x80) {
        // Alt+letter: Escape and the letter at once. Escape before any other key (":" typed
        // quickly after it, say) is the Escape key and then that key.
        character_event(event, static_cast<unsigned char>(bytes[1]), TERM_ALT);
        return 2;
    } else {
        return escape_key(event);
    }
    // An unfinished sequence after the wait, such as "\033[1;", becomes the Escape key, and its
    // other bytes follow as characters.
    if (used == NOT_A_SEQUENCE || (used == 0 && expired_)) {
        return escape_key(event);
    }
    return used;
}

std::size_t TermInputDecoder::decode_csi(std::string_view bytes, TermEvent *event) {
    // Both mouse forms must be picked out before the general scan: '<' would pass as a parameter
    // byte, and 'M' as a final byte, leaving the three bytes after it to be read as typed text.
    if (bytes.size() >= 3 && bytes[2] == '<') {
        return decode_sgr_mouse(bytes, event);
    }
    if (bytes.size() >= 3 && bytes[2] == 'M') {
        return decode_byte_mouse(bytes, event);
    }
    std::size_t i = 2;
    // The general CSI shape is parameter bytes, then intermediate bytes, then one final byte.
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) {
        i++;
    }
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) {
        i++;
    }
    if (i == bytes.size()) {
        return 0;  // the final byte is still to come
    }
    char final_byte = bytes[i];
    if (final_byte < 0x40 || final_byte > 0x7E) {
        return NOT_A_SEQUENCE;
    }
    std::size_t used = i + 1;
    int parameters[MAX_PARAMETERS];
    int count = read_parameters(bytes.substr(2, i - 2), parameters);
    // Assumes the sequence is to be dropped until a branch below fills in the event. This is set
    // only once the final byte is there: set any earlier, it would also swallow the Escape key
    // that decode_escape reports for a broken or expired sequence.
    dropped_ = true;
    // Private forms such as "\033[?1c" end here, since '?' is not a digit; they are consumed
    // without an event.
    if (count < 0) {
        return used;
    }
    if (final_byte == '~') {
        if (parameters[0] == 200) {
            in_paste_ = true;
            paste_.clear();
            return used;
        }
        TermKey key = tilde_key(parameters[0]);
        if (key != TermKey::none) {
            dropped_ = false;
            key_event(event, key, modifiers_of(parameters[1]));
        }
        return used;
    }
    if (final_byte == 'u' && parameters[0] > 0) {
        // A character with modifiers, as terminals with extended key reports send it.
        unsigned modifiers = modifiers_of(parameters[1]);
        char32_t code = static_cast<char32_t>(parameters[0]);
        // Ctrl is folded into the character, as a plain terminal would send it: "97;5u" is Ctrl+a,
        // and 97 & 0x1F gives 1. Of the modifiers only Alt is then reported.
        if ((modifiers & TERM_CTRL) != 0 && code >= 0x40 && code < 0x80) {
            code &= 0x1F;
        }
        dropped_ = false;
        character_event(event, code, modifiers & TERM_ALT);
        return used;
    }
    TermKey key = letter_key(final_byte);
    // Up to four bytes before the letter leave room for "1;10A". A longer form such as "24;80R"
    // has five and is dropped instead of being taken for a function key.
    if (key != TermKey::none && i - 2 <= 4) {
        dropped_ = false;
        key_event(event, key, modifiers_of(parameters[1] >= 0 ? parameters[1] : -1));
    }
    return used;
}

std::size_t TermInputDecoder::decode_ss3(std::string_view bytes, TermEvent *event) {
    std::size_t i = 2;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
        i++;
    }
    if (i == bytes.size()) {
        // Nothing followed "\033O" in time. With digits after the O the result is 0 instead, and
        // decode_escape falls back to the Escape key.
        if (expired_ && i == 2) {
            character_event(event, 'O', TERM_ALT);  // Alt+O
            return 2;
        }
        return 0;
    }
    TermKey key = letter_key(bytes[i]);
    if (key == TermKey::none) {
        dropped_ = true;
        return i + 1;
    }
    // The digits, if any, are the modifier parameter: "\033O5P" is f1 with Ctrl.
    int modifier = i > 2 ? std::atoi(std::string(bytes.substr(2, i - 2)).c_str()) : 0;
    key_event(event, key, modifiers_of(modifier));
    return i + 1;
}

std::size_t TermInputDecoder::decode_sgr_mouse(std::string_view bytes, TermEvent *event) {
    std::size_t i = 3;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
        i++;
    }
    if (i == bytes.size()) {
        return 0;
    }
    // Cleared only when a usable event has been built, so malformed reports and sideways wheel
    // steps vanish whole.
    dropped_ = true;
    int parameters[MAX_PARAMETERS];
    if ((bytes[i] != 'M' && bytes[i] != 'm') ||
        read_parameters(bytes.substr(3, i - 3), parameters) != 3 || parameters[0] < 0 ||
        parameters[1] < 1 || parameters[2] < 1) {
        return i + 1;
    }
    int code = parameters[0];
    *event = TermEvent{};
    event->kind = TermEventKind::mouse;
    // Positions are sent counting from 1 and reported from 0: "\033[<0;5;3M" is a press of button
    // 0 at column 4, row 2.
    event->column = parameters[1] - 1;
    event->row = parameters[2] - 1;
    event->modifiers = ((code & 4) != 0 ? TERM_SHIFT : 0) | ((code & 8) != 0 ? TERM_ALT : 0) |
                       ((code & 16) != 0 ? TERM_CTRL : 0);
    // The low two bits give the button, 64 marks the wheel and 32 motion. So 65 is a wheel step of
    // +1, 32 a move with button 0 held, and 35 a move with no button.
    int button = code & 3;
    if ((code & 64) != 0) {
        if (button > 1) {
            return i + 1;  // sideways wheel
        }
        event->action = TermMouseAction::wheel;
        event->wheel = button == 0 ? -1 : 1;
        event->button = -1;
    } else if ((code & 32) != 0) {
        event->action = TermMouseAction::move;
        event->button = button == 3 ? -1 : button;
    } else {
        event->action = bytes[i] == 'M' ? TermMouseAction::press : TermMouseAction::release;
        event->button = button;
    }
    dropped_ = false;
    return i + 1;
}

std::size_t TermInputDecoder::decode_byte_mouse(std::string_view bytes, TermEvent *event) {
    // This form has a fixed length: three bytes of introducer, then code, column and row as one
    // byte each.
    if (bytes.size() < 6) {
        return 0;
    }
    // Read as unsigned so that bytes from 0x80 up stay positive. The code is offset by 32 and the
    // positions by 33, as they also count from 1: bytes 32, 37, 35 mean code 0, column 4, row 2.
    int code = static_cast<unsigned char>(bytes[3]) - 32;
    int column = static_cast<unsigned char>(bytes[4]) - 33;
    int row = static_cast<unsigned char>(bytes[5]) - 33;
    if (code < 0 || column < 0 || row < 0) {
        dropped_ = true;
        return 6;
    }
    *event = TermEvent{};
    event->kind = TermEventKind::mouse;
    event->column = column;
    event->row = row;
    event->modifiers = ((code & 4) != 0 ? TERM_SHIFT : 0) | ((code & 8) != 0 ? TERM_ALT : 0) |
                       ((code & 16) != 0 ? TERM_CTRL : 0);
    int button = code & 3;
    if ((code & 64) != 0) {
        if (button > 1) {
            dropped_ = true;
            return 6;
        }
        event->action = TermMouseAction::wheel;
        event->wheel = button == 0 ? -1 : 1;
        event->button = -1;
    } else if ((code & 32) != 0) {
        event->action = TermMouseAction::move;
        // Code 3 names no button here, so the last one pressed is assumed; it is -1 when none is
        // down.
        event->button = button == 3 ? pressed_button_ : button;
    } else if (button == 3) {
        event->action = TermMouseAction::release;
        // A release does not say which button came up, so it is taken from the last press, or is
        // button 0 if no press was seen.
        event->button = pressed_button_ >= 0 ? pressed_button_ : 0;
        pressed_button_ = -1;
    } else {
        event->action = TermMouseAction::press;
        event->button = button;
        pressed_button_ = button;
    }
    return 6;
}

}  // namespace quill
