#include "win/winopts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ex/optvar.h"
#include "platform/profile.h"
#include "term/tio.h"

namespace quill {

bool win_getenv_cut = false;

namespace {
constexpr const char *NOT_SET = "**NONE**";  // an ENV value that makes the variable unset
}

// The settings file's ENV section first, then the process environment.
char *win_getenv(const char *name) {
    static char value[WIN_GETENV_SIZE];
    win_getenv_cut = false;
    if (std::strcmp(name, "LINES") == 0 || std::strcmp(name, "COLUMNS") == 0) {
        return nullptr;
    }
    const char *key = std::strcmp(name, "TMP") == 0 ? "TEMP" : name;
    // TMP is stored as TEMP; the environment's own TMP still serves before its TEMP.
    const char *fallback = std::getenv(name);
    if (fallback == nullptr) {
        fallback = std::getenv(key);
    }
    // One byte more than the value's room tells a value that fits from one that was cut.
    char whole[WIN_GETENV_SIZE + 1];
    int length = GetPrivateProfileString("ENV", key, fallback != nullptr ? fallback : NOT_SET,
                                         whole, sizeof whole, "quill.ini");
    win_getenv_cut = length >= static_cast<int>(sizeof value);
    std::size_t kept = std::min(std::strlen(whole), sizeof value - 1);
    std::memcpy(value, whole, kept);
    value[kept] = '\0';
    return std::strcmp(value, NOT_SET) == 0 ? nullptr : value;
}

namespace {

constexpr const char *SETOPTS = "setopts";  // the section of the saved option values

// A check-box option: the key the VI Settings dialog writes and the other name of the option.
struct SavedFlag {
    const char *key;        // written by Save, read first at start-up
    const char *other_key;  // read when only it is present (the option's other name), or null
    unsigned char *value;   // the option's byte
};

unsigned char *byte(char *option) {
    return reinterpret_cast<unsigned char *>(option);
}

// In the dialog's order. showmode and timeout were once read under their other names only, so
// a saved value never came back: both names are read now, the saved one first.
const SavedFlag saved_flags[] = {
    {"autoindent", nullptr, byte(o_autoindent)},
    {"autowrite", nullptr, byte(o_autowrite)},
    {"beautify", nullptr, byte(o_beautify)},
    {"ignorecase", nullptr, byte(o_ignorecase)},
    {"list", nullptr, byte(o_list)},
    {"magic", nullptr, byte(o_magic)},
    {"mesg", nullptr, byte(o_mesg)},
    {"number", nullptr, byte(o_number)},
    {"readonly", nullptr, byte(o_readonly)},
    {"remap", nullptr, byte(o_remap)},
    {"showmatch", nullptr, byte(o_showmatch)},
    {"showmode", "smd", byte(o_smd)},
    {"terse", nullptr, byte(o_terse)},
    {"timeout", "keytime", o_keytime},
    {"warn", nullptr, byte(o_warn)},
    {"wrapscan", nullptr, byte(o_wrapscan)},
    {"writeany", nullptr, byte(o_writeany)},
};

struct SavedNumber {
    const char *key;      // also the option's name
    const char *message;  // reported when the stored value is out of the option's range
    unsigned char *option;
};

const SavedNumber saved_numbers[] = {
    {"tabstop", "tabstop error in QUILL.INI", o_tabstop},
    {"report", "report error in QUILL.INI", o_report},
    {"scroll", "scroll error in QUILL.INI", o_scroll},
    {"shiftwidth", "shiftwidth error in QUILL.INI", o_shiftwidth},
    {"wrapmargin", "wrapmargin error in QUILL.INI", o_wrapmargin},
};

}  // namespace

bool opt_validate(HWND, int value, const unsigned char *option, const char *message) {
    int minimum = static_cast<signed char>(option[1]);
    int maximum = option[2];
    if (minimum <= value && value <= maximum) {
        return true;
    }
    msg("%s\nMust be between %d and %d.", message, minimum, maximum);
    return false;
}

void win_load_setopts() {
    for (const SavedFlag &flag : saved_flags) {
        int value = *flag.value;
        if (flag.other_key != nullptr) {
            value = GetPrivateProfileInt(SETOPTS, flag.other_key, value, "quill.ini");
        }
        *flag.value =
            static_cast<unsigned char>(GetPrivateProfileInt(SETOPTS, flag.key, value, "quill.ini"));
    }
    for (const SavedNumber &number : saved_numbers) {
        int value = GetPrivateProfileInt(SETOPTS, number.key, number.option[0], "quill.ini");
        if (opt_validate(nullptr, value, number.option, number.message)) {
            number.option[0] = static_cast<unsigned char>(value);
        }
    }
}

int win_get_ignorecase() {
    return o_ignorecase[0];
}
void win_set_ignorecase(int flag) {
    o_ignorecase[0] = static_cast<char>(flag != 0);
}
int win_get_magic() {
    return o_magic[0];
}
void win_set_magic(int flag) {
    o_magic[0] = static_cast<char>(flag != 0);
}

}  // namespace quill
