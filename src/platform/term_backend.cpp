#include "platform/term_backend.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <langinfo.h>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/keywait.h"
#include "platform/term_colour.h"
#include "platform/term_input.h"
#include "platform/term_probe.h"
#include "platform/term_writer.h"
#include "platform/tty.h"

// Last: curses defines macros with common names.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace quill {

namespace {

constexpr int PASTE_WAIT_MS = 2000;  // the longest pause inside a paste before it is taken as it is
constexpr std::size_t TITLE_MAX = 255;  // bytes of a title sent to the terminal

// A capability string of the description without its padding marks ("$<5>"); "" when absent.
std::string capability(const char *name) {
    char *value = tigetstr(name);
    // tigetstr answers null for a string the terminal lacks and -1 for a name that is not a string
    // capability. Neither may be read as text.
    if (value == nullptr || value == reinterpret_cast<char *>(-1)) {
        return "";
    }
    std::string out;
    for (const char *p = value; *p != '\0'; p++) {
        // A mark is skipped by moving p to its '>', which the loop then steps over: "ab$<5>c"
        // gives "abc". A "$<" that is never closed is kept as ordinary text.
        if (p[0] == '$' && p[1] == '<') {
            const char *end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

// Matches a whole family name or one followed by '-', so "st" and "st-256color" pass while "sterm"
// does not. A bare prefix test would let short names such as "st" claim unrelated terminals.
bool term_type_shows_titles(const char *type) {
    static const char *const families[] = {"xterm",   "rxvt",    "screen", "tmux",   "alacritty",
                                           "kitty",   "foot",    "st",     "vte",    "gnome",
                                           "konsole", "wezterm", "putty",  "mintty", "iterm"};
    for (const char *family : families) {
        std::size_t n = std::strlen(family);
        if (std::strncmp(type, family, n) == 0 && (type[n] == '\0' || type[n] == '-')) {
            return true;
        }
    }
    return false;
}

// The description's key strings for the keys the editor knows.
std::vector<TermKeyString> description_keys() {
    struct Name {
        const char *capability;
        TermKey key;
        unsigned modifiers;
    };
    static const Name names[] = {
        {"kcuu1", TermKey::up, 0},
        {"kcud1", TermKey::down, 0},
        {"kcub1", TermKey::left, 0},
        {"kcuf1", TermKey::right, 0},
        {"khome", TermKey::home, 0},
        {"kend", TermKey::end, 0},
        {"kpp", TermKey::page_up, 0},
        {"knp", TermKey::page_down, 0},
        {"kich1", TermKey::insert, 0},
        {"kdch1", TermKey::del, 0},
        {"kcbt", TermKey::back_tab, 0},
        {"kri", TermKey::up, TERM_SHIFT},
        {"kind", TermKey::down, TERM_SHIFT},
        {"kLFT", TermKey::left, TERM_SHIFT},
        {"kRIT", TermKey::right, TERM_SHIFT},
        {"kHOM", TermKey::home, TERM_SHIFT},
        {"kEND", TermKey::end, TERM_SHIFT},
        {"kPRV", TermKey::page_up, TERM_SHIFT},
        {"kNXT", TermKey::page_down, TERM_SHIFT},
        {"kIC", TermKey::insert, TERM_SHIFT},
        {"kDC", TermKey::del, TERM_SHIFT},
    };
    std::vector<TermKeyString> keys;
    auto add = [&keys](const std::string &bytes, TermKey key, unsigned modifiers) {
        // A key the description lacks comes back from capability as "". It is dropped here, so the
        // decoder is never given an empty string to match.
        if (!bytes.empty()) {
            keys.push_back({bytes, key, modifiers});
        }
    };
    for (const Name &n : names) {
        add(capability(n.capability), n.key, n.modifiers);
    }
    // Extended names: kUP3 Alt, kUP5 Ctrl, kUP6 Ctrl+Shift, kUP Shift.
    static const std::pair<const char *, TermKey> extended[] = {
        {"kUP", TermKey::up},       {"kDN", TermKey::down},       {"kLFT", TermKey::left},
        {"kRIT", TermKey::right},   {"kHOM", TermKey::home},      {"kEND", TermKey::end},
        {"kPRV", TermKey::page_up}, {"kNXT", TermKey::page_down}, {"kIC", TermKey::insert},
        {"kDC", TermKey::del}};
    static const std::pair<const char *, unsigned> levels[] = {
        {"", TERM_SHIFT}, {"3", TERM_ALT}, {"5", TERM_CTRL}, {"6", TERM_CTRL | TERM_SHIFT}};
    for (const auto &[name, key] : extended) {
        for (const auto &[suffix, modifiers] : levels) {
            add(capability((std::string(name) + suffix).c_str()), key, modifiers);
        }
    }
    // kf1..kf12 plain, kf13..kf24 with Shift, kf25..kf36 with Ctrl.
    for (int n = 0; n < 36; n++) {
        // The remainder picks the key and the third of the range picks the modifier. For kf14, n
        // is 13: 13 % 12 is 1, which is F2, and 13 lies in the second dozen, so Shift.
        TermKey key = static_cast<TermKey>(static_cast<int>(TermKey::f1) + n % 12);
        unsigned modifiers = n < 12 ? 0 : n < 24 ? TERM_SHIFT : TERM_CTRL;
        add(capability(("kf" + std::to_string(n + 1)).c_str()), key, modifiers);
    }
    return keys;
}

// Cursor moves, erasing, scrolling, inserting and deleting, colours and the cursor's visibility
// as the description gives them.
TermWriterCapabilities writer_capabilities(bool utf8) {
    TermWriterCapabilities caps;
    caps.cursor_address = capability("cup");
    caps.column_address = capability("hpa");
    caps.row_address = capability("vpa");
    caps.carriage_return = capability("cr");
    caps.cursor_left = capability("cub1");
    caps.cursor_right = capability("cuf1");
    caps.parm_right_cursor = capability("cuf");
    caps.parm_left_cursor = capability("cub");
    caps.parm_down_cursor = capability("cud");
    caps.parm_up_cursor = capability("cuu");
    caps.clr_eol = capability("el");
    caps.erase_chars = capability("ech");
    caps.change_scroll_region = capability("csr");
    caps.parm_index = capability("indn");
    caps.parm_rindex = capability("rin");
    caps.parm_ich = capability("ich");
    caps.parm_dch = capability("dch");
    caps.exit_attribute_mode = capability("sgr0");
    caps.enter_reverse_mode = capability("rev");
    caps.orig_pair = capability("op");
    caps.set_a_foreground = capability("setaf");
    caps.set_a_background = capability("setab");
    caps.cursor_invisible = capability("civis");
    caps.cursor_normal = capability("cnorm");
    caps.clear_screen = capability("clear");
    caps.back_color_erase = tigetflag("bce") > 0;
    caps.auto_right_margin = tigetflag("am") > 0;
    caps.eat_newline_glitch = tigetflag("xenl") > 0;
    caps.utf8 = utf8;
    return caps;
}

// The named keys are mapped one by one. What remains must be a function key, carried over by its
// distance from f1, so both enums have to keep their function keys in the same unbroken order.
// back_tab becomes a plain Tab here; backend_event adds the Shift.
BackendKey backend_key(TermKey key) {
    switch (key) {
    case TermKey::up:
        return BackendKey::Up;
    case TermKey::down:
        return BackendKey::Down;
    case TermKey::left:
        return BackendKey::Left;
    case TermKey::right:
        return BackendKey::Right;
    case TermKey::home:
        return BackendKey::Home;
    case TermKey::end:
        return BackendKey::End;
    case TermKey::page_up:
        return BackendKey::PageUp;
    case TermKey::page_down:
        return BackendKey::PageDown;
    case TermKey::insert:
        return BackendKey::Insert;
    case TermKey::del:
        return BackendKey::Delete;
    case TermKey::back_tab:
        return BackendKey::Tab;
    default:
        return static_cast<BackendKey>(static_cast<int>(BackendKey::F1) +
                                       (static_cast<int>(key) - static_cast<int>(TermKey::f1)));
    }
}

int backend_modifiers(unsigned modifiers) {
    return ((modifiers & TERM_SHIFT) != 0 ? MOD_SHIFT : 0) |
           ((modifiers & TERM_CTRL) != 0 ? MOD_CTRL : 0) |
           ((modifiers & TERM_ALT) != 0 ? MOD_ALT : 0);
}

// A typed character as the window system takes it: the keys that have names as keys, control
// characters as Ctrl with their letter, Alt+character as a key (a system key), the rest as
// characters.
BackendEvent character_event(char32_t c, unsigned modifiers) {
    BackendEvent event;
    event.modifiers = backend_modifiers(modifiers);
    event.kind = BackendEvent::Kind::Key;
    switch (c) {
    case 27:
        event.key = BackendKey::Escape;
        return event;
    case 13:
        event.key = BackendKey::Enter;
        return event;
    case 9:
        event.key = BackendKey::Tab;
        return event;
    case 8:
    case 127:
        event.key = BackendKey::Backspace;
        return event;
    default:
        break;
    }
    event.key = BackendKey::Character;
    if (c < 32) {
        event.character = c == 0 ? '@' : c <= 26 ? 'a' + c - 1 : '\\' + (c - 28);
        event.modifiers |= MOD_CTRL;
        return event;
    }
    if ((modifiers & TERM_ALT) != 0) {
        if (c >= 'A' && c <= 'Z') {
            event.character = c - 'A' + 'a';
            event.modifiers |= MOD_SHIFT;
        } else {
            event.character = c;
        }
        return event;
    }
    event.kind = BackendEvent::Kind::Char;
    event.character = c;
    return event;
}

BackendEvent backend_event(const TermEvent &in) {
    BackendEvent event;
    switch (in.kind) {
    case TermEventKind::character:
        return character_event(in.character, in.modifiers);
    case TermEventKind::key:
        event.kind = BackendEvent::Kind::Key;
        event.key = backend_key(in.key);
        // The terminal sends Shift+Tab as a key of its own, so the Shift is put back here to go
        // with the Tab from backend_key.
        event.modifiers =
            backend_modifiers(in.modifiers | (in.key == TermKey::back_tab ? TERM_SHIFT : 0));
        return event;
    case TermEventKind::mouse:
        event.x = in.column;
        event.y = in.row;
        event.modifiers = backend_modifiers(in.modifiers);
        // The decoder counts buttons from 0 and uses a negative number for none. The event counts
        // from 1, with 0 for none.
        event.button = in.button >= 0 ? in.button + 1 : 0;
        switch (in.action) {
        case TermMouseAction::press:
            event.kind = BackendEvent::Kind::MouseDown;
            break;
        case TermMouseAction::release:
            event.kind = BackendEvent::Kind::MouseUp;
            break;
        case TermMouseAction::move:
            event.kind = BackendEvent::Kind::MouseMove;
            break;
        case TermMouseAction::wheel:
            event.kind = BackendEvent::Kind::Wheel;
            // The two sides count wheel steps in opposite directions, hence the sign.
            event.wheel_steps = -in.wheel;
            break;
        }
        return event;
    case TermEventKind::paste:
        event.kind = BackendEvent::Kind::Paste;
        event.text = in.text;
        return event;
    }
    return event;
}

struct Cell {
    CellCharacter character;  // code 0: the right half of the wide character before it
    BackendColour foreground{0, 0, 0};
    BackendColour background{255, 255, 255};
    bool inverted = false;  // XORed an odd number of times: shown in reverse
    friend bool operator==(const Cell &, const Cell &) = default;
};

class TerminalBackend : public DesktopBackend {
public:
    // Only notes the descriptors. The terminal is untouched until start, and the descriptors stay
    // the caller's: curses works on duplicates of them.
    TerminalBackend(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}
    bool start();
    ~TerminalBackend() override { leave(); }

    DesktopMetrics metrics() const override { return {width_, height_, 1, 1, true, true, true}; }
    void fill_rect(const BackendRect &rect, BackendColour colour, const BackendRect &clip) override;
    void draw_text(int x, int y, std::string_view bytes, const BackendFont &font,
                   BackendColour foreground, BackendColour background, bool opaque,
                   const BackendRect &clip) override;
    void xor_rect(const BackendRect &rect, BackendColour colour, const BackendRect &clip) override;
    void draw_line(int, int, int, int, BackendColour, const BackendRect &) override {}
    void measure_text(std::string_view bytes, const BackendFont &, int *width,
                      int *height) const override {
        *width = text_cell_count(bytes);
        *height = 1;
    }
    void place_cursor(CursorPlace place, int x, int y) override {
        place_ = place;
        place_x_ = x;
        place_y_ = y;
    }
    void present() override;
    void set_title(const std::string &title) override;
    void beep() override;
    void suspend() override;
    void resume() override;
    bool wait_event(BackendEvent &event, int timeout_ms) override;
    bool input_ended() const override { return ended_; }

private:
    void enter_modes();
    void leave();
    void close_files();
    void send_title();
    void give_back_terminal();
    void resize_to_terminal();
    bool read_input(int wait_ms);
    bool input_waiting();
    void paint();
    std::vector<TermCell> wanted_cells(bool *block_shown) const;
    TermCell wanted_cell(const Cell &cell, const CellCharacter &character, bool reverse,
                         bool block) const;
    CellCharacter shown_character(const CellCharacter &character) const;
    int colour_number(BackendColour colour) const;
    BackendColour regular_background() const;
    // Visits the cells of rect inside clip and the desktop.
    template <typename Visit>
    void each_cell(const BackendRect &rect, const BackendRect &clip, Visit visit);

    int in_fd_;                            // the terminal's input
    int out_fd_;                           // and its output
    struct termios original_settings_ {};  // the terminal's settings from before the backend
    FILE *in_file_ = nullptr;              // the same for curses
    FILE *out_file_ = nullptr;
    SCREEN *screen_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> cells_;             // the surface as drawn since the last present
    std::unique_ptr<TermWriter> writer_;  // what the terminal shows, and the bytes to change it
    bool present_owed_ = false;           // a present waited for typed-ahead input to be taken
    int cursor_x_ = -1;                   // the cell last inverted by xor_rect, -1 when none
    int cursor_y_ = -1;
    CursorPlace place_ = CursorPlace::block;  // where the terminal's cursor goes
    int place_x_ = 0;
    int place_y_ = 0;
    TermColourDepth depth_ = TermColourDepth::none;
    TermInputDecoder decoder_;
    std::deque<BackendEvent> events_;  // decoded and not yet handed out
    bool ended_ = false;               // the terminal's input ended
    bool suspended_ = false;
    bool utf8_ = true;            // the locale's encoding is UTF-8
    bool mouse_ = false;          // the terminal reports the mouse
    bool titles_ = false;         // the terminal shows a title set with OSC 2
    std::string title_;           // the title last sent, or to send
    bool title_owed_ = false;     // title_ waits for the next present
    std::string enter_sequence_;  // turns the modes on after start and resume
};

bool TerminalBackend::start() {
    std::setlocale(LC_CTYPE, "");
    const char *codeset = nl_langinfo(CODESET);
    utf8_ = codeset != nullptr &&
            (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    const char *type = std::getenv("TERM");
    if (type == nullptr || *type == '\0' || std::strcmp(type, "dumb") == 0) {
        return false;
    }
    // Raw mode (and its signal handlers) before curses starts, so that curses leaves fatal
    // signals to them and to the editor's fatal path instead of installing its own. Curses
    // changes the settings as it starts and gives back its own idea of them at its end: the
    // settings from before are kept here and put back after it.
    if (tcgetattr(in_fd_, &original_settings_) != 0 || !tty_raw_on(in_fd_)) {
        return false;
    }
    int in_copy = dup(in_fd_);
    int out_copy = dup(out_fd_);
    in_file_ = in_copy >= 0 ? fdopen(in_copy, "r") : nullptr;
    out_file_ = out_copy >= 0 ? fdopen(out_copy, "w") : nullptr;
    if (in_file_ == nullptr || out_file_ == nullptr) {
        close_files();
        tty_restore();
        return false;
    }
    const char *colorterm = std::getenv("COLORTERM");
    std::string name = type;
    TermColourDepth wanted = term_colour_depth(256, false, colorterm);
    use_env(TRUE);
    use_tioctl(TRUE);  // the terminal's own size, not LINES and COLUMNS left in the environment
    if (wanted == TermColourDepth::direct) {
        // A direct-colour form of the same terminal, when the database has one.
        std::string base = name.substr(0, name.find('-'));
        screen_ = newterm((base + "-direct").c_str(), out_file_, in_file_);
    }
    if (screen_ == nullptr) {
        screen_ = newterm(type, out_file_, in_file_);
    }
    if (screen_ == nullptr) {
        close_files();
        tty_restore();
        return false;
    }
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    if (has_colors()) {
        int colours = tigetnum("colors");
        int rgb = tigetflag("RGB");
        depth_ = term_colour_depth(colours, rgb > 0, colorterm);
        if (depth_ == TermColourDepth::direct && colours < 0x1000000) {
            depth_ = colours >= 256 ? TermColourDepth::palette
                                    : term_colour_depth(colours, false, nullptr);
        }
    }
    writer_ = std::make_unique<TermWriter>(writer_capabilities(utf8_));
    decoder_.set_key_strings(description_keys());
    decoder_.set_utf8(utf8_);
    std::string mouse = capability("kmous");
    mouse_ = !mouse.empty();
    titles_ = term_type_shows_titles(type);

    enter_sequence_ = "\033[?2004h";
    std::string leave = "\033[?2004l";
    if (mouse_) {
        enter_sequence_ += "\033[?1000h\033[?1002h\033[?1006h";
        leave += "\033[?1006l\033[?1002l\033[?1000l";
    }
    if (titles_) {
        enter_sequence_ += "\033[22;0t";  // keep the terminal's title to give back
        leave += "\033]2;\a\033[23;0t";
    }
    leave += capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup");
    tty_set_leave_sequence(out_fd_, leave.data(), leave.size());
    getmaxyx(stdscr, height_, width_);
    cells_.assign(static_cast<std::size_t>(width_ * height_), Cell{});
    writer_->reset(width_, height_);
    enter_modes();
    return true;
}

// Used by start and again by resume, since suspending turns the modes off. The bytes go straight
// to the descriptor and not through curses.
void TerminalBackend::enter_modes() {
    write_all(out_fd_, enter_sequence_.data(), enter_sequence_.size());
}

void TerminalBackend::leave() {
    if (screen_ == nullptr) {
        return;
    }
    // While suspended the terminal has already been given back and may be in other hands, so it
    // must not be reset a second time.
    if (!suspended_) {
        give_back_terminal();
    }
    tty_set_leave_sequence(-1, nullptr, 0);
    // The screen is freed before its files are closed, as curses still holds them until then.
    delscreen(screen_);
    screen_ = nullptr;
    close_files();
}

// Curses' end, then the leave sequence (mouse and paste reports off, the normal screen, the
// title) and the settings from before.
void TerminalBackend::give_back_terminal() {
    // Shared by leave and suspend. endwin does not free the screen, so after a suspend the same
    // screen_ goes on being used.
    endwin();
    tty_restore();
    tcsetattr(in_fd_, TCSANOW, &original_settings_);
}

void TerminalBackend::close_files() {
    if (in_file_ != nullptr) {
        fclose(in_file_);
        in_file_ = nullptr;
    }
    if (out_file_ != nullptr) {
        fclose(out_file_);
        out_file_ = nullptr;
    }
}

template <typename Visit>
void TerminalBackend::each_cell(const BackendRect &rect, const BackendRect &clip, Visit visit) {
    // Right and bottom lie outside the rectangle. On a desktop 80 wide, a rect from 70 to 90
    // visits columns 70 to 79. Limits that do not overlap leave left at or past right, and nothing
    // is visited, so callers need no bounds checks of their own.
    int left = std::max({rect.left, clip.left, 0});
    int top = std::max({rect.top, clip.top, 0});
    int right = std::min({rect.right, clip.right, width_});
    int bottom = std::min({rect.bottom, clip.bottom, height_});
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            visit(cells_[static_cast<std::size_t>(y * width_ + x)], x, y);
        }
    }
}

void TerminalBackend::fill_rect(const BackendRect &rect, BackendColour colour,
                                const BackendRect &clip) {
    each_cell(rect, clip, [colour](Cell &cell, int, int) {
        cell.character = CellCharacter{};
        cell.background = colour;
        cell.inverted = false;
    });
}

void TerminalBackend::draw_text(int x, int y, std::string_view bytes, const BackendFont &,
                                BackendColour foreground, BackendColour background, bool opaque,
                                const BackendRect &clip) {
    thread_local std::vector<CellCharacter> shown;
    shown.clear();
    for_each_cell(bytes, [](const CellCharacter &character, int cells) {
        shown.push_back(character);
        if (cells == 2) {
            shown.push_back(CellCharacter{0, {}});
        }
    });
    BackendRect run{x, y, x + static_cast<int>(shown.size()), y + 1};
    each_cell(run, clip, [&](Cell &cell, int cx, int) {
        cell.character = shown[static_cast<std::size_t>(cx - x)];
        cell.foreground = foreground;
        if (opaque) {
            cell.background = background;
        }
        cell.inverted = false;
    });
}

void TerminalBackend::xor_rect(const BackendRect &rect, BackendColour, const BackendRect &clip) {
    // Two calls on the same cell cancel out. Cells are visited row by row, so after a larger block
    // the noted cell is its bottom right one. Switching a cell back does not clear the note;
    // present checks inverted for that.
    each_cell(rect, clip, [this](Cell &cell, int x, int y) {
        cell.inverted = !cell.inverted;
        if (cell.inverted) {
            cursor_x_ = x;
            cursor_y_ = y;
        }
    });
}

int TerminalBackend::colour_number(BackendColour colour) const {
    return term_colour_number(depth_, colour.red, colour.green, colour.blue);
}

// The background most cells have: the regular text's. Without colours, other backgrounds are
// highlighted and shown in reverse video.
BackendColour TerminalBackend::regular_background() const {
    std::map<std::uint32_t, int> counts;
    std::uint32_t best = 0;
    int best_count = -1;
    for (const Cell &cell : cells_) {
        std::uint32_t key =
            cell.background.red << 16 | cell.background.green << 8 | cell.background.blue;
        int count = ++counts[key];
        // Counts and picks the winner in one pass. On a tie the background that reached the count
        // first stays, and with no cells at all the result is black.
        if (count > best_count) {
            best_count = count;
            best = key;
        }
    }
    return {static_cast<std::uint8_t>(best >> 16), static_cast<std::uint8_t>(best >> 8),
            static_cast<std::uint8_t>(best)};
}

// The character the terminal is given for a cell: the character and its marks, or "?" for a
// control character or one the terminal's encoding cannot show.
CellCharacter TerminalBackend::shown_character(const CellCharacter &character) const {
    auto showable = [this](char32_t code) {
        if (code < 0x80 || utf8_) {
            return true;
        }
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        return std::wcrtomb(bytes, static_cast<wchar_t>(code), &state) !=
               static_cast<std::size_t>(-1);
    };
    char32_t code = character.code;
    if (code == 0) {
        return character;
    }
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || !showable(code)) {
        return CellCharacter{U'?', {}};
    }
    CellCharacter shown{code, {}};
    int n = 0;
    for (char32_t mark : character.marks) {
        if (mark != 0 && showable(mark)) {
            shown.marks[n++] = mark;
        }
    }
    return shown;
}

// A cell in the terminal's colours. The block cursor's cell is shown as it is, with the
// terminal's own cursor on it; other inverted cells swap their colours (reverse video without
// colours).
TermCell TerminalBackend::wanted_cell(const Cell &cell, const CellCharacter &character,
                                      bool reverse, bool block) const {
    TermCell shown;
    shown.character = shown_character(character);
    bool inverted = cell.inverted && !(block && depth_ != TermColourDepth::none);
    if (depth_ == TermColourDepth::none) {
        shown.reverse = reverse != inverted;
        return shown;
    }
    BackendColour foreground = cell.foreground;
    BackendColour background = cell.background;
    if (inverted) {
        if (foreground == background) {
            // An inverted blank cell must still show.
            int light = background.red * 3 + background.green * 4 + background.blue;
            foreground = light > 1020 ? BackendColour{0, 0, 0} : BackendColour{255, 255, 255};
        }
        std::swap(foreground, background);
    }
    shown.foreground = colour_number(foreground);
    shown.background = colour_number(background);
    return shown;
}

// The surface as the terminal is to show it; *block_shown tells whether the block cursor is on
// it (at cursor_x_, cursor_y_).
std::vector<TermCell> TerminalBackend::wanted_cells(bool *block_shown) const {
    BackendColour regular{};
    if (depth_ == TermColourDepth::none) {
        regular = regular_background();
    }
    *block_shown = cursor_x_ >= 0 && cursor_y_ >= 0 &&
                   cells_[static_cast<std::size_t>(cursor_y_ * width_ + cursor_x_)].inverted;
    bool block = *block_shown && place_ == CursorPlace::block;
    std::vector<TermCell> wanted(cells_.size());
    for (int y = 0; y < height_; y++) {
        auto at = [this, y](int column) {
            return cells_[static_cast<std::size_t>(y * width_ + column)].character;
        };
        for (int x = 0; x < width_; x++) {
            std::size_t i = static_cast<std::size_t>(y * width_ + x);
            const Cell &cell = cells_[i];
            bool reverse = depth_ == TermColourDepth::none && !(cell.background == regular);
            wanted[i] = wanted_cell(cell, shown_in_row(at, width_, x), reverse,
                                    block && x == cursor_x_ && y == cursor_y_);
            bool left_wide = x > 0 && wide_character(wanted[i - 1].character.code);
            if (wanted[i].character.code == 0 && !left_wide) {
                wanted[i].character = CellCharacter{};  // its character became a narrow "?"
            }
        }
    }
    return wanted;
}

// Input that has come and not been handed out: keys typed ahead, a paste, a burst.
bool TerminalBackend::input_waiting() {
    if (!events_.empty() || decoder_.waiting()) {
        return true;
    }
    struct pollfd ready {
        in_fd_, POLLIN, 0
    };
    return poll(&ready, 1, 0) > 0;
}

// While input waits the surface is only composed: it reaches the terminal once, when the
// input has been taken (wait_event), so a burst of keys is drawn as its end.
void TerminalBackend::present() {
    if (screen_ == nullptr || suspended_) {
        return;
    }
    if (input_waiting()) {
        present_owed_ = true;
        return;
    }
    paint();
}

void TerminalBackend::paint() {
    present_owed_ = false;
    if (title_owed_) {
        send_title();
    }
    bool block_shown = false;
    std::vector<TermCell> wanted = wanted_cells(&block_shown);
    bool at_caret = place_ == CursorPlace::at && place_x_ >= 0 && place_x_ < width_ &&
                    place_y_ >= 0 && place_y_ < height_;
    std::string bytes;
    if (at_caret) {
        bytes = writer_->update(wanted, place_x_, place_y_, true);
    } else if (block_shown && place_ == CursorPlace::block) {
        bytes = writer_->update(wanted, cursor_x_, cursor_y_, true);
    } else {
        bytes = writer_->update(wanted, 0, 0, false);
    }
    write_all(out_fd_, bytes.data(), bytes.size());
}

void TerminalBackend::set_title(const std::string &title) {
    if (!titles_ || screen_ == nullptr) {
        return;
    }
    // Control characters would end the sequence early or start another: they are left out.
    std::string shown;
    for (const CellCharacter &cell : text_to_cells(title)) {
        char32_t code = cell.code;
        if (shown.size() >= TITLE_MAX) {
            break;
        }
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
            continue;
        }
        if (utf8_) {
            append_cell(shown, cell);
        } else {
            shown += code < 0x80 ? static_cast<char>(code) : '?';
        }
    }
    if (shown == title_) {
        return;
    }
    title_ = shown;
    title_owed_ = true;  // sent with the next present: only the last of several titles
}

void TerminalBackend::send_title() {
    title_owed_ = false;
    std::string sequence = "\033]2;" + title_ + "\a";
    write_all(out_fd_, sequence.data(), sequence.size());
}

void TerminalBackend::beep() {
    // The curses function needs its leading colons below, or the call would find this method and
    // recurse.
    if (screen_ != nullptr && !suspended_) {
        ::beep();
    }
}

void TerminalBackend::suspend() {
    if (screen_ == nullptr || suspended_) {
        return;
    }
    give_back_terminal();
    // From here present and beep do nothing until resume, so the screen can belong to another
    // program.
    suspended_ = true;
}

void TerminalBackend::resume() {
    if (screen_ == nullptr || !suspended_) {
        return;
    }
    tty_raw_on(in_fd_);
    suspended_ = false;
    enter_modes();
    if (!title_.empty()) {
        send_title();
    }
    // Curses takes the terminal back (its modes, the full-screen page), then the surface is
    // written anew.
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    writer_->reset(width_, height_);
    resize_to_terminal();
    decoder_.reset();
}

// Follows the terminal's size; queues the Resize event when it changed.
void TerminalBackend::resize_to_terminal() {
    int rows = height_;
    int columns = width_;
    if (!tty_size(out_fd_, &rows, &columns) || (rows == height_ && columns == width_)) {
        return;
    }
    resize_term(rows, columns);
    getmaxyx(stdscr, height_, width_);
    cells_.assign(static_cast<std::size_t>(width_ * height_), Cell{});
    writer_->reset(width_, height_);
    cursor_x_ = cursor_y_ = -1;
    BackendEvent event;
    event.kind = BackendEvent::Kind::Resize;
    event.width = width_;
    event.height = height_;
    events_.push_back(event);
}

// Waits up to wait_ms (negative: without limit) for input and feeds it to the decoder. False
// when nothing came.
bool TerminalBackend::read_input(int wait_ms) {
    struct pollfd wait_for {
        in_fd_, POLLIN, 0
    };
    int ready = poll(&wait_for, 1, wait_ms);
    if (ready <= 0) {
        return false;  // timed out, or a signal (a resize) came
    }
    char bytes[4096];
    ssize_t got = read(in_fd_, bytes, sizeof bytes);
    // A read of 0 bytes is the end of input, and so is an error other than an interruption or
    // having nothing to read just now. Those two only count as nothing came.
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        ended_ = true;
        return false;
    }
    if (got > 0) {
        decoder_.feed(bytes, static_cast<std::size_t>(got));
    }
    return got > 0;
}

bool TerminalBackend::wait_event(BackendEvent &event, int timeout_ms) {
    if (screen_ == nullptr) {
        return false;
    }
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    auto elapsed_ms = [&start]() {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                                (now.tv_nsec - start.tv_nsec) / 1000000);
    };
    for (;;) {
        if (tty_take_resize()) {
            resize_to_terminal();
        }
        TermEvent decoded;
        if (events_.empty() && decoder_.next(&decoded)) {
            events_.push_back(backend_event(decoded));
        }
        if (!events_.empty()) {
            event = events_.front();
            events_.pop_front();
            return true;
        }
        if (ended_) {
            return false;
        }
        int left = timeout_ms < 0 ? -1 : timeout_ms - elapsed_ms();
        if (timeout_ms >= 0 && left < 0) {
            left = 0;
        }
        if (decoder_.waiting()) {
            // The rest of a sequence comes at once or not at all.
            int wait = decoder_.in_paste() ? PASTE_WAIT_MS : desktop_key_wait_ms();
            if (!read_input(wait) && !ended_) {
                decoder_.expire();
            }
            continue;
        }
        if (present_owed_ && !input_waiting()) {
            paint();
        }
        if (!read_input(left) && timeout_ms >= 0 && elapsed_ms() >= timeout_ms) {
            if (tty_take_resize()) {
                resize_to_terminal();
                continue;
            }
            return false;
        }
    }
}

}  // namespace

bool term_backend_available() {
    const char *type = std::getenv("TERM");
    // The null test stands before the uses of type and has to stay there.
    return tty_is_terminal(0) && tty_is_terminal(1) && type != nullptr && *type != '\0' &&
           std::strcmp(type, "dumb") != 0 && term_type_known(type);
}

std::unique_ptr<DesktopBackend> make_term_backend(int in_fd, int out_fd) {
    auto backend = std::make_unique<TerminalBackend>(in_fd, out_fd);
    // On failure start has already undone its own steps, and the destructor finds a null screen_
    // and leaves the terminal alone.
    if (!backend->start()) {
        return nullptr;
    }
    return backend;
}

}  // namespace quill
