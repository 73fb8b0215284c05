/*
 * Writes emergency and safety copies of text into a per-user state folder and finds them again
 * later. Both writers get their file from open_state_file, which makes the folder and builds the
 * name; they then fill it, flush it, and unlink it if any step failed. The lookup goes the other
 * way: it lists the folder newest first and matches names against the same pattern, so the name
 * format and preserved_for must change together. The block reader works straight from the shared
 * header, the cached blocks and the temp file descriptor.
 */
#include "buffer/preserve.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "buffer/blk.h"
#include "platform/files.h"

namespace quill {

namespace {

// Creates every missing directory of path (mode 0700).
bool make_dirs(char *path) {
    // Starting at path + 1 skips the root slash. For "/a/b/c" the loop makes "/a" and "/a/b", and
    // the final mkdir makes "/a/b/c".
    for (char *slash = std::strchr(path + 1, '/'); slash != nullptr;
         slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        bool ok = mkdir(path, 0700) == 0 || errno == EEXIST;
        *slash = '/';
        // The slash is already back in place here, so path is whole again even on failure.
        if (!ok) {
            return false;
        }
    }
    return mkdir(path, 0700) == 0 || errno == EEXIST;
}

bool state_dir(char *dir, std::size_t size) {
    std::string folder = preserve_folder();
    if (folder.empty() || folder.size() >= size) {
        return false;
    }
    std::memcpy(dir, folder.c_str(), folder.size() + 1);
    return make_dirs(dir);
}

// The text of logical block i of the header: the cached copy when it is the current header's
// and cached, else read from the file.
bool block_text(const HEADER &table, std::size_t i, bool current, BLK *out) {
    // Cached blocks belong to the current header, so a saved header must bypass them or text from
    // the unfinished change would leak in.
    if (const BLK *cached = current ? blk_cached(static_cast<int>(i)) : nullptr) {
        *out = *cached;
        return true;
    }
    // Block number 0 means nothing is stored in the file; the zeroed block then adds no bytes to
    // the output.
    if (table.n[i] == 0) {
        std::memset(out->c, 0, BLKSIZE);
        return true;
    }
    return pread(tmpfd, out->c, BLKSIZE, static_cast<off_t>(table.n[i]) * BLKSIZE) == BLKSIZE;
}

// Creates a new private file in the state folder named after base (the edited file when null),
// the date, the process id and suffix; -1 when it cannot be made.
int open_state_file(const char *base, const char *suffix, char *path, std::size_t size) {
    char dir[512];
    if (!state_dir(dir, sizeof dir)) {
        return -1;
    }
    if (base == nullptr) {
        base = origname.file;
    }
    if (base == nullptr || base[0] == '\0') {
        base = "unnamed";
    }
    char date[32];
    std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", std::localtime(&now));
    int n = std::snprintf(path, size, "%s/%s.%s.%ld%s", dir, base, date,
                          static_cast<long>(getpid()), suffix);
    // snprintf returns the length it needed, so n >= size means the name was cut short.
    if (n <= 0 || static_cast<std::size_t>(n) >= size) {
        return -1;
    }
    // O_EXCL makes an existing name an error, so an earlier copy is never overwritten.
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

std::string preserve_folder() {
    const char *state = std::getenv("XDG_STATE_HOME");
    const char *home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/quill";
    }
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/quill";
    }
    return "";
}

std::vector<PreservedText> preserved_texts(const std::string &folder, bool *readable) {
    std::vector<PreservedText> texts;
    DIR *dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (readable != nullptr) {
        *readable = dir != nullptr || errno == ENOENT;
    }
    if (dir == nullptr) {
        return texts;
    }
    while (const dirent *entry = readdir(dir)) {
        struct stat info;
        std::string path = folder + "/" + entry->d_name;
        // lstat does not follow symbolic links, so links are left out, as are "." and "..", being
        // directories.
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            texts.push_back({entry->d_name, info.st_mtime, static_cast<long long>(info.st_size)});
        }
    }
    closedir(dir);
    std::sort(texts.begin(), texts.end(), [](const PreservedText &a, const PreservedText &b) {
        return a.modified != b.modified ? a.modified > b.modified : a.name < b.name;
    });
    return texts;
}

namespace {

bool all_digits(const std::string &text, std::size_t from, std::size_t count) {
    // A zero count fails, so a name with nothing where the process id belongs does not match.
    if (from + count > text.size() || count == 0) {
        return false;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Whether name is a text preserved for base: base, ".", the date and time
// (YYYYMMDD-HHMMSS), "." and the process id, as open_state_file names it.
bool preserved_for(const std::string &name, const std::string &base) {
    // For base "a.txt" the offsets are date 6, time 15 and pid 22, so "a.txt.20240131-101500.42"
    // matches. With ".old" added it fails, because everything from pid on must be digits.
    std::size_t date = base.size() + 1, time = date + 9, pid = time + 7;
    return name.size() > pid && name.compare(0, base.size(), base) == 0 &&
           name[base.size()] == '.' && all_digits(name, date, 8) && name[date + 8] == '-' &&
           all_digits(name, time, 6) && name[time + 6] == '.' &&
           all_digits(name, pid, name.size() - pid);
}

}  // namespace

std::string preserved_copy_of(const char *base) {
    if (base == nullptr || base[0] == '\0') {
        return "";
    }
    std::string folder = preserve_folder();
    for (const PreservedText &text : preserved_texts(folder)) {
        // The list is sorted newest first, so the first match is the answer.
        if (preserved_for(text.name, base)) {
            return folder + "/" + text.name;
        }
    }
    return "";
}

bool keep_old_copy(int from, const char *base, char *path, std::size_t size) {
    int fd = open_state_file(base, ".old", path, size);
    if (fd < 0) {
        return false;
    }
    // Rewinding moves the offset of the caller's descriptor; without it, a partly read file would
    // be copied only from its current position.
    bool ok = lseek(from, 0, SEEK_SET) == 0 && copy_all(from, fd);
    // ok stands last so that fsync and close run even after a failed copy; otherwise the
    // descriptor would leak.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(path);
    }
    return ok;
}

bool preserve_text(char *path, std::size_t size) {
    int fd = open_state_file(nullptr, "", path, size);
    if (fd < 0) {
        return false;
    }
    // Inside a change the text may be half changed: the text before it is whole in the file.
    bool before_change = blk_in_change();
    const HEADER &table = before_change ? blk_saved_header() : hdr;
    bool ok = true;
    for (std::size_t i = 1; ok && i < table.n.size(); i++) {
        BLK block;
        // A block's text ends at its first NUL, or fills all BLKSIZE bytes without one, hence
        // strnlen.
        ok = block_text(table, i, !before_change, &block) &&
             write_all(fd, block.c, strnlen(block.c, BLKSIZE));
    }
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(path);
    }
    return ok;
}

}  // namespace quill
