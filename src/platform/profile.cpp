/*
 * Reads and rewrites settings files by treating a file as a plain list of lines. Both readers go
 * through lookup, which loads the lines, finds the section's range, then the key's line inside it,
 * and cuts the value out. A write does the same search on a fresh copy, edits the list and puts a
 * new file in place of the old one, so lines it does not touch survive as text. No parsed settings
 * are cached between calls; the only state kept in memory is the folder override.
 */
#include "platform/profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"

namespace quill {

namespace {

// The test hook's folder, "" for the settings folder. A function's own static, because the
// program's settings are read while static objects are still being built.
std::string &folder_override() {
    static std::string folder;
    return folder;
}

using Lines = std::vector<std::string>;

// Worked out afresh on each call, so a changed override or environment takes effect at once. A
// relative XDG_CONFIG_HOME is ignored, and without HOME the folder lies under the current
// directory.
std::string settings_folder() {
    if (!folder_override().empty()) {
        return folder_override();
    }
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/quill";
    }
    const char *home = std::getenv("HOME");
    return std::string(home != nullptr && home[0] != '\0' ? home : ".") + "/.config/quill";
}

// Carriage return counts as blank so that lines ending in CR LF parse like lines ending in LF.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string trimmed(const std::string &text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_blank(text[first])) {
        first++;
    }
    while (last > first && is_blank(text[last - 1])) {
        last--;
    }
    return text.substr(first, last - first);
}

bool same_name(const std::string &a, const char *b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// The section a line opens ("[name]"), or nothing.
std::optional<std::string> section_of(const std::string &line) {
    // Blanks are dropped outside and inside the brackets, so " [ Fonts ] " opens the section
    // "Fonts".
    std::string text = trimmed(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        return std::nullopt;
    }
    return trimmed(text.substr(1, text.size() - 2));
}

// The key of a "key=value" line, or nothing for a comment or a line without "=".
std::optional<std::string> key_of(const std::string &line) {
    std::string text = trimmed(line);
    std::size_t equals = text.find('=');
    if (text.empty() || text[0] == ';' || text[0] == '#' || equals == std::string::npos) {
        return std::nullopt;
    }
    std::string key = trimmed(text.substr(0, equals));
    if (key.empty()) {
        return std::nullopt;
    }
    return key;
}

// Expects a line key_of accepted, because it relies on an "=" being there. The split is at the
// first one, so "a=b=c" has the value "b=c".
std::string value_of(const std::string &line) {
    std::string value = trimmed(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);  // quotes keep blanks at either end
    }
    return value;
}

// A value as it is written: quoted when blanks at either end or quotes would be lost.
std::string written_value(const char *value) {
    // Cutting at the first CR or LF keeps a value from adding lines of its own to the file.
    std::string text(value, std::strcspn(value, "\r\n"));
    // Mirrors value_of, which strips one pair of quotes: the value "a" with its quotes is written
    // as ""a"" and reads back with one pair left. A lone quote character needs no wrapping, since
    // value_of leaves it alone.
    bool quote = !text.empty() && (is_blank(text.front()) || is_blank(text.back()) ||
                                   (text.size() >= 2 && text.front() == '"' && text.back() == '"'));
    return quote ? '"' + text + '"' : text;
}

// Lines come back without their LF but with a CR if there was one. A file that cannot be opened,
// or is not a regular file, gives an empty list.
Lines read_lines(const std::string &path) {
    Lines lines;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return lines;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return lines;
    }
    std::string bytes;
    char chunk[8192];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) {
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    std::size_t start = 0;
    // A final LF adds no empty line: "a\nb" and "a\nb\n" both give two lines.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The line range [first, last) of the body of section, or first == last == npos.
struct SectionRange {
    std::size_t header = std::string::npos;  // index of the "[section]" line
    std::size_t end = std::string::npos;     // index after the section's last line
};

SectionRange find_section(const Lines &lines, const char *section) {
    SectionRange range;
    for (std::size_t i = 0; i < lines.size(); i++) {
        std::optional<std::string> name = section_of(lines[i]);
        if (!name) {
            continue;
        }
        // Tested before the name is compared, so the next header closes the range even when it
        // repeats the same name.
        if (range.header != std::string::npos) {
            range.end = i;
            return range;
        }
        if (same_name(*name, section)) {
            range.header = i;
        }
    }
    if (range.header != std::string::npos) {
        range.end = lines.size();
    }
    return range;
}

std::optional<std::size_t> find_key(const Lines &lines, SectionRange range, const char *key) {
    // Needed because npos + 1 wraps to 0 and the loop would run past the end of the list.
    if (range.header == std::string::npos) {
        return std::nullopt;
    }
    for (std::size_t i = range.header + 1; i < range.end; i++) {
        std::optional<std::string> name = key_of(lines[i]);
        if (name && same_name(*name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> lookup(const char *section, const char *key, const char *file) {
    if (section == nullptr || key == nullptr) {
        return std::nullopt;
    }
    Lines lines = read_lines(profile_path(file));
    std::optional<std::size_t> at = find_key(lines, find_section(lines, section), key);
    if (!at) {
        return std::nullopt;
    }
    return value_of(lines[*at]);
}

// Edits the list in memory only. Removing a key or section that is not there leaves the list as it
// was.
void change_lines(Lines &lines, const char *section, const char *key, const char *value) {
    SectionRange range = find_section(lines, section);
    if (key == nullptr) {
        if (range.header != std::string::npos) {
            lines.erase(lines.begin() + static_cast<long>(range.header),
                        lines.begin() + static_cast<long>(range.end));
        }
        return;
    }
    std::optional<std::size_t> at = find_key(lines, range, key);
    if (value == nullptr) {
        if (at) {
            lines.erase(lines.begin() + static_cast<long>(*at));
        }
        return;
    }
    std::string line = std::string(key) + "=" + written_value(value);
    if (at) {
        lines[*at] = line;
        return;
    }
    if (range.header == std::string::npos) {
        std::string header(1, '[');
        header.append(section).push_back(']');
        lines.push_back(header);
        lines.push_back(line);
        return;
    }
    std::size_t insert = range.end;
    // With the header at 0, a setting at 1, a blank line at 2 and the next header at 3, insert
    // moves from 3 to 2. The lower bound keeps the new line below the header even in an empty
    // section.
    while (insert > range.header + 1 && trimmed(lines[insert - 1]).empty()) {
        insert--;  // after the section's last setting, before the blank lines that end it
    }
    lines.insert(lines.begin() + static_cast<long>(insert), line);
}

bool make_folders(const std::string &path) {
    // The search starts at 1 to skip a leading slash. For "/a/b" it makes "/a", then, when no
    // slash is left, the whole path. Folders that already exist are passed over.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

// Writes lines to a new file beside target and renames it over target.
bool replace_file(const std::string &target, const Lines &lines) {
    std::string bytes;
    for (const std::string &line : lines) {
        bytes += line;
        bytes += '\n';
    }
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    std::string temporary = target + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    struct stat old;
    // mkstemp creates the file for its owner only, so the old file's permission bits are carried
    // over.
    if (stat(target.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
    }
    // Data is flushed before the rename, so that a crash does not leave the target's name on
    // unwritten contents.
    bool written = write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string profile_path(const char *file) {
    if (file != nullptr && std::strchr(file, '/') != nullptr) {
        return file;
    }
    return settings_folder() + "/" + (file != nullptr ? file : "");
}

int GetPrivateProfileInt(const char *section, const char *key, int default_value,
                         const char *file) {
    std::optional<std::string> value = lookup(section, key, file);
    if (!value) {
        return default_value;
    }
    const char *text = value->c_str();
    while (is_blank(*text)) {
        text++;
    }
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        text++;
    }
    long long result = 0;
    // Stopping once result passes INT_MAX keeps the long long from overflowing; the clamp below
    // then applies. "3000000000" gives 2147483647, and "-12px" gives -12.
    while (*text >= '0' && *text <= '9' && result <= INT_MAX) {
        result = result * 10 + (*text++ - '0');
    }
    if (result > INT_MAX) {
        result = INT_MAX;
    }
    return static_cast<int>(negative ? -result : result);
}

int GetPrivateProfileString(const char *section, const char *key, const char *default_value,
                            char *buffer, int size, const char *file) {
    std::optional<std::string> value = lookup(section, key, file);
    std::string text = value ? *value : (default_value != nullptr ? default_value : "");
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

bool WritePrivateProfileString(const char *section, const char *key, const char *value,
                               const char *file) {
    if (section == nullptr) {
        return false;
    }
    std::string path = profile_path(file);
    // The path has a slash by now, since profile_path puts a folder before a bare name. The folder
    // must exist before the lock file can be created in it.
    std::string folder = path.substr(0, path.rfind('/'));
    if (!folder.empty() && !make_folders(folder)) {
        return false;
    }
    // A settings file kept elsewhere through a symbolic link stays a link.
    char resolved[PATH_MAX];
    // Resolved before locking, so writers that come through different links share one lock file
    // and the rename hits the real file. A file that does not exist yet keeps its plain path.
    if (realpath(path.c_str(), resolved) != nullptr) {
        path = resolved;
    }
    // The lock is a separate file because the settings file is replaced by each write, and a lock
    // on the old one would not hold back a writer that opens the new one.
    int lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        return false;
    }
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Read only once the lock is held; an earlier copy could miss another instance's change and
    // undo it.
    Lines lines = read_lines(path);
    change_lines(lines, section, key, value);
    bool replaced = replace_file(path, lines);
    close(lock);  // closing releases the lock
    return replaced;
}

void profile_set_folder(const std::string &folder) {
    folder_override() = folder;
}

void profile_reset() {
    folder_override().clear();
}

}  // namespace quill
