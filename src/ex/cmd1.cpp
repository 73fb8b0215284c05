#include "ex/cmd1.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
#include "ex/sysdos.h"
#include "ex/system.h"
#include "platform/files.h"
#include "term/curses.h"
#include "term/tio.h"
#include "visual/digraph.h"

namespace quill {

namespace {

std::int32_t warned_changes = 0;  // changes at the last "More files to edit" warning
bool warned = false;              // that warning has been given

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

// Copies a name that a file switch is about to free (origname, tmpblk).
void copy_name(char *destination, std::size_t size, const char *name) {
    std::snprintf(destination, size, "%s", text_or_empty(name));
}

}  // namespace

void cmd_not_available(int id) {
    msg("The %s command is not available yet", excmd_name(id));
}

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
    for (std::int32_t line = pos_line(from); line <= pos_line(to); line++) {
        const char *text = fetchline(line);
        if (!write_all(fd, text, std::strlen(text)) ||
            !write_all(fd, newline, std::strlen(newline))) {
            msg("Write failed");
            break;
        }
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
    if (*scan == '\0') {
        return origname.fullpath != nullptr ? origname.fullpath : scan;
    }
    return scan;
}

}  // namespace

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
    if (line >= 1 && line <= nlines) {
        cursor = make_pos(line, 0);
    }
    if (start[0] != '\0') {
        doexcmd(start, '\\');
    }
}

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

void cmd_next(LINEPOS from, LINEPOS to, int id, int bang, char *extra) {
    if (id == CMD_NEXT && *extra != '\0') {
        cmd_args(from, to, CMD_ARGS, 0, extra);
    }
    int index = id == CMD_NEXT ? argno + 1 : id == CMD_PREVIOUS ? argno - 1 : 0;
    if (index < 0 || index >= nargs) {
        msg("No %sfiles to edit", id == CMD_REWIND ? "" : "more ");
        return;
    }
    char name[ARGS_SIZE];
    copy_name(name, sizeof name, argument_name(index));
    if (!tmpabort(bang != 0)) {
        msg("Use :%s! to abort changes, or w to save changes", next_verb(id));
        return;
    }
    tmpstart(name);
    argno = index;
}

namespace {

// Installs the blank-separated names of list as the argument list.
void install_arguments(const char *list) {
    std::size_t used = 0;
    nargs = 0;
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
            args[used + i] = scan[i] == '\xff' ? ' ' : scan[i];
        }
        used += length;
        args[used++] = '\0';
        nargs++;
        scan = end;
    }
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

}  // namespace

void cmd_args(LINEPOS, LINEPOS, int, int, char *extra) {
    if (*extra != '\0') {
        install_arguments(extra);
        if (nargs > 1) {
            msg("%d files to edit", nargs);
        }
        return;
    }
    if (!(nargs == 1 && args[0] == '\0')) {
        show_arguments();
    }
}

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
        if (!tmpsave(nullptr, false) && !bang) {
            msg("Could not save file -- use quit! to abort changes, or w filename");
            return;
        }
    }
    if (argno + 1 < nargs && (!warned || changes != warned_changes) && !(bang && id == CMD_QUIT)) {
        msg("More files to edit -- Use \":n\" to go to next file");
        warned = true;
        warned_changes = changes;
        return;
    }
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
    const char *directory = *extra != '\0' ? extra : gethome(nullptr);
    if (chdir(directory) != 0) {
        msg("%s: %s", directory, std::strerror(errno));
    }
}

void cmd_mark(LINEPOS, LINEPOS to, int, int, char *extra) {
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

void cmd_tag(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}

void cmd_pop(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}

void cmd_errlist(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}

void cmd_make(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}

void cmd1_reset() {
    warned = false;
    warned_changes = 0;
}

}  // namespace quill
