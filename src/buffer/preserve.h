// Saving the text of the buffer on the fatal path, so that a crash loses nothing.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace quill {

// Writes the whole text, with plain newlines, to a new file (mode 0600) in
// $XDG_STATE_HOME/quill/ (default ~/.local/state/quill/) named after the edited file, the date
// and the process id. Reads the blocks without the cache machinery, so it works while the temp
// file cannot be written. Returns false when nothing could be saved; path gets the file's name.
bool preserve_text(char *path, std::size_t size);

// Copies the whole of the open file `from` (readable, seekable) to a new file (mode 0600) in the
// same folder, named like the preserved text but after base (the file's name without its
// folder) with ".old" added, so an in-place save can put it back. False when no whole copy could
// be made; path gets the copy's name.
bool keep_old_copy(int from, const char *base, char *path, std::size_t size);

// One file in the folder of preserved texts.
struct PreservedText {
    std::string name;      // the file's name, without the folder
    std::time_t modified;  // when it was last written
    long long size;        // bytes
};

// The folder of preserved texts: $XDG_STATE_HOME/quill, else ~/.local/state/quill; empty when
// neither variable holds an absolute path. Nothing is created.
std::string preserve_folder();

// The regular files in folder, newest first (equal times by name); none when it cannot be read.
// *readable (when given) is false when the folder exists but cannot be read (errno says why);
// a missing folder holds none.
std::vector<PreservedText> preserved_texts(const std::string &folder, bool *readable = nullptr);

// The full name of the newest text preserved for a file named base (without its folder), or ""
// when there is none. Kept old contents of in-place saves do not count.
std::string preserved_copy_of(const char *base);

}  // namespace quill
