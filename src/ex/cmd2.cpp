#include "ex/cmd2.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "ex/cmd1.h"
#include "ex/ex.h"
#include "platform/files.h"
#include "regex/lregexp.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/digraph.h"

namespace quill {

// Each of these commands says plainly that it is not part of this build yet.
void cmd_print(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_append(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_delete(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_join(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_move(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_read(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_substitute(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_undo(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_put(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_shift(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_source(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_at(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}

// The global command, maps and abbreviations, digraphs and colours.

std::uint16_t doingglobal = 0;

namespace {

// The lines of a global command's range, followed through the changes its commands make: each
// line is visited once, lines inserted by a command are not, deleted lines are not. Lines at
// index first_pending and after are not visited yet; line(j) = base[j] + offset, in order.
struct GlobalWalk {
    std::vector<std::int32_t> base;  // line of each entry, less offset
    std::vector<bool> deleted;       // the entry's line has been deleted: it is not visited
    std::int32_t offset = 0;         // added to every base: the moves all pending lines made
    std::size_t first_pending = 0;   // index of the next entry to visit

    std::int32_t line(std::size_t j) const { return base[j] + offset; }

    // The first pending index whose line is at least (after: above) the given line.
    std::size_t find(std::int32_t at, bool after) const {
        std::size_t low = first_pending, high = base.size();
        while (low < high) {
            std::size_t mid = (low + high) / 2;
            if (after ? line(mid) <= at : line(mid) < at) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return low;
    }

    // Moves the lines from index j on by delta.
    void shift(std::size_t j, std::int32_t delta) {
        if (j == first_pending) {
            offset += delta;
            return;
        }
        for (; j < base.size(); j++) {
            base[j] += delta;
        }
    }
};

GlobalWalk *walk = nullptr;  // the running global command's walk; null when none runs

void walk_deleted(LINEPOS from, LINEPOS to) {
    std::int32_t first = pos_line(from), last = pos_line(to);
    std::size_t j = walk->find(first, false);
    std::size_t start = j, moved = walk->find(first, true);  // lines below `first` move up
    // The first line survives an edit inside it; the last one survives when the deletion ends
    // exactly at its start, from the start of a line (it moves up). All others are gone.
    for (; j < walk->base.size() && walk->line(j) <= last; j++) {
        std::int32_t line = walk->line(j);
        bool survives = (line == first && (pos_col(from) != 0 || last == first)) ||
                        (line == last && last > first && pos_col(from) == 0 && pos_col(to) == 0);
        if (!survives) {
            walk->deleted[j] = true;
        }
    }
    if (last > first) {
        walk->shift(moved, first - last);
        // Deleted entries stay in order below the survivors.
        for (std::size_t k = start; k < j; k++) {
            if (walk->deleted[k] && walk->line(k) < first) {
                walk->base[k] = first - walk->offset;
            }
        }
    }
}

void walk_added(LINEPOS at, std::int32_t newlines) {
    if (newlines > 0) {
        walk->shift(walk->find(pos_line(at), pos_col(at) != 0), newlines);
    }
}

constexpr int GLOBAL_COMMAND_SIZE = 100;  // bytes of the command, NUL included

struct ListenerScope {
    explicit ListenerScope(GlobalWalk *w) {
        walk = w;
        del_listener = walk_deleted;
        add_listener = walk_added;
    }
    ~ListenerScope() {
        del_listener = nullptr;
        add_listener = nullptr;
        walk = nullptr;
    }
};

// Runs command on every line of the walk that matches (or, want_match false, does not).
std::int32_t run_global(GlobalWalk &lines, REGEXP *re, bool want_match, const char *command) {
    std::int32_t reported = 0;
    ListenerScope scope(&lines);
    while (lines.first_pending < lines.base.size() && reported >= 0) {
        std::size_t j = lines.first_pending++;
        std::int32_t line = lines.line(j);
        if (lines.deleted[j] || line < 1 || line > nlines) {
            continue;
        }
        bool matched = regexec(re, fetchline(line), 1) != 0;
        if (matched != want_match) {
            continue;
        }
        cursor = make_pos(line, 0);
        rptlines = 0;
        char text[GLOBAL_COMMAND_SIZE];
        std::strcpy(text, command);
        doexcmd(text, '\\');
        reported += rptlines;
    }
    return reported;
}

}  // namespace

void cmd_global(LINEPOS from, LINEPOS to, int id, int bang, char *extra) {
    if (doingglobal) {
        msg("Can't nest global commands.");
        rptlines = -1;
        return;
    }
    bool want_match = !(id == CMD_VGLOBAL || bang);
    char delimiter = extra[0];
    if (delimiter == '\0' || delimiter == ' ' || delimiter == '\\' || delimiter == '"' ||
        std::isalnum(static_cast<unsigned char>(delimiter))) {
        msg("Usage: %c /regular expression/ command", want_match ? 'g' : 'v');
        return;
    }
    char *command = parseptrn(extra);
    if (std::strlen(command) >= GLOBAL_COMMAND_SIZE) {
        msg("Global command too long");
        return;
    }
    LREGEXP *re = regcomp(extra + 1);
    if (re == nullptr) {
        return;
    }
    GlobalWalk lines;
    for (std::int32_t line = pos_line(from); line <= pos_line(to); line++) {
        lines.base.push_back(line);
    }
    lines.deleted.assign(lines.base.size(), false);
    doingglobal = 1;
    beforedo(false);
    std::int32_t reported = run_global(lines, re, want_match, *command != '\0' ? command : "p");
    afterdo();
    doingglobal = 0;
    free_win_regcomp(re);
    rptlines = reported;
}

namespace {

// The display name of each function key, by its index in FKEY.
constexpr const char *FUNCTION_KEY_NAMES[40] = {
    "#10",  "#1",  "#2",  "#3",  "#4",  "#5",  "#6",  "#7",  "#8",  "#9",
    "#10s", "#1s", "#2s", "#3s", "#4s", "#5s", "#6s", "#7s", "#8s", "#9s",
    "#10c", "#1c", "#2c", "#3c", "#4c", "#5c", "#6c", "#7c", "#8c", "#9c",
    "#10a", "#1a", "#2a", "#3a", "#4a", "#5a", "#6a", "#7a", "#8a", "#9a",
};

constexpr char CTRL_V = 0x16;

// Copies text into dest up to the first blank (whole: to the end), Ctrl-V taking the next
// character literally; returns where it stopped.
char *take_literal(char *text, char *dest, std::size_t room, bool whole) {
    std::size_t used = 0;
    while (*text != '\0' && (whole || (*text != ' ' && *text != '\t'))) {
        if (*text == CTRL_V && text[1] != '\0') {
            text++;
        }
        if (used + 1 < room) {
            dest[used++] = *text;
        }
        text++;
    }
    dest[used] = '\0';
    return text;
}

// The FKEY index a key such as "#3" or "#10s" names, or -1.
int function_key_index(const char *key) {
    if (key[0] != '#' || !std::isdigit(static_cast<unsigned char>(key[1]))) {
        return -1;
    }
    int index = std::atoi(key + 1) % 10;
    switch (key[std::strlen(key) - 1]) {
    case 's':
        return index + 10;
    case 'c':
        return index + 20;
    case 'a':
        return index + 30;
    default:
        return index;
    }
}

}  // namespace

void cmd_map(LINEPOS, LINEPOS, int id, int bang, char *extra) {
    bool abbreviation = id == CMD_ABBR || id == CMD_UNABBR;
    bool removing = id == CMD_UNMAP || id == CMD_UNABBR;
    int contexts = abbreviation ? (bang ? KC_INPUT | KC_REPLACE | KC_EXLINE : KC_INPUT | KC_REPLACE)
                                : (bang ? KC_INPUT | KC_REPLACE : KC_COMMAND);
    if (*extra == '\0') {
        dumpkey(contexts, id == CMD_ABBR);
        return;
    }
    char key[BLKSIZE], cooked[BLKSIZE];
    char *rest = take_literal(extra, key, sizeof key, id == CMD_UNABBR);
    while (*rest == ' ' || *rest == '\t') {
        rest++;
    }
    take_literal(rest, cooked, sizeof cooked, true);
    if (removing) {
        cooked[0] = '\0';
    }
    int index = function_key_index(key);
    if (index >= 0) {
        const char *name = FUNCTION_KEY_NAMES[index];
        if (FKEY[index] == nullptr || FKEY[index][0] == '\0') {
            msg("This terminal has no %s key", name);
            return;
        }
        mapkey(FKEY[index], cooked, bang ? KC_INPUT | KC_REPLACE : KC_COMMAND, name);
        return;
    }
    mapkey(key, cooked, contexts, abbreviation ? "abbr" : nullptr);
}

void cmd_digraph(LINEPOS, LINEPOS, int, int bang, char *extra) {
    do_digraph(bang, extra);
}

unsigned char colors[COLOR_ROLES];

namespace {

enum class ColorWordKind { role, colour, modifier, ignored };

struct ColorWord {
    const char *word;
    ColorWordKind kind;
    int value;
};

constexpr ColorWord COLOR_WORDS[] = {
    {"normal", ColorWordKind::role, 0},
    {"n", ColorWordKind::role, 0},
    {"standout", ColorWordKind::role, 1},
    {"s", ColorWordKind::role, 1},
    {"bold", ColorWordKind::role, 2},
    {"b", ColorWordKind::role, 2},
    {"quit", ColorWordKind::role, 3},
    {"q", ColorWordKind::role, 3},
    {"underlined", ColorWordKind::role, 4},
    {"u", ColorWordKind::role, 4},
    {"italics", ColorWordKind::role, 5},
    {"i", ColorWordKind::role, 5},
    {"popup", ColorWordKind::role, 6},
    {"p", ColorWordKind::role, 6},
    {"menu", ColorWordKind::role, 6},
    {"visible", ColorWordKind::role, 7},
    {"v", ColorWordKind::role, 7},
    {"black", ColorWordKind::colour, 0},
    {"blue", ColorWordKind::colour, 1},
    {"green", ColorWordKind::colour, 2},
    {"cyan", ColorWordKind::colour, 3},
    {"red", ColorWordKind::colour, 4},
    {"magenta", ColorWordKind::colour, 5},
    {"brown", ColorWordKind::colour, 6},
    {"white", ColorWordKind::colour, 7},
    {"yellow", ColorWordKind::colour, 14},
    {"gray", ColorWordKind::colour, 8},
    {"grey", ColorWordKind::colour, 8},
    {"bright", ColorWordKind::modifier, 8},
    {"light", ColorWordKind::modifier, 8},
    {"blinking", ColorWordKind::modifier, 128},
    {"on", ColorWordKind::ignored, 0},
};

constexpr const char *ROLE_NAMES[COLOR_ROLES] = {"normal",     "standout", "bold",  "quit",
                                                 "underlined", "italics",  "popup", "visible"};

constexpr const char *COLOR_NAMES[8] = {"black", "blue",    "green", "cyan",
                                        "red",   "magenta", "brown", "white"};

const ColorWord *find_color_word(const char *word) {
    for (const ColorWord &entry : COLOR_WORDS) {
        if (std::strcmp(entry.word, word) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

void set_role(int role, int attribute) {
    ansicolor(role, attribute);
    colors[role] = static_cast<unsigned char>(attribute);
}

// The first colour also gives the other roles colours that go with it.
void derive_roles(int attribute) {
    int standout = ((attribute & 0x70) >> 4) | ((attribute & 0x07) << 4) | (attribute & 0x80);
    int bold = (attribute & 0x08) ? (attribute & 0xF0) | 0x0F : attribute + 0x08;
    set_role(1, standout);
    set_role(2, bold);
    set_role(3, 0x07);
    for (int role = 4; role < COLOR_ROLES; role++) {
        set_role(role, standout & 0x7F);
    }
}

// One line of the listing for a role, "color normal white on blue".
void describe_role(int role, char *line, std::size_t room) {
    int attribute = colors[role];
    int foreground = attribute & 0x0F;
    char colour[24];
    if (foreground == 8) {
        std::strcpy(colour, "gray");
    } else if (foreground == 14) {
        std::strcpy(colour, "yellow");
    } else if (foreground == 15) {
        std::strcpy(colour, "bright white");
    } else {
        std::snprintf(colour, sizeof colour, "%s%s", (foreground & 8) ? "light " : "",
                      COLOR_NAMES[foreground & 7]);
    }
    std::snprintf(line, room, "color %s %s%s on %s\n", ROLE_NAMES[role],
                  (attribute & 0x80) ? "blinking " : "", colour, COLOR_NAMES[(attribute >> 4) & 7]);
}

void list_colors() {
    if (colors[0] == 0) {
        msg("no colors have been set");
        return;
    }
    for (int role = 0; role < COLOR_ROLES; role++) {
        char line[80];
        describe_role(role, line, sizeof line);
        for (const char *p = line; *p != '\0'; p++) {
            faddch(*p);
        }
        exrefresh();
    }
}

}  // namespace

void cmd_color(LINEPOS, LINEPOS, int, int, char *extra) {
    if (*extra == '\0') {
        list_colors();
        return;
    }
    int role = 0, attribute = colors[0] & 0x70, colour_words = 0;
    char word[BLKSIZE];
    for (char *scan = extra; *scan != '\0';) {
        while (*scan == ' ') {
            scan++;
        }
        std::size_t length = std::strcspn(scan, " ");
        if (length == 0) {
            break;
        }
        std::snprintf(word, sizeof word, "%.*s", static_cast<int>(length), scan);
        scan += length;
        const ColorWord *entry = find_color_word(word);
        if (entry == nullptr) {
            msg("Invalid color name: %s", word);
            return;
        }
        if (entry->kind == ColorWordKind::role) {
            role = entry->value;
        } else if (entry->kind == ColorWordKind::modifier) {
            attribute |= entry->value;
        } else if (entry->kind == ColorWordKind::colour && colour_words++ == 0) {
            attribute |= entry->value;
        } else if (entry->kind == ColorWordKind::colour) {
            attribute = (attribute & 0x8F) | ((entry->value & 7) << 4);
        }
    }
    if (colour_words == 0) {
        msg("usage: color [when] [\"bright\"] [\"blinking\"] foreground [background]");
        return;
    }
    if (colors[0] == 0) {
        role = 0;
    }
    set_role(role, attribute);
    if (colors[1] == 0) {
        derive_roles(attribute);
    }
    redrawrange(0, 2000000001, 2000000001);
}

void savecolor(int fd) {
    if (colors[0] == 0) {
        return;
    }
    for (int role = 0; role < COLOR_ROLES; role++) {
        char line[80];
        describe_role(role, line, sizeof line);
        if (!write_all(fd, line, std::strlen(line))) {
            return;
        }
    }
}

void cmd2_reset() {
    doingglobal = 0;
    std::memset(colors, 0, sizeof colors);
}

}  // namespace quill
