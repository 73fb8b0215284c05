/*
 * Keeps a file name as three separately allocated strings: directory, bare name and whole path.
 * Both setters free the old strings before reading their argument, so it must not point into the
 * same object, and a null or empty name leaves all three null. A name with a slash given to
 * set_file takes the splitting path of set_fullpath.
 */
#include "ex/lfile.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace quill {

namespace {

char *copy_of(const char *text, std::size_t length) {
    char *copy = static_cast<char *>(std::malloc(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char *copy_of(const char *text) {
    return copy_of(text, std::strlen(text));
}

}  // namespace

void LFILE::reset() {
    std::free(dir);
    std::free(file);
    std::free(fullpath);
    dir = file = fullpath = nullptr;
}

void LFILE::set_fullpath(const char *path) {
    reset();
    if (path == nullptr || *path == '\0') {
        return;
    }
    fullpath = copy_of(path);
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        file = copy_of(path);
        dir = copy_of("");
        return;
    }
    file = copy_of(slash + 1);
    // Keep the "/" only when it is the root.
    std::size_t dir_length = static_cast<std::size_t>(slash - path);
    // For "/notes" dir_length is 0, so one byte is copied and dir becomes "/"; for "/a/b" it is 2
    // and dir becomes "/a".
    dir = copy_of(path, dir_length == 0 ? 1 : dir_length);
}

void LFILE::set_file(const char *name) {
    reset();
    if (name == nullptr || *name == '\0') {
        return;
    }
    if (std::strchr(name, '/') != nullptr) {
        set_fullpath(name);
        return;
    }
    file = copy_of(name);
    load_directory();
    std::size_t dir_length = std::strlen(dir);
    bool has_slash = dir_length > 0 && dir[dir_length - 1] == '/';
    // In "/home" the name "notes" needs 5 + 1 + 5 = 11 bytes, and the allocation adds one for the
    // terminator.
    std::size_t length = dir_length + (has_slash ? 0 : 1) + std::strlen(file);
    fullpath = static_cast<char *>(std::malloc(length + 1));
    std::strcpy(fullpath, dir);
    if (!has_slash) {
        std::strcat(fullpath, "/");
    }
    std::strcat(fullpath, file);
}

void LFILE::load_directory() {
    std::free(dir);
    char here[PATH_MAX];
    dir = copy_of(getcwd(here, sizeof here) != nullptr ? here : ".");
}

}  // namespace quill
