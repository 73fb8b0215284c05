/*
 * Carries out the ex commands that write, switch and quit files, and those that step through the
 * argument list, tags and compiler errors. A command that replaces the text first asks tmpabort
 * and stops with a message on refusal; then tmpstart loads the new file. Names are copied or
 * resolved before that, because the switch frees them and may move the current folder. The
 * argument list, tag stack and error list position outlive a command; cmd1_reset clears the state
 * kept in static variables here.
 */
#include "ex/cmd1.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "ex/cmd2.h"
#include "ex/ex.h"
#include "ex/main.h"
#include "ex/opts.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "ex/sysdos.h"
#include "ex/system.h"
#include "platform/files.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/digraph.h"

namespace quill {

namespace {

std::int32_t warned_changes = 0;  // changes at the last "More files to edit" warning
bool warned = false;              // that warning has been given
std::string args_folder;          // the folder the argument list's names are relative to

const char *text_or_empty(const char *text) {
    return text != nullptr ? text : "";
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

char *skip_blanks(char *text) {
    while (is_blank(*text)) {
        text++;
    }
    return text;
}

bool file_exists(const char *path) {
    struct stat status;
    return stat(path, &status) == 0;
}

// The current folder, or "." when it cannot be had.
std::string current_directory() {
    char here[4096];
    return getcwd(here, sizeof here) != nullptr ? here : ".";
}

// name resolved against directory (unless it is absolute).
std::string resolve_name(const std::string &directory, const char *name) {
    if (name[0] == '/') {
        return name;
    }
    // Leading "./" pairs are dropped, so "././a.c" in "/src" gives "/src/a.c"; a "../" stays in
    // the name.
    while (name[0] == '.' && name[1] == '/') {
        name += 2;
    }
    return directory + (directory.empty() || directory.back() == '/' ? "" : "/") + name;
}

// Copies a name that a file switch is about to free (origname, tmpblk).
void copy_name(char *destination, std::size_t size, const char *name) {
    std::snprintf(destination, size, "%s", text_or_empty(name));
}

}  // namespace

constexpr std::size_t WRITE_CHUNK = 64 * 1024;  // bytes of lines written at a time

// Writes the lines from..to, both included, to the file named in extra, where a leading ">>" asks
// for appending. It returns false, with no line written, when the name is refused or the file
// cannot be opened. for_filter skips both the overwrite check and the note of the name in
// prevorig.
bool write_range(LINEPOS from, LINEPOS to, int bang, const char *extra, bool for_filter) {
    bool append = extra[0] == '>' && extra[1] == '>';
    if (append) {
        extra += 2;
        while (is_blank(*extra)) {
            extra++;
        }
    }
    LFILE name;
    name.set_file(extra);
    const char *path = text_or_empty(name.fullpath);
    const char *bare = text_or_empty(name.file);
    if (!for_filter && *path != '\0' && file_exists(path) && !bang && !append) {
        msg("File already exists - Use :w! to overwrite");
        return false;
    }
    // This open has no O_CREAT, so ">>" on a new name fails here and falls through to the creating
    // open below.
    int fd = append ? open(path, O_WRONLY | O_APPEND) : -1;
    if (fd < 0) {
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }
    if (fd < 0) {
        msg("Can't write to \"%s\"", bare);
        return false;
    }
    // Lines of a DOS text file end as the file's own lines do.
    const char *newline = (viflags & FILE_DOSTEXT) ? "\r\n" : "\n";
    std::string out;  // lines gathered for one large write
    bool written = true;
    // Lines gather in out until a chunk is full, which keeps the write calls few; the test for the
    // last line flushes the remainder. A failed write ends the loop through written.
    for (std::int32_t line = pos_line(from); written && line <= pos_line(to); line++) {
        out += fetchline(line);
        out += newline;
        if (out.size() >= WRITE_CHUNK || line == pos_line(to)) {
            written = write_all(fd, out.data(), out.size());
            out.clear();
        }
    }
    if (!written) {
        msg("Write failed");
    }
    rptlines = pos_line(to) - pos_line(from) + 1;
    rptlabel = "written";
    if (o_controlz[0]) {
        write_all(fd, "\x1a", 1);
    }
    if (!for_filter && std::strcmp(path, text_or_empty(origname.fullpath)) != 0) {
        prevorig.set_fullpath(path);
    }
    close(fd);
    return true;
}

// Picks one of three ways: "!" passes the range to filter, the whole text goes to tmpsave, and a
// part goes to write_range. With nlines at 40, the range 1,40 is a save and 1,39 a partial write.
void cmd_write(LINEPOS from, LINEPOS to, int, int bang, char *extra) {
    if (extra[0] == '!') {
        filter(from, to, extra + 1, false);
        return;
    }
    if (pos_line(from) == 1 && pos_line(to) == nlines) {
        tmpsave(extra, bang != 0);
        return;
    }
    write_range(from, to, bang, extra, false);
}

namespace {

constexpr int START_COMMAND_SIZE = 100;  // bytes of the "+command" of edit

// Splits "+command name" into its start command and name. Returns the name; start is empty
// when there is no "+".
char *split_start_command(char *extra, char *start) {
    start[0] = '\0';
    if (*extra != '+') {
        return extra;
    }
    char *scan = extra + 1;
    int length = 0;
    // The command ends at the first blank. Characters beyond the room are dropped but still passed
    // over, so the tail is not taken for the file name.
    while (*scan != '\0' && !is_blank(*scan)) {
        if (length < START_COMMAND_SIZE - 1) {
            start[length++] = *scan;
        }
        scan++;
    }
    start[length] = '\0';
    if (length == 0) {
        std::strcpy(start, "$");
    }
    scan = skip_blanks(scan);
    // Without a name the current file is meant. The pointer then belongs to origname, so the
    // caller must copy it before a switch.
    if (*scan == '\0') {
        return origname.fullpath != nullptr ? origname.fullpath : scan;
    }
    return scan;
}

}  // namespace

// Replaces the text with the named file. The start command runs last, since it works on the loaded
// text and may move the cursor again. CMD_VISUAL enters MODE_VI first and, without an argument,
// stops there with the text kept.
void cmd_edit(LINEPOS, LINEPOS, int id, int bang, char *extra) {
    std::int32_t line = 1;
    if (id == CMD_VISUAL) {
        mode = MODE_VI;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
        msg("");
#pragma GCC diagnostic pop
        if (*extra == '\0') {
            return;
        }
    }
    if (prevorig.fullpath != nullptr && std::strcmp(extra, prevorig.fullpath) == 0) {
        line = prevline;
    }
    char start[START_COMMAND_SIZE];
    char path[BLKSIZE];
    copy_name(path, sizeof path, split_start_command(extra, start));
    if (!tmpabort(bang != 0)) {
        msg("Use edit! to abort changes, or w to save changes");
        prevorig.set_file(path);
        prevline = 1;
        return;
    }
    tmpstart(path);
    editor_shell().file_loaded();
    if (line >= 1 && line <= nlines) {
        cursor = make_pos(line, 0);
    }
    if (start[0] != '\0') {
        doexcmd(start, '\\');
    }
}

// CMD_EQUAL reports line numbers and returns. Otherwise a name in extra renames the text without
// loading anything, which FILE_NOTEDITED records, and the status line follows with or without a
// new name.
void cmd_file(LINEPOS from, LINEPOS to, int id, int, char *extra) {
    if (id == CMD_EQUAL) {
        if (pos_line(from) == pos_line(to)) {
            msg("%ld", static_cast<long>(pos_line(from)));
        } else {
            msg("range \"%ld,%ld\" contains %ld lines", static_cast<long>(pos_line(from)),
                static_cast<long>(pos_line(to)),
                static_cast<long>(pos_line(to) - pos_line(from) + 1));
        }
        return;
    }
    if (*extra != '\0') {
        origname.set_file(extra);
        storename(origname.fullpath);
        viflags |= FILE_NOTEDITED;
        editor_shell().file_loaded();
    }
    long line = pos_line(cursor);
    long percent = nlines > 0 ? line * 100 / nlines : 0;
    bool named = origname.fullpath != nullptr && *origname.fullpath != '\0';
    msg("\"%s\" %s%s%s line %ld of %ld [%ld%%]", named ? text_or_empty(origname.file) : "[NO FILE]",
        (viflags & FILE_MODIFIED) ? "[MODIFIED]" : "",
        (viflags & FILE_NOTEDITED) ? "[NOT EDITED]" : "",
        (viflags & FILE_READONLY) ? "[READONLY]" : "", line, static_cast<long>(nlines), percent);
}

namespace {

// The name at index in the installed argument list.
const char *argument_name(int index) {
    // The names lie end to end in args, each closed by a NUL, so the walk steps over those before
    // index. Pre: 0 <= index < nargs, as nothing here stops at the end.
    const char *name = args;
    for (int i = 0; i < index; i++) {
        name += std::strlen(name) + 1;
    }
    return name;
}

const char *next_verb(int id) {
    if (id == CMD_NEXT) {
        return "next";
    }
    return id == CMD_REWIND ? "rewind" : "previous";
}

}  // namespace

// New names given with next replace the list and set argno to -1, so the usual step to argno + 1
// loads the first of them. argno moves after the switch, so a refusal keeps the place in the list.
void cmd_next(LINEPOS from, LINEPOS to, int id, int bang, char *extra) {
    if (id == CMD_NEXT && *extra != '\0') {
        cmd_args(from, to, CMD_ARGS, 0, extra);
    }
    int index = id == CMD_NEXT ? argno + 1 : id == CMD_PREVIOUS ? argno - 1 : 0;
    if (index < 0 || index >= nargs) {
        msg("No %sfiles to edit", id == CMD_REWIND ? "" : "more ");
        return;
    }
    // Loading a file moves the current folder: the names keep the folder they were given in.
    std::string name = argument_name(index);
    // The empty entry of a list without names stays empty; resolving it would give the folder's
    // path.
    if (name[0] != '\0') {
        name = resolve_name(args_folder, name.c_str());
    }
    if (!tmpabort(bang != 0)) {
        msg("Use :%s! to abort changes, or w to save changes", next_verb(id));
        return;
    }
    tmpstart(name.c_str());
    argno = index;
}

namespace {

// Installs the blank-separated names of list as the argument list.
void install_arguments(const char *list) {
    std::size_t used = 0;
    nargs = 0;
    args_folder = current_directory();
    const char *scan = list;
    for (;;) {
        while (is_blank(*scan)) {
            scan++;
        }
        if (*scan == '\0') {
            break;
        }
        const char *end = scan;
        while (*end != '\0' && !is_blank(*end)) {
            end++;
        }
        std::size_t length = static_cast<std::size_t>(end - scan);
        if (used + length + 1 > sizeof args) {
            break;  // the names that do not fit are dropped
        }
        for (std::size_t i = 0; i < length; i++) {
            // Blanks separate names, so a blank inside a name arrives as byte 0xff and is turned
            // back here, after the splitting.
            args[used + i] = scan[i] == '\xff' ? ' ' : scan[i];
        }
        used += length;
        args[used++] = '\0';
        nargs++;
        scan = end;
    }
    // The list keeps at least one entry; a single empty one stands for no names, and
    // have_arguments tests for that.
    if (nargs == 0) {
        args[0] = '\0';
        nargs = 1;
    }
    argno = -1;
}

void show_arguments() {
    int column = 0;
    bool broken = false, wrote = false;
    for (int i = 0; i < nargs; i++) {
        const char *name = argument_name(i);
        int width = static_cast<int>(std::strlen(name)) + (i == argno ? 2 : 0);
        // Breaks the row before a name would reach the last four columns. At COLS 80 and column
        // 70, a width of 4 makes 75 and stays, while 5 makes 76 and moves down. The first name of
        // a row is exempt, so a long one causes no empty row.
        if (column > 0 && column + 1 + width >= COLS - 4) {
            faddch('\n');
            column = 0;
            broken = true;
        } else if (column > 0) {
            qaddstr(" ");
            column++;
        }
        if (i == argno) {
            qaddstr("[");
        }
        qaddstr(name);
        if (i == argno) {
            qaddstr("]");
        }
        column += width;
        wrote = true;
    }
    if (wrote && (mode == MODE_EX || mode == MODE_COLON || broken)) {
        faddch('\n');
    }
    exrefresh();
}

// The argument list holds names (not just the empty entry of a start without file names).
bool have_arguments() {
    return !(nargs == 1 && args[0] == '\0');
}

}  // namespace

void cmd_args(LINEPOS, LINEPOS, int, int, char *extra) {
    if (*extra != '\0') {
        install_arguments(extra);
        if (nargs > 1) {
            msg("%d files to edit", nargs);
        }
        return;
    }
    if (have_arguments()) {
        show_arguments();
    }
}

// Works in stages: save if needed, warn about files left in the argument list, then release the
// text through tmpabort. A return before the end leaves mode as it was. For wq! on a modified text
// the save alone decides: on success mode becomes MODE_QUIT without the later stages.
void cmd_xit(LINEPOS, LINEPOS, int id, int bang, char *extra) {
    bool modified = (viflags & FILE_MODIFIED) != 0;
    if (id == CMD_WQ && bang && modified) {
        if (!tmpsave(extra, true)) {
            msg("Could not save file");
            return;
        }
        mode = MODE_QUIT;
        return;
    }
    if (id != CMD_QUIT && (id == CMD_WQ || modified)) {
        if (!bang && (origname.fullpath == nullptr || origname.fullpath[0] == '\0')) {
            msg("Don't know a name for this file -- NOT WRITTEN");  // as :w says it, alone
            return;
        }
        if (!tmpsave(nullptr, false) && !bang) {
            msg("Could not save file -- use quit! to abort changes, or w filename");
            return;
        }
    }
    // A repeated command passes when changes still equals warned_changes. If the warning came at 7
    // and changes is now 8, it is given again; quit! skips it.
    if (have_arguments() && argno + 1 < nargs && (!warned || changes != warned_changes) &&
        !(bang && id == CMD_QUIT)) {
        msg("More files to edit -- Use \":n\" to go to next file");
        warned = true;
        warned_changes = changes;
        return;
    }
    // The option is off just for the tmpabort call and restored on both outcomes, so a refused
    // quit keeps the user's setting.
    char autowrite = o_autowrite[0];
    o_autowrite[0] = 0;
    if (tmpabort(bang != 0)) {
        mode = MODE_QUIT;
    } else {
        msg("Use q! to abort changes, or wq to save changes");
    }
    o_autowrite[0] = autowrite;
}

void cmd_cd(LINEPOS, LINEPOS, int, int bang, char *extra) {
    if ((viflags & FILE_MODIFIED) && !bang) {
        msg("File modified; use \"cd! %s\" to switch anyway", extra);
        return;
    }
    // Names typed later count from the new folder, while the argument and error lists keep theirs
    // in args_folder and errdir.
    const char *directory = *extra != '\0' ? extra : gethome(nullptr);
    if (chdir(directory) != 0) {
        msg("%s: %s", directory, std::strerror(errno));
    }
}

void cmd_mark(LINEPOS, LINEPOS to, int, int, char *extra) {
    // One leading quote is dropped, then exactly one letter a to z must remain. That keeps the
    // index within 0..25: c goes to slot 2.
    const char *name = extra[0] == '"' ? extra + 1 : extra;
    if (name[0] < 'a' || name[0] > 'z' || name[1] != '\0') {
        msg("Invalid mark name");
        return;
    }
    mark[name[0] - 'a'] = to;
}

void cmd_set(LINEPOS, LINEPOS, int, int, char *extra) {
    if (*extra == '\0') {
        dumpopts(false);
    } else if (std::strcmp(extra, "all") == 0) {
        dumpopts(true);
    } else {
        setopts(extra);
        changes++;
    }
}

void cmd_version(LINEPOS, LINEPOS, int, int, char *) {
    msg("%s", VERSION_TEXT);
    msg("Compiled by %s", COMPILER_NAME);
}

void cmd_comment(LINEPOS, LINEPOS, int, int, char *) {}

void cmd_mkexrc(LINEPOS, LINEPOS, int, int, char *extra) {
    const char *name = *extra != '\0' ? extra : "finch.rc";
    // An existing file is emptied, so it ends up holding the present settings and nothing older.
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        msg("Couldn't create a new \"%s\" file", name);
        return;
    }
    saveopts(fd);
    savemaps(fd, false);
    savemaps(fd, true);
    savedigs(fd);
    savecolor(fd);
    if (o_controlz[0]) {
        write_all(fd, "\x1a", 1);
    }
    close(fd);
    msg("Configuration saved");
}

namespace {

constexpr int PREVIOUS_TAG_SIZE = 128;  // bytes of the previous tag name, NUL included
constexpr int TAG_STACK_SIZE = 15;      // return points the tag stack keeps
constexpr int TAG_ADDRESS_SIZE = 256;   // bytes of a tag's address, NUL included
constexpr int ERRLIST_READ = 300;       // bytes of the error list read at a time

char previous_tag[PREVIOUS_TAG_SIZE];  // the last tag name given; "" when none

// Where a tag jump started.
struct TagReturn {
    LINEPOS pos;  // the cursor there
    char *path;   // the full path of its file (owned)
};
TagReturn tagstack[TAG_STACK_SIZE];
int tagtop = -1;  // index of the newest entry; -1 when the stack is empty

int errfd = -1;            // the open error list; -1 when none
long errpos = 0;           // byte offset in it of the next line to examine
std::int32_t errbase = 0;  // nlines when the list was (re)started for the file; 0: unknown
std::string errdir;        // the folder the error list's names are relative to
std::int32_t errline = 0;  // line number of the current error message

std::string directory_of(const std::string &path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return current_directory();
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether path names the current file (the same file on disk, or the same name).
bool is_current_file(const char *path) {
    return is_own_file(path) || (*text_or_empty(origname.fullpath) == '\0' && *path == '\0');
}

// Makes path the current file unless it already is; false after the refusal message.
bool switch_to(const char *path, int bang, const char *refusal) {
    // A jump inside the current file skips tmpabort, so it works with unsaved changes.
    if (is_current_file(path)) {
        return true;
    }
    std::string name = path;  // tmpabort frees the names
    if (!tmpabort(bang != 0)) {
        msg("%s", refusal);
        return false;
    }
    tmpstart(name.c_str());
    return true;
}

// Reads one line of a text file into line (room bytes); a longer line is skipped whole. False
// at the end of the file.
bool read_text_line(std::FILE *file, char *line, std::size_t room) {
    for (;;) {
        if (std::fgets(line, static_cast<int>(room), file) == nullptr) {
            return false;
        }
        std::size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n') {
            line[--length] = '\0';
            if (length > 0 && line[length - 1] == '\r') {
                line[--length] = '\0';
            }
            return true;
        }
        // fgets stores at most room - 1 bytes. Without a newline, a buffer that is not full means
        // the file has ended; a full one means the line goes on, so the rest is read away below,
        // lest its tail pass for a line of its own.
        if (length + 1 < room) {
            return true;  // the last line, without a newline
        }
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
        }
    }
}

// The tag's line in the tags file named name: its file (resolved) and its address. 1 found,
// 0 not there, -1 when the file cannot be opened.
int find_tag(const char *name, const char *tag, std::string *path, char *address) {
    std::FILE *file = std::fopen(name, "r");
    if (file == nullptr) {
        return -1;
    }
    std::string directory = directory_of(resolve_name(current_directory(), name));
    std::size_t tag_length = std::strlen(tag);
    char line[BLKSIZE];
    int found = 0;
    while (found == 0 && read_text_line(file, line, sizeof line)) {
        // The tab must follow the tag at once, so "main" does not match an entry for "main_loop".
        // The equal prefix also proves the line long enough for the index.
        if (std::strncmp(line, tag, tag_length) != 0 || line[tag_length] != '\t') {
            continue;
        }
        // Fields are parted by tabs: in an entry with "main", "src/a.c" and "/^main/", file_name
        // becomes "src/a.c" and the address is what follows the second tab, further tabs included.
        char *file_name = line + tag_length + 1;
        char *tab = std::strchr(file_name, '\t');
        if (tab == nullptr || tab == file_name) {
            continue;  // a line without its file or address
        }
        *tab = '\0';
        std::size_t address_length = std::strlen(tab + 1);
        if (address_length < TAG_ADDRESS_SIZE) {
            std::memcpy(address, tab + 1, address_length + 1);
        } else {
            address[0] = '\0';
        }
        *path = resolve_name(directory, file_name);
        found = 1;
    }
    std::fclose(file);
    return found;
}

// Keeps the newest 15 return points. With tagtop at 14 the oldest path is freed, the other entries
// move down one, and the new entry takes index 14. Until that store, slots 13 and 14 hold the same
// path pointer, so the steps belong together.
void push_tag_return(LINEPOS pos, const char *path) {
    if (tagtop == TAG_STACK_SIZE - 1) {
        std::free(tagstack[0].path);
        std::memmove(tagstack, tagstack + 1, sizeof tagstack[0] * (TAG_STACK_SIZE - 1));
        tagtop--;
    }
    tagstack[++tagtop] = TagReturn{pos, strdup(path)};
}

// Goes to the tag's address, an ex address read with magic off.
void go_to_address(char *address) {
    char magic = o_magic[0];
    o_magic[0] = 0;
    LINEPOS pos = make_pos(1, 0);
    linespec(address, &pos);
    o_magic[0] = magic;
    if (pos == 0) {
        cursor = make_pos(1, 0);
        msg("Tag's address is out of date");
        return;
    }
    cursor = pos;
}

}  // namespace

// Looks the tag up in the files of o_tags, switches to its file and goes to its address. The name
// is stored before the search, so an empty argument can also repeat a tag that was not found. The
// return point is pushed after the switch, so a refusal leaves the stack unchanged.
void cmd_tag(LINEPOS from, LINEPOS, int, int bang, char *extra) {
    if (*extra != '\0') {
        std::snprintf(previous_tag, sizeof previous_tag, "%s", extra);
    } else if (previous_tag[0] == '\0') {
        msg("No previous tag");
        return;
    }
    char names[O_TAGS_SIZE];
    // strtok writes into its string, so it gets a copy and the option stays whole.
    std::snprintf(names, sizeof names, "%s", o_tags);
    std::string path;
    char address[TAG_ADDRESS_SIZE];
    bool opened = false;
    int found = 0;
    for (char *name = std::strtok(names, " \t"); name != nullptr && found != 1;
         name = std::strtok(nullptr, " \t")) {
        // The first file holding the tag wins, so the order in o_tags matters. A result of -1
        // leaves opened alone, which tells "No tags file" from a tag missing in the files read.
        found = find_tag(name, previous_tag, &path, address);
        opened = opened || found >= 0;
    }
    if (!opened) {
        msg("No tags file");
        return;
    }
    if (found != 1) {
        msg("tag \"%s\" not found", previous_tag);
        return;
    }
    std::string started_in = text_or_empty(origname.fullpath);
    if (!switch_to(path.c_str(), bang, "Use :tag! to abort changes, or :w to save changes")) {
        return;
    }
    if (from != 0 && !started_in.empty() && o_tagstack[0]) {
        push_tag_return(from, started_in.c_str());
    }
    go_to_address(address);
}

void cmd_pop(LINEPOS, LINEPOS, int, int bang, char *) {
    if (!o_tagstack[0]) {
        msg("Tagstack not enabled");
        return;
    }
    if (tagtop < 0) {
        msg("Tagstack empty");
        return;
    }
    // The entry leaves the stack at the very end, so a refused switch keeps it and the pop can be
    // tried again.
    TagReturn &top = tagstack[tagtop];
    if (!switch_to(top.path, bang, "Use :pop! to abort changes, or :w to save changes")) {
        return;
    }
    std::int32_t line = pos_line(top.pos);
    if (line < 1 || line > nlines) {
        cursor = make_pos(1, 0);
    } else {
        pfetch(line);
        int column = pos_col(top.pos);
        cursor = make_pos(line, column < plen ? column : (plen > 0 ? plen - 1 : 0));
    }
    std::free(top.path);
    top.path = nullptr;
    tagtop--;
}

namespace {

bool is_alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool is_name_char(char c) {
    return is_alnum(c) || c == '.' || c == '_' || c == '/' || c == '-';
}

// "rror ", "arning " or "atal error" at text: the rest of a word that leads in an error's text
// (a compiler here also writes "error:" and "warning:").
bool is_lead_in(const char *text) {
    // The caller passes the text from its second letter, so "Error" and "error" match alike. These
    // two words need a blank or colon behind them, which keeps "errors" out.
    for (const char *word : {"rror", "arning"}) {
        std::size_t length = std::strlen(word);
        if (std::strncmp(text, word, length) == 0 && (text[length] == ' ' || text[length] == ':')) {
            return true;
        }
    }
    return std::strncmp(text, "atal error", 10) == 0;
}

}  // namespace

// Splits a compiler message in one pass from left to right. "foo.c:12:5: error: missing x" gives
// file "foo.c" and number 12; ":5" is skipped as a column and "error:" as a lead-in, so message
// becomes "missing x". message points into line and lives as long as that buffer. On false, file
// may already have been filled.
bool parse_error_line(const char *line, char *file, std::size_t room, std::int32_t *number,
                      const char **message) {
    const char *p = line;
    if (line[0] != '\0' && std::strncmp(line + 1, "rror", 4) == 0) {
        p = line + 5;
    } else if (line[0] != '\0' && std::strncmp(line + 1, "arning", 6) == 0) {
        p = line + 7;
    }
    while (*p != '\0' && !is_alnum(*p)) {
        p++;
    }
    const char *name = p;
    while (is_name_char(*p)) {
        p++;
    }
    std::size_t length = static_cast<std::size_t>(p - name);
    if (length == 0 || length >= room || (length == 1 && std::strncmp(p, "rror", 4) == 0)) {
        return false;
    }
    std::memcpy(file, name, length);
    file[length] = '\0';
    while (*p != '\0' && !std::isdigit(static_cast<unsigned char>(*p))) {
        p++;
    }
    // A digit right after a letter or underscore is part of a word: "foo.c: In function f2" stops
    // at the 2 and is refused.
    if (*p == '\0' || std::isalpha(static_cast<unsigned char>(p[-1])) || p[-1] == '_') {
        return false;
    }
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Once value has nine digits, more are read but not added, so it stays at or below
        // 999999999 and fits 32 bits.
        value = value < 100000000 ? value * 10 + (*p - '0') : value;
        p++;
    }
    if (value == 0) {
        return false;
    }
    *number = static_cast<std::int32_t>(value);
    // "file:line:column:" messages: the column is no part of the text.
    if (p[0] == ':' && std::isdigit(static_cast<unsigned char>(p[1]))) {
        for (p++; std::isdigit(static_cast<unsigned char>(*p)); p++) {
        }
    }
    while (*p == ' ' || *p == '\t' || *p == ':') {
        p++;
    }
    if (*p != '\0' && is_lead_in(p + 1)) {
        const char *colon = std::strchr(p, ':');
        if (colon != nullptr) {
            p = colon + 1;
            while (*p == ' ' || *p == '\t') {
                p++;
            }
        }
    }
    *message = *p != '\0' ? p : line;
    return true;
}

namespace {

void close_errlist() {
    if (errfd >= 0) {
        close(errfd);
        errfd = -1;
    }
}

// Starts the list at its first byte and takes the present nlines as the base for later shifts.
// errdir comes from the list's own place, so its names still resolve after a folder change.
bool open_errlist(const char *name) {
    close_errlist();
    errfd = open(name, O_RDONLY | O_CLOEXEC);
    errpos = 0;
    errbase = nlines;
    errdir = directory_of(resolve_name(current_directory(), name));
    return errfd >= 0;
}

// The next line of the error list at errpos into line (its length, newline included, in
// *length); a line longer than the read is skipped. False at the end of the list.
bool next_errlist_line(char *line, long *length) {
    for (;;) {
        // errpos is not moved past a line that is returned; the caller adds length once done with
        // it, so a refused switch meets the same error again.
        ssize_t got = pread(errfd, line, ERRLIST_READ, errpos);
        if (got <= 0) {
            return false;
        }
        char *newline = static_cast<char *>(std::memchr(line, '\n', static_cast<std::size_t>(got)));
        // A short read without a newline is taken as the last line. length also counts a removed
        // '\r', so "ab\r\n" gives "ab" and 4, and errpos lands on the next line.
        if (newline != nullptr || got < ERRLIST_READ) {
            std::size_t end = newline != nullptr ? static_cast<std::size_t>(newline - line)
                                                 : static_cast<std::size_t>(got);
            line[end] = '\0';
            if (end > 0 && line[end - 1] == '\r') {
                line[end - 1] = '\0';
            }
            *length = static_cast<long>(end) + (newline != nullptr ? 1 : 0);
            return true;
        }
        // Longer than one read: passed over up to its newline.
        errpos += got;
        char skip[ERRLIST_READ];
        for (;;) {
            got = pread(errfd, skip, sizeof skip, errpos);
            if (got <= 0) {
                return false;
            }
            char *end = static_cast<char *>(std::memchr(skip, '\n', static_cast<std::size_t>(got)));
            if (end != nullptr) {
                errpos += end - skip + 1;
                break;
            }
            errpos += got;
        }
    }
}

void report_error(const char *message) {
    std::int32_t moved = nlines - errbase;
    long line = errline;
    if (moved > 0) {
        msg("line %ld(+%ld): %.60s", line, static_cast<long>(moved), message);
    } else if (moved == 0) {
        msg("line %ld: %.65s", line, message);
    } else {
        msg("line %ld(-%ld): %.60s", line, static_cast<long>(-moved), message);
    }
}

}  // namespace

// Moves to the next error whose file is an existing regular file, passing over other lines. A name
// in extra starts that list; without one the open list goes on, or "errlist" is opened. At its end
// the list is closed, so a later call without a name starts "errlist" from the top.
void cmd_errlist(LINEPOS, LINEPOS, int, int bang, char *extra) {
    if (*extra != '\0') {
        open_errlist(extra);
    } else if (errfd < 0) {
        open_errlist("errlist");
    }
    if (errfd < 0) {
        msg("There is no errlist file");
        beep();
        return;
    }
    char line[ERRLIST_READ + 1];
    long length = 0;
    char file[BLKSIZE];
    const char *message = nullptr;
    for (;;) {
        if (!next_errlist_line(line, &length)) {
            msg("No more errors");
            beep();
            close_errlist();
            return;
        }
        if (parse_error_line(line, file, sizeof file, &errline, &message)) {
            std::string path = resolve_name(errdir, file);
            struct stat status;
            if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
                break;
            }
        }
        errpos += length;
    }
    std::string path = resolve_name(errdir, file);
    if (!is_current_file(path.c_str())) {
        if (!switch_to(path.c_str(), bang, "Use :er! to abort changes, or :w to save changes")) {
            beep();
            return;
        }
        // The file was just loaded, so shifts count from its present length.
        errbase = nlines;
    } else if (errbase == 0) {
        errbase = nlines;
    }
    // Lines added or removed since the base are taken to lie before the error: errline 40 with
    // errbase 100 and nlines 103 gives 43. The result is then held within 1..nlines.
    std::int32_t target = nlines + errline - errbase;
    target = target < 1 ? 1 : target > nlines ? nlines : target;
    cursor = make_pos(target, 0);
    if (mode != MODE_EX) {
        redraw(cursor, false);
    }
    report_error(message);
    errpos += length;
}

// Runs the compiler or make program with its output in "errlist", then goes to the first error.
// With o_cc "cc" and extra "a.c" the screen shows "cc a.c >errlist"; " 2>&1" is added afterwards,
// so error messages reach the file without cluttering the echo.
void cmd_make(LINEPOS, LINEPOS, int id, int bang, char *extra) {
    if ((viflags & FILE_MODIFIED) && !bang) {
        msg("\"%s\" not saved yet", text_or_empty(origname.file));
        return;
    }
    char command[BLKSIZE];
    std::snprintf(command, sizeof command, "%s %s %s%s", id == CMD_CC ? o_cc : o_make, extra, ">",
                  "errlist");
    qaddstr(command);
    faddch('\n');
    exrefresh();
    std::size_t used = std::strlen(command);
    std::snprintf(command + used, sizeof command - used, " 2>&1");
    // The run rewrites the list, so the old descriptor is closed first; passing the name below
    // opens the new one at offset 0.
    close_errlist();
    suspend_curses();
    run_program(command);
    resume_curses(mode == MODE_EX || batchmode);
    if (mode != MODE_COLON) {
        char name[] = "errlist";
        cmd_errlist(0, 0, CMD_ERRLIST, 0, name);
        if (mode == MODE_VI && !o_pcbios[0]) {
            wrefresh();
        }
    }
}

void tags_reset() {
    previous_tag[0] = '\0';
    // Entries up to tagtop own their paths and are freed before the index is reset, which would
    // otherwise lose them.
    for (int i = 0; i <= tagtop; i++) {
        std::free(tagstack[i].path);
        tagstack[i].path = nullptr;
    }
    tagtop = -1;
    close_errlist();
    errpos = 0;
    errbase = 0;
    errline = 0;
    errdir.clear();
}

void cmd1_reset() {
    warned = false;
    args_folder.clear();
    warned_changes = 0;
    tags_reset();
}

}  // namespace quill
