/*
 * Takes the editor from its command line to its exit. Requests that only print are answered before
 * the screen starts; then options, key maps, flags, the argument list and the start-up commands
 * are handled in that order, and the first file is opened. Flag choices that have to wait are
 * collected in a StartUp and applied later. A loop then runs ex or visual mode, as the shared
 * variable mode says, until it becomes quit, and the terminal is put back.
 */
#include "ex/main.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "buffer/blk.h"
#include "buffer/preserve.h"
#include "ex/cmd1.h"
#include "ex/ex.h"
#include "ex/opts.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "ex/sysdos.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/tinytcap.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/digraph.h"
#include "visual/vi.h"

namespace quill {

char args[ARGS_SIZE];
int nargs = 1;
int argno = -1;

namespace {

constexpr char USAGE_OPTIONS[] =
    "options: -R          readonly -- discourage accidental overwrites\n"
    "         -s          safer -- disallow some unsecure commands\n"
    "         -v          start in \"vi\" screen editor mode\n"
    "         -e          start in \"ex\" line editor mode\n"
    "         -i          start in vi's \"input\" mode\n"
    "         -t tagname  begin by looking up the tag \"tagname\"\n"
    "         -m errlist  begin at first error listed in file \"errlist\"\n"
    "         -c excmd    begin by executing ex command \"excmd\"\n"
    "         -w wsize    set window size to \"wsize\" lines\n"
    "         -r, -L      list the preserved texts, then leave\n"
    "         +excmd      begin by executing ex command \"excmd\" (+ alone: last line)\n";

constexpr char RECOVERY_TEXT[] = "Use the `vudavo` program to recover lost files";

constexpr int START_MAP_CONTEXTS = KC_COMMAND | KC_AS_VISUAL;

// The start-up choices of the command line.
struct StartUp {
    bool readonly = false;
    bool inputmode = false;
    const char *tag = nullptr;      // -t
    const char *errlist = nullptr;  // -m
    const char *command = nullptr;  // -c or +
};

// Answers only when the request is the sole argument; with anything beside it the word goes on to
// the normal flag reading. An answered request ends the process here.
void help_and_version(int argc, char **argv, const char *more_usage) {
    if (argc != 2) {
        return;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-?") == 0) {
        std::printf("usage: %s [options] [+excmd] [files]...\n%s%s", argv[0], USAGE_OPTIONS,
                    more_usage != nullptr ? more_usage : "");
        std::exit(0);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("quill %s\n%s\n", QUILL_VERSION, VERSION_TEXT);
        std::exit(0);
    }
}

// -r or -L among the flags (a flag's value is skipped as read_flags skips it).
bool asks_for_preserved_texts(int argc, char **argv) {
    for (int index = 1; index < argc && argv[index][0] == '-'; index++) {
        char flag = argv[index][1];
        if (flag == 'r' || flag == 'L') {
            return true;
        }
        // A flag with nothing after its letter takes the next argument as its value, so in "-t -r"
        // the "-r" is a tag name and not a request. In "-tmain" the value is attached and nothing
        // is skipped.
        if (flag != '\0' && std::strchr("tmcw", flag) != nullptr && argv[index][2] == '\0') {
            index++;
        }
    }
    return false;
}

// A name as it may be shown on a terminal: control bytes become "?".
std::string printable(const std::string &name) {
    std::string shown = name;
    for (char &c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return shown;
}

void print_preserved_texts() {
    std::string folder = preserve_folder();
    if (folder.empty()) {
        std::printf("No folder for preserved texts: neither XDG_STATE_HOME nor HOME is set\n");
        return;
    }
    std::string shown = printable(folder);
    bool readable = true;
    std::vector<PreservedText> texts = preserved_texts(folder, &readable);
    // errno is saved before any further library call can change it.
    int error = errno;
    if (!readable) {
        std::printf("Can't read the folder of preserved texts %s: %s\n", shown.c_str(),
                    std::strerror(error));
        return;
    }
    if (texts.empty()) {
        std::printf("No preserved texts in %s\n", shown.c_str());
        return;
    }
    std::size_t width = 0;
    for (const PreservedText &text : texts) {
        // The width is measured on the shown form because that is what the padded column prints
        // below.
        width = std::max(width, printable(text.name).size());
    }
    std::printf("Preserved texts in %s, newest first:\n", shown.c_str());
    for (const PreservedText &text : texts) {
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&text.modified));
        std::printf("  %-*s  %s  %lld byte%s\n", static_cast<int>(width),
                    printable(text.name).c_str(), when, text.size, text.size == 1 ? "" : "s");
    }
    std::printf("To get one back: quill %s/NAME, then :w FILE\n", shown.c_str());
}

// The fixed message, then the list: on standard output before any screen is started, so that
// it stays readable in the terminal.
void preserved_texts_and_exit() {
    std::printf("%s\n", RECOVERY_TEXT);
    print_preserved_texts();
    std::exit(1);
}

// Judges by the last letter of the program name alone: x selects ex mode, w visual mode with
// readonly, t visual mode with input mode, and any other ending or an empty name plain visual
// mode. It must run before read_flags, so that -v and -e can override the mode.
void mode_from_name(const char *program, StartUp &start) {
    std::size_t length = std::strlen(program);
    char last = length > 0 ? program[length - 1] : '\0';
    mode = last == 'x' ? MODE_EX : MODE_VI;
    if (last == 'w') {
        start.readonly = true;
    } else if (last == 't') {
        start.inputmode = true;
    }
}

void map_start_keys() {
    struct StartMap {
        char *const *key;  // the screen layer's string for the key
        const char *cooked;
        const char *label;
    };
    const StartMap maps[] = {
        {&KU, "k", "<Up>"},        {&KD, "j", "<Down>"},      {&KL, "h", "<Left>"},
        {&KR, "l", "<Right>"},     {&HM, "^", "<Home>"},      {&EN, "$", "<End>"},
        {&PU, "\x02", "<PageUp>"}, {&PD, "\x06", "<PageDn>"}, {&KI, "i", "<Insert>"},
        {&kDel, "x", "<Delete>"},
    };
    for (const StartMap &map : maps) {
        // A key for which the terminal has no string is left unmapped.
        if (*map.key != nullptr && **map.key != '\0') {
            mapkey(*map.key, map.cooked, START_MAP_CONTEXTS, map.label);
        }
    }
    mapkey("#s", "B", START_MAP_CONTEXTS, "^<Left>");
    mapkey("#t", "W", START_MAP_CONTEXTS, "^<Right>");
}

constexpr char NO_VISUAL_MODE[] = "This termcap entry doesn't support visual mode";

// A screen that cannot run visual mode is known before anything is shown: start-up goes on in
// ex mode, where its messages are lines, instead of leaving them for a screen that never comes.
void settle_mode() {
    if (mode == MODE_VI && !canvi) {
        mode = MODE_EX;
        msg("%s", NO_VISUAL_MODE);
    }
}

// The value of a flag: the rest of its argument, else the next argument (consumed).
const char *flag_value(int argc, char **argv, int *index) {
    if (argv[*index][2] != '\0') {
        return argv[*index] + 2;
    }
    if (*index + 1 < argc) {
        return argv[++*index];
    }
    return nullptr;
}

void set_window(const char *value) {
    // Text without a leading number counts as 0 and is then raised to the lower bound if that is
    // higher.
    long size = std::atol(value);
    // The value is held in the option's range rather than cut to its byte.
    size = size < o_window[1] ? o_window[1] : size > o_window[2] ? o_window[2] : size;
    // The bounds are applied while size is still a long: cast straight to a byte, 300 would become
    // 44.
    o_window[0] = static_cast<unsigned char>(size);
}

// The flags; returns the index of the first argument that is not one.
int read_flags(int argc, char **argv, StartUp &start) {
    std::vector<const char *> unknown;
    int index = 1;
    // Reading stops at the first argument without a leading "-". A lone "-" has no letter and is
    // reported among the unknown flags.
    for (; index < argc && argv[index][0] == '-'; index++) {
        const char *value = nullptr;
        switch (argv[index][1]) {
        case 'R':
            start.readonly = true;
            break;
        case 's':
            o_safer[0] = 1;
            break;
        case 'v':
            mode = MODE_VI;
            break;
        case 'e':
            mode = MODE_EX;
            break;
        case 'i':
            start.inputmode = true;
            break;
        case 't':
            if ((value = flag_value(argc, argv, &index)) != nullptr) {
                start.tag = value;
            }
            break;
        case 'm':
            value = flag_value(argc, argv, &index);
            // Unlike the other flags, -m without a value still counts: the empty string is not
            // null, so open_first_file goes on to the error list command.
            start.errlist = value != nullptr ? value : "";
            break;
        case 'c':
            if ((value = flag_value(argc, argv, &index)) != nullptr) {
                start.command = value;
            }
            break;
        case 'w':
            if ((value = flag_value(argc, argv, &index)) != nullptr) {
                set_window(value);
            }
            break;
        case 'r':
        case 'L':
            break;  // answered before start-up (answer_requests)
        default:
            unknown.push_back(argv[index]);
            break;
        }
    }
    // Waits for the whole loop, since a later -v or -e replaces an earlier one and only the last
    // choice matters.
    settle_mode();
    // Reported once the mode is settled, so that they are shown in its way.
    for (const char *flag : unknown) {
        msg("Ignoring unknown flag \"%s\"", flag);
    }
    return index;
}

// Appends name to args after a blank (none for the first), its blanks as 0xFF; false when it
// does not fit.
bool append_argument(std::size_t *used, const char *name) {
    std::size_t length = std::strlen(name);
    std::size_t separator = *used > 0 ? 1 : 0;
    // The sum counts the separator, the name and the terminator, and leaves the last byte of args
    // unused. With 10 bytes used, a 5-byte name needs 10 + 1 + 5 + 1 = 17.
    if (*used + separator + length + 1 > ARGS_SIZE - 1) {
        return false;
    }
    if (separator != 0) {
        args[(*used)++] = ' ';
    }
    for (std::size_t i = 0; i < length; i++) {
        // A plain blank separates names in args, so a blank inside a name is stored as 0xFF to
        // keep "my file" one name.
        args[(*used)++] = name[i] == ' ' ? '\xff' : name[i];
    }
    args[*used] = '\0';
    return true;
}

void build_argument_list(int argc, char **argv, int index) {
    std::size_t used = 0;
    args[0] = '\0';
    // The list ends at the first name that does not fit; those after it are not tried, even
    // shorter ones.
    for (; index < argc && append_argument(&used, argv[index]); index++) {
    }
    if (used == 0) {
        nargs = 1;
        argno = -1;
        return;
    }
    const char *list = args;
    if (std::strpbrk(args, "*?") != nullptr) {
        list = wildcard(args);
    }
    // list may be args itself, and a handler may change its argument, so the command gets a copy
    // in tmpblk.
    std::snprintf(tmpblk.c, sizeof tmpblk.c, "%s", list);
    cmd_args(0, 0, CMD_ARGS, 1, tmpblk.c);
}

void run_exinit() {
    bool cut = false;
    const char *value = editor_shell().getenv("EXINIT", &cut);
    if (value == nullptr) {
        return;
    }
    if (cut) {
        // Cut short, the commands would be other commands: none is run.
        msg("EXINIT is too long: at most %d characters; it is not run", WIN_GETENV_SIZE - 1);
        return;
    }
    char line[BLKSIZE];
    // The quotes at the two ends are dropped independently, so "set list" in double quotes runs as
    // set list. The copy is needed because doexcmd changes its line.
    std::snprintf(line, sizeof line, "%s", value[0] == '"' ? value + 1 : value);
    std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '"') {
        line[length - 1] = '\0';
    }
    // Here the byte 0x16 before a "|" keeps it inside a command; the -c command in start_up uses a
    // backslash for that.
    doexcmd(line, 0x16);
}

// A tag takes precedence over an error list, and only one of them is tried. If tmpfd is still
// negative afterwards, the next command is run with an empty argument to get the first file.
void open_first_file(const StartUp &start) {
    if (start.tag != nullptr) {
        std::snprintf(tmpblk.c, sizeof tmpblk.c, "%s", start.tag);
        cmd_tag(0, 0, CMD_TAG, 0, tmpblk.c);
    } else if (start.errlist != nullptr) {
        std::snprintf(tmpblk.c, sizeof tmpblk.c, "%s", start.errlist);
        cmd_errlist(0, 0, CMD_ERRLIST, 0, tmpblk.c);
    }
    if (tmpfd < 0) {
        // A writable array rather than a literal, as handlers are allowed to change their
        // argument.
        char none[1] = {'\0'};
        cmd_next(0, 0, CMD_NEXT, 0, none);
    }
    beforedo(false);
    afterdo();
    // Cleared last, after the beforedo and afterdo pair, so that editing starts with the text
    // counted as unmodified.
    viflags &= ~FILE_MODIFIED;
}

// The order matters: requests may exit, so they precede initscr; initopts precedes read_flags,
// which writes option values directly; and blkinit precedes the opening of the first file.
void start_up(int argc, char **argv) {
    answer_requests(argc, argv, nullptr);
    StartUp start;
    mode_from_name(argc > 0 && argv[0] != nullptr ? argv[0] : "quill", start);
    initscr();
    initopts();
    map_start_keys();
    load_builtin_digraphs();
    int index = read_flags(argc, argv, start);
    full_screen_for_mode();
    if (index < argc && argv[index][0] == '+') {
        // "+12" gives the command "12" and a lone "+" gives "$". It replaces a command from -c,
        // and is recognised only as the first argument after the flags.
        start.command = argv[index][1] != '\0' ? argv[index] + 1 : "$";
        index++;
    }
    if (start.readonly) {
        o_readonly[0] = 1;
    }
    if (start.inputmode) {
        o_inputmode[0] = 1;
    }
    build_argument_list(argc, argv, index);
    run_exinit();
    // Tested after EXINIT has run, so commands there can still decide whether the start-up file is
    // read.
    if (o_exrc[0]) {
        doexrc("finch.rc");
    }
    editor_shell().load_saved_options();
    blkinit();
    open_first_file(start);
    if (start.command != nullptr) {
        char line[BLKSIZE];
        // Runs last, once a file is open, so that an address in the command refers to its text.
        // doexcmd changes the line, hence the copy.
        std::snprintf(line, sizeof line, "%s", start.command);
        doexcmd(line, '\\');
    }
}

// Each pass prepares the screen for the current mode and then hands over to it. ex also returns
// when a line read is cancelled, with mode unchanged, and is then simply entered again.
void mode_loop() {
    while (mode != MODE_QUIT) {
        full_screen_for_mode();
        if (mode == MODE_EX) {
            ex();
        } else if (mode == MODE_VI || mode == MODE_COLON) {
            // A colon command left pending by a refused visual mode would otherwise spin.
            if (canvi) {
                vi();
            } else {
                mode = MODE_EX;
                msg("%s", NO_VISUAL_MODE);
            }
        }
    }
}

// endwin has to come last, because the steps before it still write to the screen. The cursor goes
// to the bottom line and that line is cleared before the terminal is given up.
void shut_down() {
    cutend();
    if (o_pcbios[0]) {
        v_cs();
    } else if (CQ != nullptr) {
        tputs(CQ, 1, addch);
    }
    endmsgs();
    move(LINES - 1, 0);
    clrtoeol();
    if (!o_pcbios[0]) {
        wrefresh();
    }
    endwin();
}

}  // namespace

// Returns only when nothing was asked for; otherwise the process has ended. It uses plain standard
// output, so it must be called before initscr. more_usage is printed after the option list, and
// null adds nothing.
void answer_requests(int argc, char **argv, const char *more_usage) {
    help_and_version(argc, argv, more_usage);
    if (asks_for_preserved_texts(argc, argv)) {
        preserved_texts_and_exit();
    }
}

// A start-up command may already have set mode to quit; the loop then makes no pass, and shut_down
// still restores the terminal.
void win_api_main(int argc, char **argv) {
    start_up(argc, argv);
    mode_loop();
    shut_down();
}

// Restores the initial values of the argument list variables only; mode, options and buffer are
// left alone.
void main_reset() {
    std::memset(args, 0, sizeof args);
    nargs = 1;
    argno = -1;
}

}  // namespace quill
