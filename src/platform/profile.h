// Private profile files: settings kept as text in sections of "key=value" lines.
//
// A file name without a "/" names a file in the settings folder, $XDG_CONFIG_HOME/quill/
// (default ~/.config/quill/), so every running instance shares it. Reads never fail: a missing
// file, section or key gives the default. Each write re-reads the file, changes the one key and
// replaces the file whole (a new file, then a rename) under an advisory lock, so two instances
// writing at once keep both their keys and a failed write leaves the old file as it was.
// Section and key names compare without regard to case; lines the reader cannot make sense of are
// skipped, and kept as they are when the file is rewritten.
#pragma once

#include <string>

namespace quill {

constexpr char SETTINGS_FILE[] =
    "quill.ini";  // the program's settings file, in the settings folder

// The integer value of key (leading blanks, an optional sign, then decimal digits; 0 when there
// are no digits), or default_value when the key is missing.
int GetPrivateProfileInt(const char *section, const char *key, int default_value, const char *file);

// Copies the value of key (default_value when missing; null counts as "") into buffer, cut to
// size - 1 characters and NUL-terminated. Returns the number of characters copied.
// Pre: buffer has room for size bytes, size >= 1.
int GetPrivateProfileString(const char *section, const char *key, const char *default_value,
                            char *buffer, int size, const char *file);

// Sets key in section to value, creating the folder, the file and the section as needed. A null
// value removes the key; a null key removes the whole section. A value is stored up to its first
// line break. Returns false when the file could not be replaced (it is then unchanged).
bool WritePrivateProfileString(const char *section, const char *key, const char *value,
                               const char *file);

// The path a profile file name stands for.
std::string profile_path(const char *file);

// Test hook: the folder for bare file names instead of the settings folder ("" for the default).
void profile_set_folder(const std::string &folder);
void profile_reset();  // the default folder again

}  // namespace quill
