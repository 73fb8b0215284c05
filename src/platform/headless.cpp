/*
 * Runs the program without a screen: scripted input goes in, and text or picture dumps of what was
 * drawn come out. A script is parsed line by line into a list of steps, each holding an event
 * stamped with a simulated time or a request for a dump; wait_event() then hands out the events
 * one by one and writes the dumps at their place in the list. Drawing lands in a grid of character
 * cells or, once use_pixels() has succeeded, in a pixel canvas; whether picture_ is null decides
 * which branch a drawing method takes. The cursor in a dump is not a separate object: it is worked
 * out from areas that were XORed and not painted over since.
 */
#include "platform/headless.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/cp1252.h"
#include "platform/utf8.h"

namespace quill {

namespace {

constexpr int LARGEST_SIDE = 1000;     // a desktop side in cells, so that a typo cannot eat memory
constexpr int LARGEST_PICTURE = 4096;  // a pixel desktop's side in pixels

const BackendColour DESKTOP_INK{192, 192, 192};
const BackendColour DESKTOP_FACE{0, 0, 0};

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
// above 0x7F may be. The result has as many bytes as the input, so positions found in it also hold
// in the original.
std::string lower(std::string_view text) {
    std::string result(text);
    for (char &c : result) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string line_error(int line, const std::string &what) {
    return "line " + std::to_string(line) + ": " + what;
}

// Splits at blanks; "double quotes" keep blanks inside a word.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // Quotes only switch quoted on and off and are dropped, so a"b c"d is the single word ab cd. A
    // quote that is not closed runs to the end of the line.
    bool quoted = false;
    bool in_word = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even with nothing in it, so "" yields an empty word instead of
            // vanishing.
            in_word = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word) {
                words.push_back(word);
            }
            word.clear();
            in_word = false;
            continue;
        }
        word += c;
        in_word = true;
    }
    if (in_word) {
        words.push_back(word);
    }
    return words;
}

// Accepts plain decimal digits only, with no sign or blanks, so a result is never negative. The
// limit of six characters keeps std::stoi from overflowing or throwing; *value is untouched on
// failure.
bool to_number(const std::string &word, int *value) {
    if (word.empty() || word.size() > 6) {
        return false;
    }
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    *value = std::stoi(word);
    return true;
}

// Splits at the first x, in either case: "80X25" gives 80 columns and 25 rows. Both sides must lie
// between 2 and largest. On failure *columns may already have been written, so use the results
// only after true.
bool to_size(const std::string &word, int *columns, int *rows, int largest = LARGEST_SIDE) {
    std::size_t x = lower(word).find('x');
    if (x == std::string::npos) {
        return false;
    }
    return to_number(word.substr(0, x), columns) && to_number(word.substr(x + 1), rows) &&
           *columns >= 2 && *rows >= 2 && *columns <= largest && *rows <= largest;
}

struct NamedKey {
    const char *name;
    BackendKey key;
};

// Names must be lower case here, because named_key() lowers the script's word before comparing.
// Several names may share one key.
constexpr NamedKey NAMED_KEYS[] = {
    {"esc", BackendKey::Escape},
    {"escape", BackendKey::Escape},
    {"enter", BackendKey::Enter},
    {"cr", BackendKey::Enter},
    {"return", BackendKey::Enter},
    {"tab", BackendKey::Tab},
    {"bs", BackendKey::Backspace},
    {"backspace", BackendKey::Backspace},
    {"up", BackendKey::Up},
    {"down", BackendKey::Down},
    {"left", BackendKey::Left},
    {"right", BackendKey::Right},
    {"home", BackendKey::Home},
    {"end", BackendKey::End},
    {"pageup", BackendKey::PageUp},
    {"pgup", BackendKey::PageUp},
    {"pagedown", BackendKey::PageDown},
    {"pgdn", BackendKey::PageDown},
    {"insert", BackendKey::Insert},
    {"ins", BackendKey::Insert},
    {"del", BackendKey::Delete},
    {"delete", BackendKey::Delete},
};

// Decodes one UTF-8 character at text[*at]; a byte that does not start a valid sequence is
// taken as it is.
char32_t next_code_point(std::string_view text, std::size_t *at) {
    // Needs *at < text.size(). The decoder marks a bad byte with a flag bit; masking with 0xFF
    // leaves the bare byte, and callers recognise that case by a length of 1 and a value of 0x80
    // or more.
    int length = 1;
    char32_t code = utf8_decode(text.data() + *at, text.data() + text.size(), &length);
    *at += static_cast<std::size_t>(length);
    return (code & kUtf8InvalidByte) != 0 ? code & 0xFF : code;
}

BackendEvent char_event(char32_t c) {
    BackendEvent e;
    e.kind = BackendEvent::Kind::Char;
    e.character = c;
    return e;
}

// The key of a <name> (without the angle brackets); false when it names none.
bool named_key(std::string name, BackendEvent &event) {
    // Peels modifier prefixes from the front until none is left: "C-S-Left" sets Ctrl, then Shift,
    // and leaves "Left". The size test keeps at least one character, so "C--" becomes Ctrl with
    // the '-' key.
    int modifiers = 0;
    for (;;) {
        if (name.size() > 2 && name[1] == '-') {
            char m = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
            int bit = m == 'c'                 ? MOD_CTRL
                      : m == 's'               ? MOD_SHIFT
                      : (m == 'a' || m == 'm') ? MOD_ALT
                                               : 0;
            if (bit != 0) {
                modifiers |= bit;
                name.erase(0, 2);
                continue;
            }
        }
        break;
    }
    std::string key = lower(name);
    event = BackendEvent{};
    event.kind = BackendEvent::Kind::Key;
    event.modifiers = modifiers;
    // These names stand for characters that are awkward to write in a script. Without modifiers
    // they turn into typed characters like other text; with modifiers they remain key events, so
    // <C-space> is Ctrl with the space key.
    if (key == "lt" || key == "space" || key == "bar") {
        event.key = BackendKey::Character;
        event.character = key == "lt" ? '<' : key == "space" ? ' ' : '|';
        if (modifiers == 0) {
            event = char_event(static_cast<unsigned char>(event.character));
        }
        return true;
    }
    for (const NamedKey &k : NAMED_KEYS) {
        if (key == k.name) {
            event.key = k.key;
            return true;
        }
    }
    // The arithmetic needs F1 to F12 to be consecutive in BackendKey: "f5" gives F1 + 4. A lone
    // "f" is too short for this branch and is treated as a letter below, and "f13" ends as an
    // unknown key.
    if (key.size() >= 2 && key[0] == 'f') {
        int n = 0;
        if (to_number(key.substr(1), &n) && n >= 1 && n <= 12) {
            event.key = static_cast<BackendKey>(static_cast<int>(BackendKey::F1) + n - 1);
            return true;
        }
    }
    // Traced: <C-a> is Ctrl with 'a', <C-A> is Ctrl and Shift with 'A', and <S-a> is simply the
    // typed character 'A'. A single letter without a modifier, as in <a>, is not a key name and is
    // refused.
    if (name.size() == 1 && modifiers != 0) {
        // A capital letter is the letter with Shift; Shift alone just types the capital.
        unsigned char c = static_cast<unsigned char>(name[0]);
        if (std::isupper(c)) {
            event.modifiers |= MOD_SHIFT;
        }
        if (event.modifiers & MOD_SHIFT) {
            c = static_cast<unsigned char>(std::toupper(c));
        }
        if (event.modifiers == MOD_SHIFT) {
            event = char_event(c);
            return true;
        }
        event.key = BackendKey::Character;
        event.character = c;
        return true;
    }
    return false;
}

// Whether the text between < and > is meant as a key name: letters, digits and '-', where the
// last character after a modifier's '-' may be any (as in <C-[>).
bool looks_like_name(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // For "C-[" the size is 3 and the '-' is next to last, so only "C-" is checked and the '[' is
    // let through. For " b" the blank fails the check, so the caller types the '<' as ordinary
    // text.
    std::size_t checked = text.size();
    if (text.size() >= 3 && text[text.size() - 2] == '-') {
        checked = text.size() - 1;
    }
    for (std::size_t i = 0; i < checked; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != '-') {
            return false;
        }
    }
    return true;
}

std::string unescape_paste(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return out;
}

// 0 means the word names no button, which mouse() uses to tell an optional button from a column
// number.
int button_named(const std::string &word) {
    std::string w = lower(word);
    return w == "left" ? 1 : w == "middle" ? 2 : w == "right" ? 3 : 0;
}

// Parses the lines of one script. The same object serves all lines, because the clock in script
// and events_seen must carry over from one line to the next; each step parser returns false with
// error set when its line is wrong.
struct LineParser {
    HeadlessScript &script;
    int line;
    std::string error;
    bool events_seen = false;

    bool fail(const std::string &what) {
        error = line_error(line, what);
        return false;
    }

    // Stamps the copy with the script's clock as it stands now, so events between two wait lines
    // share one time. This is also the one place that sets events_seen, which closes the settings
    // that must precede the first event.
    void add(const BackendEvent &e) {
        HeadlessStep step;
        step.event = e;
        step.event.time_ms = script.clock_ms;
        step.line = line;
        script.steps.push_back(step);
        events_seen = true;
    }

    // Reads the column from word from and the row from the word after it. The size test must come
    // first, since it guards both accesses; extra words are left for the caller to judge.
    bool point(const std::vector<std::string> &w, std::size_t from, BackendEvent &e) {
        if (w.size() < from + 2 || !to_number(w[from], &e.x) || !to_number(w[from + 1], &e.y)) {
            return fail("expected a column and a row, as in \"" + w[0] + " 10 5\"");
        }
        return true;
    }

    // Serves press, release and click. In "click right 10 5" the button takes word 1 and the point
    // starts at word 2; without a button the event keeps its default one and the point starts at
    // word 1.
    bool mouse(const std::vector<std::string> &w) {
        BackendEvent e;
        std::size_t at = 1;
        if (w.size() > 1 && button_named(w[1]) != 0) {
            e.button = button_named(w[1]);
            at = 2;
        }
        if (!point(w, at, e)) {
            return false;
        }
        if (w.size() > at + 2) {
            return fail("too many words after \"" + w[0] + "\"");
        }
        std::string verb = lower(w[0]);
        e.kind = verb == "release" ? BackendEvent::Kind::MouseUp : BackendEvent::Kind::MouseDown;
        add(e);
        // A click is two steps at the same place and time: the press added above, then the same
        // event again as a release.
        if (verb == "click") {
            e.kind = BackendEvent::Kind::MouseUp;
            add(e);
        }
        return true;
    }

    // The words of a step's line, and the text after its verb (for keys and paste).
    struct Step {
        const std::vector<std::string> &w;
        std::string verb;  // the first word in lower case
        std::string_view rest;
    };

    bool keys(const Step &step) {
        // The keys are collected apart first, so a mistake late in the line leaves none of its
        // events in the script.
        std::vector<BackendEvent> events;
        std::string why;
        if (!parse_headless_keys(step.rest, events, why)) {
            return fail(why);
        }
        for (const BackendEvent &e : events) {
            add(e);
        }
        return true;
    }

    // Serves both "size", which sets the starting size, and "resize", which adds an event. The
    // limit depends on script.pixels at this moment: "size 1920x1080" is accepted after a "desktop
    // pixels" line but refused without one, as 1920 is over 1000.
    bool size(const Step &step) {
        int columns = 0;
        int rows = 0;
        if (script.pixels) {
            if (step.w.size() != 2 || !to_size(step.w[1], &columns, &rows, LARGEST_PICTURE)) {
                return fail("expected a size in pixels from 2x2 to 4096x4096, as in \"" +
                            step.verb + " 640x480\"");
            }
        } else if (step.w.size() != 2 || !to_size(step.w[1], &columns, &rows)) {
            return fail("expected a size from 2x2 to 1000x1000, as in \"" + step.verb + " 80x25\"");
        }
        if (step.verb == "size") {
            if (events_seen) {
                return fail("\"size\" comes before the first event; use \"resize\"");
            }
            script.columns = columns;
            script.rows = rows;
            return true;
        }
        BackendEvent e;
        e.kind = BackendEvent::Kind::Resize;
        e.width = columns;
        e.height = rows;
        add(e);
        return true;
    }

    bool frames(const Step &step) {
        const std::vector<std::string> &w = step.w;
        if (w.size() != 2 || (lower(w[1]) != "free" && lower(w[1]) != "fill")) {
            return fail("expected \"frames free\" or \"frames fill\"");
        }
        if (events_seen) {
            return fail("\"frames\" comes before the first event");
        }
        script.frames_fill = lower(w[1]) == "fill";
        return true;
    }

    bool desktop(const Step &step) {
        const std::vector<std::string> &w = step.w;
        int width = 0;
        int height = 0;
        if (w.size() != 3 || lower(w[1]) != "pixels" ||
            !to_size(w[2], &width, &height, LARGEST_PICTURE)) {
            return fail("expected \"desktop pixels\" and a size from 2x2 to 4096x4096, as in "
                        "\"desktop pixels 640x480\"");
        }
        if (events_seen) {
            return fail("\"desktop\" comes before the first event");
        }
        // Sets the starting size too, replacing what an earlier "size" line gave, and from here on
        // sizes in the script are pixels.
        script.pixels = true;
        script.columns = width;
        script.rows = height;
        return true;
    }

    bool button(const Step &step) { return mouse(step.w); }

    bool move(const Step &step) {
        BackendEvent e;
        e.kind = BackendEvent::Kind::MouseMove;
        if (!point(step.w, 1, e)) {
            return false;
        }
        if (step.w.size() > 3) {
            return fail("too many words after \"move\"");
        }
        add(e);
        return true;
    }

    bool wheel(const Step &step) {
        const std::vector<std::string> &w = step.w;
        BackendEvent e;
        e.kind = BackendEvent::Kind::Wheel;
        std::string way = w.size() > 1 ? lower(w[1]) : "";
        if (way != "up" && way != "down") {
            return fail("expected \"wheel up\" or \"wheel down\" and a column and a row");
        }
        if (!point(w, 2, e)) {
            return false;
        }
        // The count is optional and one notch is the default. The sign carries the direction:
        // "wheel down 10 5 3" gives wheel_steps -3 at column 10, row 5.
        int notches = 1;
        if (w.size() > 4 && (!to_number(w[4], &notches) || notches < 1 || notches > 100)) {
            return fail("the wheel turns 1 to 100 notches");
        }
        if (w.size() > 5) {
            return fail("too many words after \"wheel\"");
        }
        e.wheel_steps = way == "up" ? notches : -notches;
        add(e);
        return true;
    }

    bool drop(const Step &step) {
        if (step.w.size() < 2) {
            return fail("expected file names after \"drop\"");
        }
        BackendEvent e;
        e.kind = BackendEvent::Kind::DropFiles;
        // Each word after the verb is one file name; a name with blanks needs double quotes to
        // stay one word.
        e.files.assign(step.w.begin() + 1, step.w.end());
        add(e);
        return true;
    }

    bool paste(const Step &step) {
        BackendEvent e;
        e.kind = BackendEvent::Kind::Paste;
        // Works on the raw rest of the line rather than on the split words, so quotes and runs of
        // blanks reach the pasted text unchanged.
        e.text = unescape_paste(step.rest);
        add(e);
        return true;
    }

    bool wait(const Step &step) {
        int ms = 0;
        if (step.w.size() != 2 || !to_number(step.w[1], &ms) || ms < 0) {
            return fail("expected \"wait\" and milliseconds");
        }
        // Adds no step and causes no real delay: it only moves the clock that add() stamps on
        // later events. One line can add at most 999999 ms, the largest number to_number()
        // accepts.
        script.clock_ms += ms;
        return true;
    }

    bool close(const Step &) {
        BackendEvent e;
        e.kind = BackendEvent::Kind::Close;
        add(e);
        return true;
    }

    bool dump(const Step &step) {
        const std::vector<std::string> &w = step.w;
        // The step is built here and not through add(), so a dump carries no simulated time and
        // does not count as the first event.
        HeadlessStep dump_step;
        dump_step.kind = HeadlessStep::Kind::Dump;
        dump_step.line = line;
        // This case has to be settled before the test for colours below, which would reject the
        // word "image".
        if (w.size() >= 2 && lower(w[1]) == "image") {
            if (w.size() != 3) {
                return fail(
                    "expected \"dump image\" and a file name, as in \"dump image menu.png\"");
            }
            if (!script.pixels) {
                return fail("\"dump image\" needs a pixel desktop (\"desktop pixels 640x480\")");
            }
            dump_step.image = w[2];
            script.steps.push_back(dump_step);
            return true;
        }
        if (w.size() > 2 ||
            (w.size() == 2 && lower(w[1]) != "colours" && lower(w[1]) != "colors")) {
            return fail("expected \"dump\", \"dump colours\" or \"dump image FILE\"");
        }
        // Past the checks above, a second word can only be one of the two spellings of colours, so
        // the count alone decides.
        dump_step.colours = w.size() == 2;
        script.steps.push_back(dump_step);
        return true;
    }

    // The script's steps: each verb with its parser, in the order docs/HEADLESS.md gives them.
    struct Verb {
        const char *name;
        bool (LineParser::*parse)(const Step &);
    };
    static constexpr Verb VERBS[] = {
        {"keys", &LineParser::keys},       {"size", &LineParser::size},
        {"resize", &LineParser::size},     {"frames", &LineParser::frames},
        {"desktop", &LineParser::desktop}, {"press", &LineParser::button},
        {"release", &LineParser::button},  {"click", &LineParser::button},
        {"move", &LineParser::move},       {"wheel", &LineParser::wheel},
        {"drop", &LineParser::drop},       {"paste", &LineParser::paste},
        {"wait", &LineParser::wait},       {"close", &LineParser::close},
        {"dump", &LineParser::dump},
    };

    bool parse(std::string_view text) {
        // Lines are cut at '\n' alone, so a script with CRLF line ends still has the '\r' here;
        // left in, it would become part of the last word, or of the typed or pasted text.
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        std::size_t start = text.find_first_not_of(" \t");
        // Blank lines and comments succeed without a step. A '#' counts only as the first
        // character that is not a blank, so "keys #" still types it. Past this point words_of()
        // returns at least one word, which makes w[0] valid.
        if (start == std::string_view::npos || text[start] == '#') {
            return true;
        }
        // Step refers to this vector rather than copying it, so w must outlive the call to the
        // verb's parser.
        std::vector<std::string> w = words_of(text);
        Step step{w, lower(w[0]), {}};
        std::size_t verb_end = text.find_first_of(" \t", start);
        if (verb_end != std::string_view::npos) {
            // Only the one blank after the verb is skipped. Further blanks belong to the text:
            // "keys" followed by two blanks and an a types a blank and then an a.
            step.rest = text.substr(verb_end + 1);
        }
        for (const Verb &verb : VERBS) {
            if (step.verb == verb.name) {
                return (this->*verb.parse)(step);
            }
        }
        return fail("unknown step \"" + w[0] + "\"");
    }
};

std::string hex_colour(BackendColour c) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// Text for a line of the dump between double quotes: quotes, backslashes and controls escaped;
// UTF-8 stays as it is, other bytes are shown as the display's characters.
std::string quoted(const std::string &text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t before = at;
        char32_t c = next_code_point(text, &at);
        // More than one byte means a valid UTF-8 character, which is copied as it stands; the
        // cases below see only single bytes.
        if (at - before > 1) {
            out.append(text, before, at - before);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(c));
            out += code;
        } else {
            char32_t shown = cp1252_to_unicode(static_cast<unsigned char>(c));
            // A zero from the code page table means the byte has no character there, and '?' is
            // shown so that the dump remains valid UTF-8.
            append_utf8(out, shown != 0 ? shown : U'?');
        }
    }
    return out;
}

// Writes by length, so a NUL in the text would not cut it short. The flush hands each dump over at
// once even when stdout is a pipe or file.
void write_to_stdout(const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

// Turns text such as ab<Enter> into two typed characters and one key event, appended to events. A
// '<' that has no closing '>' or is not followed by a likely name is typed as it is; a likely name
// that is unknown is an error. Events parsed before the error stay in the vector.
bool parse_headless_keys(std::string_view text, std::vector<BackendEvent> &events,
                         std::string &error) {
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '<') {
            std::size_t close = text.find('>', at + 1);
            if (close != std::string_view::npos &&
                looks_like_name(text.substr(at + 1, close - at - 1))) {
                std::string name(text.substr(at + 1, close - at - 1));
                BackendEvent e;
                if (!named_key(name, e)) {
                    error = "unknown key <" + name + "> (write <lt> for a plain '<')";
                    return false;
                }
                events.push_back(e);
                at = close + 1;
                continue;
            }
        }
        std::size_t before = at;
        char32_t code_point = next_code_point(text, &at);
        // One byte with a value of 0x80 or more can only be a byte that failed to decode, since
        // valid UTF-8 needs two or more bytes for such characters.
        if (at - before == 1 && code_point >= 0x80) {
            char32_t shown = cp1252_to_unicode(static_cast<unsigned char>(code_point));
            code_point = shown != 0 ? shown : code_point;  // a stray byte: its code page character
        }
        events.push_back(char_event(code_point));
    }
    return true;
}

// Leaves either a complete script or an empty one: script is reset at the start and again when a
// line fails. Line numbers in errors start at 1 and count blank and comment lines too.
bool parse_headless_script(std::string_view text, HeadlessScript &script, std::string &error) {
    script = HeadlessScript{};
    LineParser parser{script, 0, {}};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ++parser.line;
        if (!parser.parse(text.substr(start, end - start))) {
            error = parser.error;
            script = HeadlessScript{};
            return false;
        }
        // At the last line end is text.size(), so start passes it and the loop stops. A newline at
        // the end of the text therefore does not open one more line.
        start = end + 1;
    }
    return true;
}

bool load_headless_script(const std::string &path, HeadlessScript &script, std::string &error) {
    // Binary mode hands over the bytes unchanged on every platform; the line parser removes the
    // '\r' itself. An empty file is a valid script without steps.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parse_headless_script(text.str(), script, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Starts as a character desktop of blank cells. Clamping keeps at least one cell, so the product
// below is positive and bounded by 1000 times 1000.
HeadlessBackend::HeadlessBackend(int columns, int rows)
    : columns_(std::clamp(columns, 1, LARGEST_SIDE)), rows_(std::clamp(rows, 1, LARGEST_SIDE)),
      dump_writer_(write_to_stdout) {
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_),
                  HeadlessCell{' ', DESKTOP_INK, DESKTOP_FACE, false});
}

HeadlessBackend::~HeadlessBackend() {
    if (picture_ != nullptr) {
        // The canvas must go before the fonts are released. Without this explicit reset it would
        // be destroyed after the destructor's body, and so after the release.
        picture_.reset();
        pixel_fonts_release();
    }
}

// Switches to a pixel desktop, or returns false with message set and the backend as it was: the
// canvas is built in a local and moved into picture_ only after it has opened and a font was
// found.
bool HeadlessBackend::use_pixels(int width, int height, std::string &message) {
    auto picture = std::make_unique<PixelCanvas>();
    if (!picture->open(std::clamp(width, 2, LARGEST_PICTURE),
                       std::clamp(height, 2, LARGEST_PICTURE), message)) {
        return false;
    }
    if (font_faces_known(false).empty()) {
        message = "The pixel desktop finds no font (fontconfig lists none)";
        return false;
    }
    picture_ = std::move(picture);
    // With picture_ set, resize() takes its pixel branch, which paints the background and gives up
    // the character cells.
    resize(width, height);
    return true;
}

void HeadlessBackend::add_script(const HeadlessScript &script) {
    // The script's starting size and frame setting apply only when no steps are waiting. While an
    // earlier script is still running, the new steps are queued behind it and the desktop keeps
    // its present size.
    if (steps_.empty() || next_step_ >= steps_.size()) {
        if (script.pixels && picture_ == nullptr &&
            !use_pixels(script.columns, script.rows, error_)) {
            // A pixel script that cannot have its canvas is dropped whole; the reason is left in
            // error_ and no step is queued.
            return;
        }
        resize(script.columns, script.rows);
        frames_fill_ = script.frames_fill;
    }
    steps_.insert(steps_.end(), script.steps.begin(), script.steps.end());
}

void HeadlessBackend::push_event(const BackendEvent &event) {
    HeadlessStep step;
    step.event = event;
    steps_.push_back(step);
}

void HeadlessBackend::push_dump(bool colours, const std::string &image) {
    HeadlessStep step;
    step.kind = HeadlessStep::Kind::Dump;
    step.colours = colours;
    step.image = image;
    steps_.push_back(step);
}

void HeadlessBackend::set_dump_writer(std::function<void(const std::string &)> writer) {
    // An empty function restores the default writer, so dump_writer_ can be called without a
    // check.
    dump_writer_ = writer ? std::move(writer) : write_to_stdout;
}

// Discards what was drawn, on either kind of desktop, so the program has to paint again
// afterwards. Sizes out of range are clamped, not refused.
void HeadlessBackend::resize(int columns, int rows) {
    if (picture_ != nullptr) {
        std::string message;
        // These rectangles describe the old picture; kept, they would make cursor_words() report a
        // cursor that is no longer there.
        xored_.clear();
        if (picture_->open(std::clamp(columns, 2, LARGEST_PICTURE),
                           std::clamp(rows, 2, LARGEST_PICTURE), message)) {
            picture_->fill({0, 0, picture_->width(), picture_->height()}, DESKTOP_FACE,
                           {0, 0, picture_->width(), picture_->height()});
        }
        // The size is read back from the canvas because the arguments may have been clamped. With
        // cells_ emptied below, code that indexes it must first make sure picture_ is null.
        columns_ = picture_->width();
        rows_ = picture_->height();
        cells_.clear();
        cells_.shrink_to_fit();
        return;
    }
    columns_ = std::clamp(columns, 1, LARGEST_SIDE);
    rows_ = std::clamp(rows, 1, LARGEST_SIDE);
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_),
                  HeadlessCell{' ', DESKTOP_INK, DESKTOP_FACE, false});
}

// Never fails: a position outside the desktop, or any position on a pixel desktop, gives a shared
// default cell. A reference into the grid is good only until the next resize(). Cells are stored
// row by row, so column 5 of row 2 on 80 columns is index 165.
const HeadlessCell &HeadlessBackend::cell(int column, int row) const {
    static const HeadlessCell outside{};
    if (picture_ != nullptr || column < 0 || row < 0 || column >= columns_ || row >= rows_) {
        return outside;
    }
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
}

std::string HeadlessBackend::row_text(int row) const {
    std::string text;
    // Length in bytes up to the last character that is not a blank. Cutting there at the end drops
    // trailing blanks correctly even when characters before them take several bytes.
    std::size_t kept = 0;
    for (int column = 0; column < columns_; ++column) {
        auto at = [this, row](int i) {
            const HeadlessCell &shown = cell(i, row);
            CellCharacter c{shown.character, {}};
            std::copy(std::begin(shown.marks), std::end(shown.marks), std::begin(c.marks));
            return c;
        };
        CellCharacter c = shown_in_row(at, columns_, column);
        // Control codes would upset the dump's lines and become '?'. Code 0 is exempt because
        // draw_text() stores it in the second cell of a wide character.
        if ((c.code < 0x20 && c.code != 0) || c.code == 0x7F) {
            c = CellCharacter{U'?', {}};
        }
        append_cell(text, c);
        if (c.code != ' ') {
            kept = text.size();
        }
    }
    text.resize(kept);
    return text;
}

// Finds the first inverted cell, row by row from the top left. The results are written only when
// it returns true.
bool HeadlessBackend::cursor_cell(int *column, int *row) const {
    if (picture_ != nullptr) {
        return false;
    }
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            if (cell(c, r).inverted) {
                *column = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

std::string HeadlessBackend::cursor_words() const {
    if (picture_ != nullptr) {
        if (xored_.empty()) {
            return ", no cursor";
        }
        // The last entry is the most recent XOR still showing. A rectangle from 16,32 to 18,48
        // reads ", cursor 2x16 at 16,32".
        const BackendRect &r = xored_.back();
        return ", cursor " + std::to_string(r.right - r.left) + "x" +
               std::to_string(r.bottom - r.top) + " at " + std::to_string(r.left) + "," +
               std::to_string(r.top);
    }
    int column = 0;
    int row = 0;
    if (cursor_cell(&column, &row)) {
        return ", cursor row " + std::to_string(row) + " column " + std::to_string(column);
    }
    return ", no cursor";
}

std::string HeadlessBackend::dump_image(const std::string &path) const {
    std::string size = std::to_string(columns_) + "x" + std::to_string(rows_);
    // A failed write is reported as a line of the dump, so the run goes on and the failure shows
    // in the output.
    if (picture_ == nullptr || !picture_->write_png(path)) {
        return "--- picture " + size + " could not be written to \"" + quoted(path) + "\"\n";
    }
    return "--- picture " + size + cursor_words() + ", title \"" + quoted(title_) + "\", in \"" +
           quoted(path) + "\"\n";
}

// On a character desktop, gives a heading and then the rows; with colours, each row is followed by
// a line with one letter per cell, and a legend closes the dump. An untouched desktop shows rows
// of a's and the legend "colours: a=c0c0c0/000000". A pixel desktop yields the heading alone.
std::string HeadlessBackend::dump(bool colours) const {
    if (picture_ != nullptr) {
        return "--- picture " + std::to_string(columns_) + "x" + std::to_string(rows_) +
               cursor_words() + ", title \"" + quoted(title_) + "\"\n";
    }
    std::string out = "--- screen " + std::to_string(columns_) + "x" + std::to_string(rows_);
    out += cursor_words();
    out += ", title \"" + quoted(title_) + "\"\n";
    const char *letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Letters go to colour pairs in the order they are first met, reading from the top left, so
    // the same screen always gives the same letters.
    std::vector<std::pair<BackendColour, BackendColour>> pairs;
    for (int r = 0; r < rows_; ++r) {
        out += row_text(r) + "\n";
        if (!colours) {
            continue;
        }
        std::string shades;
        for (int c = 0; c < columns_; ++c) {
            const HeadlessCell &cl = cell(c, r);
            auto pair = std::make_pair(cl.foreground, cl.background);
            auto it = std::find(pairs.begin(), pairs.end(), pair);
            // Taken before push_back(), which may invalidate it. For a new pair this is the
            // current size, exactly the index it is about to get. The 62 letters and digits cover
            // the first 62 pairs; later ones share '+'.
            std::size_t index = static_cast<std::size_t>(it - pairs.begin());
            if (it == pairs.end()) {
                pairs.push_back(pair);
            }
            shades += index < 62 ? letters[index] : '+';
        }
        out += shades + "\n";
    }
    if (colours) {
        out += "colours:";
        for (std::size_t i = 0; i < pairs.size() && i < 62; ++i) {
            out += std::string(" ") + letters[i] + "=" + hex_colour(pairs[i].first) + "/" +
                   hex_colour(pairs[i].second);
        }
        if (pairs.size() > 62) {
            out += " +=others";
        }
        out += "\n";
    }
    return out;
}

DesktopMetrics HeadlessBackend::metrics() const {
    if (picture_ != nullptr) {
        // The cell size comes from the canvas's default font, so it can change after
        // set_cell_font(). On a character desktop a cell is one unit by one.
        PixelFontMetrics cell = picture_->font_metrics(BackendFont{});
        return DesktopMetrics{columns_, rows_, cell.cell_width, cell.height, false, frames_fill_};
    }
    return DesktopMetrics{columns_, rows_, 1, 1, true, frames_fill_};
}

std::vector<int> HeadlessBackend::font_sizes(const std::string &face) const {
    return picture_ != nullptr ? font_sizes_known(face) : std::vector<int>{};
}

std::vector<std::string> HeadlessBackend::font_faces() const {
    return picture_ != nullptr ? font_faces_known(true) : std::vector<std::string>{};
}

// A pixel desktop shows its cells in face from now on; the window system hears of it as of a
// new size.
bool HeadlessBackend::set_cell_font(const std::string &face, int points) {
    if (picture_ == nullptr || face.empty()) {
        return false;
    }
    CellFont font = picture_->cell_font();
    font.face = face;
    // Zero or a negative size keeps the present one and changes only the face.
    if (points > 0) {
        font.points = points;
    }
    picture_->set_cell_font(font);
    HeadlessStep step;
    step.event.kind = BackendEvent::Kind::Resize;
    step.event.width = columns_;
    step.event.height = rows_;
    // Inserted at the read position, so the next wait_event() delivers it ahead of the steps still
    // waiting. The size is unchanged; handling it clears the picture and makes the program lay out
    // and paint with the new cells.
    steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(next_step_), step);
    return true;
}

// What was painted over rect inside clip is no longer XORed there.
void HeadlessBackend::forget_xor(const BackendRect &rect, const BackendRect &clip) {
    BackendRect r{std::max(rect.left, clip.left), std::max(rect.top, clip.top),
                  std::min(rect.right, clip.right), std::min(rect.bottom, clip.bottom)};
    if (r.empty()) {
        return;
    }
    // Any overlap drops the whole entry, even when only part of it was painted over. Edges are
    // half open: a fill ending at x = 10 leaves a rectangle starting at 10 alone.
    std::erase_if(xored_, [&r](const BackendRect &x) {
        return x.left < r.right && r.left < x.right && x.top < r.bottom && r.top < x.bottom;
    });
}

// Mirrors the nature of XOR: the same rectangle drawn a second time restores the picture, so its
// entry is removed. Only an exact match pairs up, and empty rectangles are not recorded.
void HeadlessBackend::toggle_xor(const BackendRect &rect) {
    auto same = [&rect](const BackendRect &r) {
        return r.left == rect.left && r.top == rect.top && r.right == rect.right &&
               r.bottom == rect.bottom;
    };
    auto found = std::find_if(xored_.begin(), xored_.end(), same);
    if (found != xored_.end()) {
        xored_.erase(found);
    } else if (!rect.empty()) {
        xored_.push_back(rect);
    }
}

// Right and bottom edges of clip are exclusive. A true result also means that the position is a
// valid index into the grid.
bool HeadlessBackend::inside(int column, int row, const BackendRect &clip) const {
    return column >= 0 && row >= 0 && column < columns_ && row < rows_ && column >= clip.left &&
           column < clip.right && row >= clip.top && row < clip.bottom;
}

void HeadlessBackend::fill_rect(const BackendRect &rect, BackendColour colour,
                                const BackendRect &clip) {
    if (picture_ != nullptr) {
        picture_->fill(rect, colour, clip);
        forget_xor(rect, clip);
        return;
    }
    // The loop bounds are cut to the desktop first, so a huge rectangle costs no more than a full
    // screen. Replacing the cell also clears inverted, the counterpart of forget_xor() on the
    // canvas.
    for (int r = std::max(rect.top, 0); r < std::min(rect.bottom, rows_); ++r) {
        for (int c = std::max(rect.left, 0); c < std::min(rect.right, columns_); ++c) {
            if (inside(c, r, clip)) {
                at(c, r) = HeadlessCell{' ', colour, colour, false};
            }
        }
    }
}

void HeadlessBackend::draw_text(int x, int y, std::string_view bytes, const BackendFont &font,
                                BackendColour foreground, BackendColour background, bool opaque,
                                const BackendRect &clip) {
    if (picture_ != nullptr) {
        int width = picture_->text(x, y, bytes, font, foreground, background, opaque, clip);
        // Only opaque text paints over its background, so transparent text leaves a recorded XOR
        // rectangle in place.
        if (opaque) {
            forget_xor({x, y, x + width, y + picture_->font_metrics(font).height}, clip);
        }
        return;
    }
    if (y < 0 || y >= rows_) {
        return;
    }
    // Wider than int so that counting on from a large x cannot overflow. A negative x is fine:
    // cells left of the desktop are counted but not drawn.
    long long column = x;
    auto put = [&](const CellCharacter &shown) {
        // The range test comes before the cast to int, which is exact only for values that have
        // passed it.
        if (column >= 0 && column < columns_ && inside(static_cast<int>(column), y, clip)) {
            HeadlessCell &cell = at(static_cast<int>(column), y);
            cell.character = shown.code;
            // The copy is needed when the new character has marks and also when only the old one
            // had, or its marks would stay on the new character. Looking at the first mark alone
            // relies on marks being filled from the front.
            if (shown.marks[0] != 0 || cell.marks[0] != 0) {
                std::copy(std::begin(shown.marks), std::end(shown.marks), std::begin(cell.marks));
            }
            cell.foreground = foreground;
            if (opaque) {
                cell.background = background;
            }
            cell.inverted = false;
        }
        ++column;
    };
    for_each_cell(bytes, [&](const CellCharacter &shown, int cells) {
        // This skips one character, not the rest of the call: once past the right edge, the
        // remaining ones are visited without effect.
        if (column >= columns_) {
            return;
        }
        put(shown);
        if (cells == 2) {
            // A wide character's second cell holds code 0. Each half is clipped by itself, so one
            // may be drawn without the other.
            put(CellCharacter{0, {}});
        }
    });
}

void HeadlessBackend::xor_rect(const BackendRect &rect, BackendColour colour,
                               const BackendRect &clip) {
    if (picture_ != nullptr) {
        picture_->xor_fill(rect, colour, clip);
        // Records the visible part only, cut to clip and desktop, so that two calls changing the
        // same pixels match in toggle_xor() even if their full rectangles differ.
        toggle_xor({std::max({rect.left, clip.left, 0}), std::max({rect.top, clip.top, 0}),
                    std::min({rect.right, clip.right, columns_}),
                    std::min({rect.bottom, clip.bottom, rows_})});
        return;
    }
    // XOR with the same colour undoes itself: with 255, a component of 192 becomes 63 and then 192
    // again. inverted flips along with it, so a second call also takes the cursor mark away.
    auto flip = [&colour](BackendColour &c) {
        c.red ^= colour.red;
        c.green ^= colour.green;
        c.blue ^= colour.blue;
    };
    for (int r = std::max(rect.top, 0); r < std::min(rect.bottom, rows_); ++r) {
        for (int c = std::max(rect.left, 0); c < std::min(rect.right, columns_); ++c) {
            if (inside(c, r, clip)) {
                HeadlessCell &cell = at(c, r);
                flip(cell.foreground);
                flip(cell.background);
                cell.inverted = !cell.inverted;
            }
        }
    }
}

void HeadlessBackend::draw_line(int x0, int y0, int x1, int y1, BackendColour colour,
                                const BackendRect &clip) {
    // Lines exist on a pixel desktop only; on character cells the call draws nothing.
    if (picture_ != nullptr) {
        picture_->line(x0, y0, x1, y1, colour, clip);
    }
}

void HeadlessBackend::measure_text(std::string_view bytes, const BackendFont &font, int *width,
                                   int *height) const {
    if (picture_ != nullptr) {
        picture_->measure(bytes, font, width, height);
        return;
    }
    *width = text_cell_count(bytes);
    *height = 1;
}

// Only remembers the request for cursor_place(). Nothing is drawn, and the cursor named in a dump
// does not come from here but from XORed areas.
void HeadlessBackend::place_cursor(CursorPlace place, int x, int y) {
    place_ = place;
    place_x_ = x;
    place_y_ = y;
}

DesktopBackend::CursorPlace HeadlessBackend::cursor_place(int *column, int *row) const {
    *column = place_x_;
    *row = place_y_;
    return place_;
}

// Drawing calls act at once on the cells or canvas, so there is nothing left to show here and the
// call is just counted.
void HeadlessBackend::present() {
    ++presents_;
}
void HeadlessBackend::set_title(const std::string &title) {
    title_ = title;
}
void HeadlessBackend::beep() {
    ++beeps_;
}
void HeadlessBackend::suspend() {
    suspended_ = true;
}
void HeadlessBackend::resume() {
    suspended_ = false;
}

// Never sleeps: timeout_ms matters only for whether it is 0, a poll. With an 'a' and a dump
// queued, the first call returns the 'a', a poll then returns false, and a call with another
// timeout writes the dump and returns false as the steps are used up.
bool HeadlessBackend::wait_event(BackendEvent &event, int timeout_ms) {
    while (next_step_ < steps_.size()) {
        const HeadlessStep &step = steps_[next_step_];
        if (step.kind == HeadlessStep::Kind::Dump) {
            if (timeout_ms == 0) {
                return false;  // a poll: the program is still busy with earlier input
            }
            // Copied before the writer runs, because the writer may be any function and one that
            // queues further steps could reallocate steps_ and leave step dangling. Moving
            // next_step_ on first likewise keeps the dump from being written twice.
            bool colours = step.colours;
            std::string image = step.image;
            ++next_step_;
            ++dumps_written_;
            dump_writer_(image.empty() ? dump(colours) : dump_image(image));
            continue;
        }
        event = step.event;
        ++next_step_;
        if (event.kind == BackendEvent::Kind::Resize) {
            // The desktop changes size as the event is delivered, so metrics() already gives the
            // new size when the program handles it.
            resize(event.width, event.height);
        }
        return true;
    }
    return false;
}

bool HeadlessBackend::input_ended() const {
    // Waiting dumps count as input too, so a dump at the end of a script holds this false until it
    // is written. While input_open_ is set, running out of steps is not the end.
    return !input_open_ && next_step_ >= steps_.size();
}

}  // namespace quill
