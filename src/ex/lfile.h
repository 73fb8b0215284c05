// LFILE: a file name kept as its directory, its bare name and its full path.
#pragma once

namespace quill {

class LFILE {
public:
    LFILE() = default;
    LFILE(const LFILE &) = delete;
    LFILE &operator=(const LFILE &) = delete;
    ~LFILE() { reset(); }

    void reset();  // frees the three strings; all become null
    void set_null() { reset(); }
    void set_fullpath(const char *path);  // splits a path at its last "/"
    void set_file(const char *name);      // a bare name is put in the current directory
    void load_directory();                // dir := the current directory

    char *dir = nullptr;  // directory part, no trailing "/" except for the root; owned, may be null
    char *file = nullptr;      // bare file name; owned, may be null
    char *fullpath = nullptr;  // whole path as given or built; owned, may be null
};

}  // namespace quill
