#include "buffer/tmp.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/preserve.h"
#include "buffer/recycle.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "platform/files.h"
#include "platform/tty.h"
#include "platform/utf8.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/cut.h"

namespace quill {

int tmpnum = 0;
char tmpname[TMPNAME_SIZE];

namespace {

constexpr int MAXTEXT = BLKSIZE - 1;  // bytes of text a block may hold
constexpr int LONGLINE_CUT = 80;      // a line longer than a block is cut after this many bytes
constexpr int CTRL_Z = 0x1A;
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";  // UTF-8's, at the start of a file
constexpr int FATAL_STATUS = 9;                     // exit status of a fatal start-up failure
constexpr long SLACK_FROM = 512 * 1024;  // files larger than this are loaded with room in blocks
constexpr long SCAN_LIMIT = 4L << 20;    // bytes looked at to tell a DOS text file
constexpr int SLACK_FILL = 1536;         // least bytes a block is filled to then
constexpr long SLACK_BLOCKS = 960;       // blocks such a file is spread over at most
constexpr std::size_t IO_CHUNK = 64 * 1024;  // bytes read or written at a time

// How full the loader packs blocks. A large file is spread over the block table, leaving room
// in every block, so that text growing in many places seldom splits a block, but never past
// the mark where the table is nearly full; small files are packed full.
int fill_target(off_t size) {
    if (size <= SLACK_FROM) {
        return MAXTEXT;
    }
    return static_cast<int>(std::clamp<long>(size / SLACK_BLOCKS + 40, SLACK_FILL, MAXTEXT));
}

bool signals_caught = false;        // catch_fatal_signals has run
void (*fatal_prelude)() = nullptr;  // tmp_set_fatal_prelude

// Ends the program on a failure of the temp file at start-up.
[[noreturn]] __attribute__((format(printf, 1, 2))) void fatal(const char *format, ...) {
    char text[BLKSIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mode = MODE_EX;
    msg("%s", text);
    endwin();
    char saved[1024];
    if (tmpfd >= 0 && (viflags & FILE_MODIFIED) && preserve_text(saved, sizeof saved)) {
        std::fprintf(stderr, "The text was preserved in \"%s\"\n", saved);
    }
    cutend();
    std::exit(FATAL_STATUS);
}

// Reads a file byte by byte with one byte of look-ahead.
struct Reader {
    explicit Reader(int file) : fd(file) {}
    int fd;
    unsigned char buf[IO_CHUNK];
    int pos = 0, length = 0;
    bool error = false;

    int peek() {
        if (pos == length) {
            ssize_t n;
            do {
                n = read(fd, buf, sizeof buf);
            } while (n < 0 && errno == EINTR);
            error = error || n < 0;
            length = n > 0 ? static_cast<int>(n) : 0;
            pos = 0;
            if (length == 0) {
                return EOF;
            }
        }
        return buf[pos];
    }
    int get() {
        int c = peek();
        pos += c != EOF;
        return c;
    }
};

// Whether every line of the file ends in CR LF (a DOS text file); the file is read through
// once and rewound. Only in such a file is a CR before a newline part of the line end.
bool is_dos_text(int fd, bool *error) {
    Reader in(fd);
    long crlf = 0, lf = 0;
    // A bare newline settles it; past the most the buffer can hold the load fails anyway.
    long scanned = 0;
    for (int c, previous = EOF; lf == 0 && scanned < SCAN_LIMIT && (c = in.get()) != EOF;
         previous = c, scanned++) {
        if (c == '\n') {
            (previous == '\r' ? crlf : lf)++;
        }
    }
    *error = in.error || lseek(fd, 0, SEEK_SET) != 0;
    return crlf > 0 && lf == 0;
}

// The next byte of the file as it goes into the buffer, or EOF.
int load_byte(Reader &in, bool dos) {
    for (;;) {
        int c = in.get();
        if (dos && c == '\r' && in.peek() == '\n') {
            return in.get();
        }
        if (c == CTRL_Z && in.peek() == EOF) {
            return EOF;
        }
        if (c == '\0') {
            viflags |= FILE_HADNUL;
            return 0x80;
        }
        if (o_beautify[0] && c >= 1 && c < ' ' && c != '\t' && c != '\n' && c != '\f') {
            if (c == '\b') {
                viflags |= FILE_HADBS;
            }
            continue;
        }
        return c;
    }
}

int newlines_in(const char *text, int length) {
    int count = 0;
    for (int i = 0; i < length; i++) {
        count += text[i] == '\n';
    }
    return count;
}

using Bytes16 = unsigned char __attribute__((vector_size(16)));  // sixteen bytes compared at once

// Whether sixteen bytes may hold one that load_byte must look at: any control character when
// beautify drops them, else only a NUL, a carriage return or a Ctrl-Z.
bool may_hold_special(const unsigned char *bytes, bool beautify) {
    Bytes16 v;
    std::memcpy(&v, bytes, sizeof v);
    auto hit = beautify ? v < ' ' : (v == 0) | (v == '\r') | (v == CTRL_Z);
    std::uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Copies bytes that load_byte would give back unchanged straight from the reader's buffer, up
// to room of them; stops before any byte it must look at (and at the end of the buffer).
int take_plain(Reader &in, char *to, int room) {
    const unsigned char *from = in.buf + in.pos;
    int limit = std::min(room, in.length - in.pos);
    bool beautify = o_beautify[0];
    int n = 0;
    while (n < limit) {
        // Sixteen bytes at a time while none of them needs a look.
        for (; n + 16 <= limit && !may_hold_special(from + n, beautify); n += 16) {
        }
        for (int stop = std::min(limit, n + 16); n < stop; n++) {
            unsigned char c = from[n];
            if (c < ' ' && (c == '\0' || c == '\r' || c == CTRL_Z ||
                            (beautify && c != '\t' && c != '\n' && c != '\f'))) {
                std::memcpy(to, from, n);
                in.pos += n;
                return n;
            }
        }
    }
    std::memcpy(to, from, n);
    in.pos += n;
    return n;
}

constexpr int RUN_BLOCKS = IO_CHUNK / BLKSIZE;  // blocks read or written at a time
BLK run_blocks[RUN_BLOCKS];                     // blocks on their way to or from the file

// Writes n blocks of buf to the physical blocks named, one write for each run of neighbours.
// False, with errno set, when the temp file cannot grow.
bool write_blocks(const BLK *buf, const off_t *positions, int n) {
    for (int k = 0, run; k < n; k += run) {
        for (run = 1; k + run < n && positions[k + run] == positions[k] + run * BLKSIZE; run++) {
        }
        if (!blkwrite(buf[k].c, run, positions[k])) {
            if (blk_cannot_grow(errno)) {
                return false;
            }
            msg("Trouble writing to tmp file");
            deathtrap(0);
        }
    }
    return true;
}

// Puts whole lines into the blocks of the temp file, filling each up to a target; the blocks
// go to the file a run at a time, past the cache.
struct Packer {
    int target;       // bytes a block is filled to at most
    int pending = 0;  // finished blocks in run_blocks not yet written
    int used = 0;     // bytes in the block being filled
    int lines = 0;    // lines in it
    long bytes = 0;   // bytes of every line put
    int error = 0;    // errno of a write that failed: the temp file cannot grow

    explicit Packer(int fill) : target(fill) {}

    // Puts one line with its newline; false when the temp file cannot take it.
    bool line(const char *text, int length) {
        if (used > 0 && used + length > target) {
            finish();
            used = lines = 0;
        }
        std::memcpy(run_blocks[pending].c + used, text, length);
        used += length;
        lines++;
        bytes += length;
        return error == 0;
    }
    // The block being filled is complete.
    void finish() {
        std::memset(run_blocks[pending].c + used, 0, BLKSIZE - used);
        lnum.push_back(lnum[hdr.n.size() - 1] + lines);
        hdr.n.push_back(0);
        nlines = lnum[hdr.n.size() - 1];
        if (++pending == RUN_BLOCKS) {
            flush();
        }
    }
    // Writes the finished blocks, the last of which is the last block of the table.
    void flush() {
        off_t positions[RUN_BLOCKS];
        for (int k = 0; k < pending; k++) {
            // The map is fresh, and blocks given but not yet in the header must stay taken.
            positions[k] = allocate(false);
        }
        if (error == 0 && !write_blocks(run_blocks, positions, pending)) {
            error = errno;
        }
        std::size_t first = hdr.n.size() - static_cast<std::size_t>(pending);
        for (int k = 0; k < pending; k++) {
            hdr.n[first + k] = static_cast<std::uint32_t>(positions[k] / BLKSIZE);
        }
        pending = 0;
    }
};

// Puts every line of window[0..length) that ends in a newline; returns the bytes put, -1 when
// the temp file cannot take them.
int put_lines(Packer &packer, const char *window, int length) {
    int done = 0;
    for (const char *newline; (newline = static_cast<const char *>(
                                   std::memchr(window + done, '\n', length - done))) != nullptr;) {
        int line = static_cast<int>(newline - window) + 1 - done;
        if (!packer.line(window + done, line)) {
            return -1;
        }
        done += line;
    }
    return done;
}

// A UTF-8 byte-order mark at the start of the window is taken out of the text (FILE_BOM).
int take_byte_order_mark(char *window, int length) {
    if (length < 3 || std::memcmp(window, BYTE_ORDER_MARK, 3) != 0) {
        return length;
    }
    viflags |= FILE_BOM;
    std::memmove(window, window + 3, length - 3);
    return length - 3;
}

// A cut line's first piece ends at a character's start, so the cut splits no UTF-8 sequence.
int cut_at_character(const char *window, int split) {
    for (int back = 0; back < 3 && split > 1 && (window[split] & 0xC0) == 0x80; back++) {
        split--;
    }
    return split;
}

// Fills the temp file from an open file; returns the bytes loaded, or -1 (errno set) when the
// temp file cannot grow to hold it. *utf8 (whether the text may be UTF-8) stays true only when
// every line is valid UTF-8.
long load_file(int fd, const char *name, bool *utf8) {
    struct stat st;
    int target = fstat(fd, &st) == 0 ? fill_target(st.st_size) : MAXTEXT;
    bool error = false;
    bool dos = is_dos_text(fd, &error);
    Reader in(fd);
    in.error = error;
    Packer packer(target);
    char window[BLKSIZE];  // the file's next bytes, from the start of a line
    int length = 0;
    bool first = true;
    for (;;) {
        while (!in.error && length < MAXTEXT) {
            length += take_plain(in, window + length, MAXTEXT - length);
            int c = length < MAXTEXT ? load_byte(in, dos) : EOF;
            if (c == EOF) {
                break;
            }
            window[length++] = static_cast<char>(c);
        }
        if (in.error) {
            close(fd);
            close(tmpfd);
            tmpfd = -1;
            unlink(tmpname);
            fatal("Error reading \"%s\"", name);
        }
        if (first && *utf8) {
            length = take_byte_order_mark(window, length);
        }
        first = false;
        if (length == 0) {
            break;
        }
        int split = put_lines(packer, window, length);
        if (split == 0) {
            // A line without a newline: at the end of the file it gets one; longer than a block
            // it is cut after LONGLINE_CUT bytes, and the rest goes on as a line of its own.
            split = length == MAXTEXT ? LONGLINE_CUT : length;
            if (*utf8 && split < length) {
                split = cut_at_character(window, split);
            }
            char piece[BLKSIZE];
            std::memcpy(piece, window, split);
            piece[split] = '\n';
            viflags |= FILE_ADDEDNL;
            if (!packer.line(piece, split + 1)) {
                split = -1;
            }
        }
        if (split < 0) {
            errno = packer.error;
            return -1;
        }
        *utf8 = *utf8 && utf8_valid(window, static_cast<std::size_t>(split));
        std::memmove(window, window + split, length - split);
        length -= split;
    }
    long bytes = packer.bytes;
    if (packer.used > 0) {
        packer.finish();
    }
    if (packer.pending > 0) {
        packer.flush();
    }
    if (packer.error != 0) {
        errno = packer.error;
        return -1;
    }
    if (nlines == 0) {
        BLK *block = blkadd(1);
        block->c[0] = '\n';
        blkdirty(block, 1);
        bytes = 1;
    }
    if (dos) {
        viflags |= FILE_DOSTEXT;
        bytes += nlines;
    }
    return bytes + ((viflags & FILE_BOM) ? 3 : 0);
}

void report_load_flags() {
    if (viflags & FILE_HADNUL) {
        msg("This file contained NULs.  They've been changed to \\x80 chars");
    }
    if (viflags & FILE_ADDEDNL) {
        msg("Newline characters have been inserted to break up long lines");
    }
    if (viflags & FILE_HADBS) {
        msg("Backspace characters deleted due to ':set beautify'");
    }
}

// The name of each temp file this session made, by number: the directory option may name
// another folder by the time a cut buffer reads one back or the end of the session removes it.
std::map<int, std::string> made_names;

// The name temp file number gets in the directory option's folder; false when it does not fit.
// A relative folder is taken from the current directory, which a later load may change.
bool new_tmp_file_name(int number, char *name, std::size_t room) {
    std::string folder = o_directory;
    char here[PATH_MAX];
    if (folder.empty() || folder[0] != '/') {
        folder = getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + folder : folder;
    }
    const char *slash = folder.empty() || folder.back() == '/' ? "" : "/";
    int made = std::snprintf(name, room, "%s%sfch_%x.%x", folder.c_str(), slash,
                             static_cast<unsigned>(getpid()), static_cast<unsigned>(number));
    return made > 0 && static_cast<std::size_t>(made) < room;
}

// A copy of the file's text preserved by an editor that died is named with the load message, so
// that the user knows where to look.
void report_preserved_copy() {
    std::string copy = preserved_copy_of(origname.file);
    if (!copy.empty()) {
        msg("A preserved copy is in \"%s\"", copy.c_str());
    }
}

// Creates the temp file under the next free name.
void create_tmpfile() {
    for (;;) {
        tmpnum++;
        tmpfd = new_tmp_file_name(tmpnum, tmpname, sizeof tmpname)
                    ? open(tmpname, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                    : -1;
        if (tmpfd >= 0) {
            made_names[tmpnum] = tmpname;
            return;
        }
        if (errno != EEXIST) {
            tmpname[0] = '\0';
            fatal("Can't create temp file... Does directory \"%s\" exist?", o_directory);
        }
    }
}

// A name relative to the current directory made absolute, so the file named is the one opened.
std::string absolute(const char *name) {
    if (name[0] == '/') {
        return name;
    }
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) {
        return name;
    }
    std::string path = here;
    if (path.back() != '/') {
        path += '/';
    }
    return path + name;
}

// Whether the file's permission bits let anybody write it. They decide for every user: a file
// nobody may write is read-only for the superuser too, whom access() would let write it.
bool has_write_bit(const struct stat &st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Opens the named file for loading; -1 when there is none to load (a message says why, except
// for a file that does not exist, which *missing reports).
int open_for_load(bool *missing) {
    *missing = false;
    // Non-blocking, so that naming a FIFO does not hang the editor.
    int fd = open(origname.fullpath, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            *missing = true;
        } else {
            msg("Can't open \"%s\"", origname.file);
        }
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        fatal("Can't stat \"%s\"", origname.file);
    }
    if (!S_ISREG(st.st_mode)) {
        msg("\"%s\" is not a regular file", origname.file);
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (o_readonly[0] || !has_write_bit(st) || access(origname.fullpath, W_OK) != 0) {
        viflags |= FILE_READONLY;
    }
    return fd;
}

void start_new_buffer() {
    o_newfile[0] = 1;
    BLK *block = blkadd(1);
    block->c[0] = '\n';
    blkdirty(block, 1);
    if (origname.file != nullptr) {
        msg("\"%s\" [NEW FILE]  1 line, 1 char", origname.file);
    } else {
        msg("\"[NO FILE]\"  1 line, 1 char");
    }
}

SaveWriter save_writer = write_all;  // what saves write through

// Writes the text (and the Ctrl-Z of the option controlz); false on a short write. The blocks
// are read from the temp file a run at a time, past the cache.
bool write_text(int fd, long *bytes, bool appending) {
    bool dos = viflags & FILE_DOSTEXT;
    *bytes = 0;
    blksync();        // every block's text is in the file
    std::string out;  // the text gathered for one large write
    out.reserve(IO_CHUNK + 2 * BLKSIZE);
    if ((viflags & FILE_BOM) && !appending) {
        out.append(BYTE_ORDER_MARK, 3);
        *bytes += 3;
    }
    bool ended = false;
    for (int i = 1, last = blk_last(), n; i <= last && !ended && hdr.n[i] != 0; i += n) {
        for (n = 1; n < RUN_BLOCKS && i + n <= last && hdr.n[i + n] == hdr.n[i] + n; n++) {
        }
        ssize_t size = static_cast<ssize_t>(n) * BLKSIZE;
        if (pread(tmpfd, run_blocks, size, static_cast<off_t>(hdr.n[i]) * BLKSIZE) != size) {
            msg("Error reading back from tmp file!");
            return false;
        }
        for (int k = 0; k < n && !ended; k++) {
            const char *text = run_blocks[k].c;
            int length = static_cast<int>(strnlen(text, BLKSIZE));
            ended = length == 0;
            *bytes += length;
            if (!dos) {
                out.append(text, static_cast<std::size_t>(length));
            }
            for (int j = 0; dos && j < length; j++) {
                if (text[j] == '\n') {
                    out += '\r';
                }
                out += text[j];
            }
        }
        if (out.size() >= IO_CHUNK) {
            if (!save_writer(fd, out.data(), out.size())) {
                return false;
            }
            out.clear();
        }
    }
    if (!out.empty() && !save_writer(fd, out.data(), out.size())) {
        return false;
    }
    if (o_controlz[0]) {
        char z = CTRL_Z;
        return save_writer(fd, &z, 1);
    }
    return true;
}

// How a file is to be written: through a new file renamed over the old one, or in place.
struct SaveTarget {
    std::string path;     // the file written (a symbolic link's target)
    std::string scratch;  // the new file renamed over path; empty when writing in place
    int fd = -1;
    bool in_place = false;  // an existing regular file overwritten where it is
    off_t old_size = 0;     // its size before the save (in place only)
};

// A save under way, for the fatal path: what it must clean up and what it must name.
volatile std::sig_atomic_t saving = 0;  // a save is writing
char saving_scratch[PATH_MAX];          // its new file beside the old one; "" when in place
char saving_kept[1024];                 // the copy of the old contents of a file written in place
char saving_path[PATH_MAX];             // the file being written

void save_begins(const SaveTarget &t) {
    std::snprintf(saving_path, sizeof saving_path, "%s", t.path.c_str());
    std::snprintf(saving_scratch, sizeof saving_scratch, "%s", t.scratch.c_str());
    saving_kept[0] = '\0';
    saving = 1;
}

void save_ends() {
    saving = 0;
    saving_scratch[0] = saving_kept[0] = saving_path[0] = '\0';
}

// The directory part of a path ("." when it has none).
std::string dir_of(const std::string &path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens a new file beside an existing regular file, with its permissions and owner; false when
// that is not possible and the file must be written in place.
bool open_beside(SaveTarget &t, const struct stat &st) {
    std::string dir = dir_of(t.path);
    if (st.st_nlink != 1 || access(dir.c_str(), W_OK) != 0) {
        return false;
    }
    std::string scratch = dir + "/.quill-save-XXXXXX";
    int fd = mkostemp(scratch.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The new file must keep the old one's owner and group, or it would change who may read it.
    struct stat made;
    bool kept = fchmod(fd, st.st_mode & 07777) == 0 && fstat(fd, &made) == 0 &&
                (made.st_gid == st.st_gid || fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0) &&
                (made.st_uid == st.st_uid || fchown(fd, st.st_uid, static_cast<gid_t>(-1)) == 0);
    if (!kept) {
        close(fd);
        unlink(scratch.c_str());
        return false;
    }
    t.scratch = scratch;
    t.fd = fd;
    return true;
}

bool open_target(SaveTarget &t, const char *name) {
    char resolved[PATH_MAX];
    struct stat st;
    t.path = realpath(name, resolved) != nullptr ? resolved : name;
    bool exists = stat(t.path.c_str(), &st) == 0;
    if (exists && access(t.path.c_str(), W_OK) != 0) {
        return false;  // a file the user may not write is not replaced either
    }
    if (exists && S_ISREG(st.st_mode) && open_beside(t, st)) {
        return true;
    }
    if (exists && S_ISREG(st.st_mode)) {
        // Not truncated: the old text stays until the new text is known to fit.
        t.in_place = true;
        t.old_size = st.st_size;
        t.fd = open(t.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        return t.fd >= 0;
    }
    t.fd = open(t.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    return t.fd >= 0;
}

// The bytes write_text will write.
off_t text_size_on_disk() {
    bool dos = viflags & FILE_DOSTEXT;
    off_t size = 0;
    for (int i = 1, last = blk_last(); i <= last; i++) {
        const BLK *block = blkget(i);
        if (block->c[0] == '\0') {
            break;
        }
        int length = static_cast<int>(strnlen(block->c, BLKSIZE));
        size += length + (dos ? newlines_in(block->c, length) : 0);
    }
    return size + (o_controlz[0] ? 1 : 0) + ((viflags & FILE_BOM) ? 3 : 0);
}

// Before a file is overwritten in place: room for the new text is reserved and the old text
// copied to the state folder. False, with the file untouched, when either cannot be done.
bool prepare_in_place(SaveTarget &t) {
    off_t size = text_size_on_disk();
    int reserved = size > t.old_size ? posix_fallocate(t.fd, 0, size) : 0;
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
        return false;  // a full disk or a size limit: nothing was written
    }
    std::size_t slash = t.path.rfind('/');
    std::string base = slash == std::string::npos ? t.path : t.path.substr(slash + 1);
    if (!keep_old_copy(t.fd, base.c_str(), saving_kept, sizeof saving_kept)) {
        saving_kept[0] = '\0';
        return false;
    }
    return lseek(t.fd, 0, SEEK_SET) == 0;
}

// After a failed in-place write: the old text goes back; false when it could not.
bool restore_in_place(SaveTarget &t) {
    int kept = open(saving_kept, O_RDONLY | O_CLOEXEC);
    bool ok = kept >= 0 && lseek(t.fd, 0, SEEK_SET) == 0 && copy_all(kept, t.fd) &&
              ftruncate(t.fd, t.old_size) == 0 && fsync(t.fd) == 0;
    if (kept >= 0) {
        close(kept);
    }
    return ok;
}

// Makes the new text the file's: flushed, then renamed over the old name.
bool commit_target(SaveTarget &t) {
    bool ok = true;
    if (t.in_place) {
        ok = ftruncate(t.fd, lseek(t.fd, 0, SEEK_CUR)) == 0;
    }
    if (!t.scratch.empty() || t.in_place) {
        ok = fsync(t.fd) == 0 && ok;
    }
    ok = close(t.fd) == 0 && ok;
    t.fd = -1;
    if (!t.scratch.empty()) {
        ok = ok && rename(t.scratch.c_str(), t.path.c_str()) == 0;
        if (!ok) {
            unlink(t.scratch.c_str());
        }
    }
    return ok;
}

void drop_target(SaveTarget &t, bool created) {
    if (t.in_place && saving_kept[0] != '\0') {
        if (restore_in_place(t)) {
            unlink(saving_kept);
        } else {
            msg("The old contents of \"%s\" are kept in \"%s\"", t.path.c_str(), saving_kept);
        }
    }
    if (t.fd >= 0) {
        close(t.fd);
    }
    if (!t.scratch.empty()) {
        unlink(t.scratch.c_str());
    } else if (created) {
        unlink(t.path.c_str());
    }
}

const char *death_reason(int status) {
    switch (status) {
    case SIGILL:
        return "-Finch hit an illegal instruction";
    case SIGSEGV:
        return "-Finch had a segmentation violation";
    case SIGTERM:
        return "-Finch was terminated";
    default:
        return "-Finch died";
    }
}

// A write past the file size limit fails (and the store refuses what needed it) instead of
// ending the editor.
void ignore_size_limit_signal() {
    struct sigaction size_limit {};
    if (sigaction(SIGXFSZ, nullptr, &size_limit) == 0 && size_limit.sa_handler == SIG_DFL) {
        signal(SIGXFSZ, SIG_IGN);
    }
}

void on_fatal_signal(int signal_number) {
    if (tty_defer_fatal_signal(signal_number)) {
        struct sigaction again {};  // the handler is reset on delivery: a second signal finds it
        again.sa_handler = on_fatal_signal;
        again.sa_flags = SA_RESETHAND;
        sigemptyset(&again.sa_mask);
        sigaction(signal_number, &again, nullptr);
        return;
    }
    deathtrap(signal_number);
}

}  // namespace

bool is_own_file(const char *name) {
    const char *own = origname.fullpath;
    if (own == nullptr || own[0] == '\0' || name[0] == '\0') {
        return false;
    }
    struct stat a, b;
    if (stat(name, &a) == 0 && stat(own, &b) == 0) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
    return absolute(name) == own;
}

void tmp_set_save_writer(SaveWriter writer) {
    save_writer = writer != nullptr ? writer : write_all;
}

bool tmp_file_name(int number, char *name, std::size_t room) {
    auto made = made_names.find(number);
    if (made == made_names.end()) {
        return new_tmp_file_name(number, name, room);
    }
    int written = std::snprintf(name, room, "%s", made->second.c_str());
    return written > 0 && static_cast<std::size_t>(written) < room;
}

int tmpstart(const char *name) {
    ignore_size_limit_signal();
    changes++;
    redraw(0, false);
    origname.reset();
    int fd = -1;
    bool missing = true;
    if (name != nullptr && name[0] != '\0') {
        origname.set_fullpath(absolute(name).c_str());
        if (chdir(origname.dir) != 0) {
            // The directory may not exist yet for a new file; the full path still names it.
        }
        fd = open_for_load(&missing);
        if (fd < 0 && !missing) {
            origname.reset();
        }
    }
    blkinit();
    create_tmpfile();
    garbage();
    if (!blk_store_header() || pwrite(tmpfd, tmpblk.c, BLKSIZE, BLKSIZE) != BLKSIZE) {
        fatal("Error writing headers to \"%s\"", tmpname);
    }
    garbage();
    nlines = 0;
    bool utf8 = std::strcmp(o_encoding, "utf-8") == 0;
    text_encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Cp1252;
    if (fd < 0) {
        start_new_buffer();
    } else {
        o_newfile[0] = 0;
        long bytes = load_file(fd, origname.file, &utf8);
        int error = errno;
        text_encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Cp1252;
        bool fell_back = !utf8 && std::strcmp(o_encoding, "utf-8") == 0;
        close(fd);
        if (bytes < 0) {
            // An empty, unnamed buffer, so that nothing can be written over the file.
            msg("\"%s\" does not fit: the temp file cannot grow (%s)", origname.file,
                std::strerror(error));
            blkinit();
            if (ftruncate(tmpfd, 2 * BLKSIZE) != 0) {
                // The blocks stay; the free map hands them out again.
            }
            nlines = 0;
            origname.reset();
            viflags = 0;
            garbage();
            start_new_buffer();
        } else {
            msg("\"%s\" %s %ld line%s, %ld char%s%s", origname.file,
                (viflags & FILE_READONLY) ? "[READONLY]" : "", static_cast<long>(nlines),
                nlines == 1 ? "" : "s", bytes, bytes == 1 ? "" : "s", fell_back ? " [cp1252]" : "");
        }
    }
    cursor = make_pos(1, 0);
    report_load_flags();
    report_preserved_copy();
    storename(origname.fullpath != nullptr ? origname.fullpath : "");
    blksync();
    editor_shell().set_title();
    catch_fatal_signals();
    return 0;
}

bool tmpsave(const char *name, bool bang) {
    if (name == nullptr || name[0] == '\0') {
        name = origname.fullpath != nullptr ? origname.fullpath : "";
    }
    if (name[0] == '\0') {
        msg("Don't know a name for this file -- NOT WRITTEN");
        return false;
    }
    std::string given = name;
    bool own = is_own_file(name);
    if (own && (viflags & FILE_READONLY) && !bang) {
        msg("\"%s\" [READONLY] -- NOT WRITTEN", given.c_str());
        return false;
    }
    SaveTarget target;
    bool created = false;
    bool appending = given.compare(0, 2, ">>") == 0;
    if (appending) {
        std::size_t start = given.find_first_not_of(" \t", 2);
        given = start == std::string::npos ? "" : given.substr(start);
        target.path = given;
        target.fd = open(given.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    } else {
        struct stat st;
        bool exists = stat(given.c_str(), &st) == 0;
        if (!(own || !exists || bang || o_writeany[0])) {
            msg("File already exists - Use :w! to overwrite");
            return false;
        }
        created = !exists;
        open_target(target, given.c_str());
    }
    if (target.fd < 0) {
        msg("Can't write to \"%s\" -- NOT WRITTEN", given.c_str());
        return false;
    }
    long bytes = 0;
    save_begins(target);
    if ((target.in_place && !prepare_in_place(target)) ||
        !write_text(target.fd, &bytes, appending) || !commit_target(target)) {
        drop_target(target, created);
        save_ends();
        msg("Trouble writing to \"%s\"", given.c_str());
        if (own) {
            viflags |= FILE_MODIFIED;
        }
        return false;
    }
    if (saving_kept[0] != '\0') {
        unlink(saving_kept);
    }
    save_ends();
    viflags &= ~FILE_MODIFIED;
    significant = 0;
    if (own) {
        exitcode &= ~1u;
        viflags &= ~FILE_NOTEDITED;
    } else {
        prevorig.set_fullpath(absolute(given.c_str()).c_str());
    }
    long on_disk = bytes + ((viflags & FILE_DOSTEXT) ? nlines : 0);
    msg("Wrote \"%s\"  %ld lines, %ld characters", given.c_str(), static_cast<long>(nlines),
        on_disk);
    editor_shell().set_title();
    return true;
}

bool tmpabort(bool bang) {
    if (tmpfd < 0) {
        return true;
    }
    if (!bang && (viflags & FILE_MODIFIED)) {
        return o_autowrite[0] ? tmpend(false) : false;
    }
    cutswitch();
    std::string previous = origname.fullpath != nullptr ? origname.fullpath : "";
    prevorig.set_fullpath(previous.c_str());
    prevline = pos_line(cursor);
    origname.reset();
    blkinit();
    nlines = 0;
    viflags = 0;
    return true;
}

bool tmpend(bool bang) {
    if ((viflags & FILE_MODIFIED) && !tmpsave(nullptr, false) && !bang) {
        return false;
    }
    tmpabort(true);
    return true;
}

void storename(const char *name) {
    U_line = 0;
    std::memset(U_text, 0, sizeof U_text);
    if (name == nullptr) {
        U_text[1] = 0x7F;
    } else if (name[0] == '/') {
        std::snprintf(U_text, sizeof U_text, "%s", name);
    } else {
        char here[PATH_MAX];
        std::string full = getcwd(here, sizeof here) != nullptr ? here : ".";
        full += '/';
        full += name[0] != '\0' ? name : "foo";
        full.copy(U_text, sizeof U_text - 1);
    }
    if (tmpfd < 0) {
        return;
    }
    if (pwrite(tmpfd, U_text, BLKSIZE, BLKSIZE) != BLKSIZE) {
        fatal("Error stuffing name \"%s\" into temp file", U_text);
    }
}

void deathtrap(int status) {
    static volatile std::sig_atomic_t dying = 0;
    if (dying) {
        std::_Exit(status);
    }
    dying = 1;
    if (status != 0 && fatal_prelude != nullptr && tio_waiting_for_key()) {
        fatal_prelude();
    }
    endwin();
    const char *reason = death_reason(status);
    bool keep_tmp = false;
    if (saving && saving_scratch[0] != '\0') {
        unlink(saving_scratch);
    }
    // During a save the file on disk may be half written, so the text is kept in any case.
    if (tmpfd >= 0 && ((viflags & FILE_MODIFIED) || saving)) {
        char saved[1024];
        if (preserve_text(saved, sizeof saved)) {
            std::fprintf(stderr, "%s\nThe text was preserved in \"%s\"\n", reason, saved);
        } else {
            keep_tmp = true;
            std::fprintf(stderr, "%s\nThe text could not be preserved; it remains in \"%s\"\n",
                         reason, tmpname);
        }
    } else {
        std::fprintf(stderr, "%s\n", reason);
    }
    if (saving && saving_kept[0] != '\0') {
        std::fprintf(stderr, "The old contents of \"%s\" are kept in \"%s\"\n", saving_path,
                     saving_kept);
    }
    if (tmpfd >= 0) {
        close(tmpfd);
        tmpfd = -1;
    }
    if (!keep_tmp) {
        cutend();
    }
    // A failure of the temp file is never reported to the caller as success.
    std::exit(status != 0 ? status : FATAL_STATUS);
}

void tmp_set_fatal_prelude(void (*prelude)()) {
    fatal_prelude = prelude;
}

void catch_fatal_signals() {
    if (signals_caught) {
        return;
    }
    signals_caught = true;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGHUP, SIGTERM, SIGILL, SIGSEGV, SIGBUS, SIGFPE}) {
        struct sigaction current {};
        // A handler someone else installed (a debugging runtime) is left in place.
        if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            sigaction(s, &action, nullptr);
        }
    }
}

void tmp_reset() {
    if (tmpfd >= 0) {
        close(tmpfd);
        tmpfd = -1;
    }
    if (tmpname[0] != '\0') {
        unlink(tmpname);
        tmpname[0] = '\0';
    }
    tmpnum = 0;
    made_names.clear();
    fatal_prelude = nullptr;
    save_ends();
    save_writer = write_all;
    blk_reset();
}

}  // namespace quill
