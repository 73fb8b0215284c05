/*
 * Keeps a fixed-size list of strings in memory and mirrors it to a profile section, where each
 * used slot has a numbered key and a companion length key. Initialize must run first; until then
 * additions are ignored and reads yield null or an empty string. AddToHistory is the path by which
 * the list grows: load, drop one slot, put the text on top, write back.
 */
#include "win/history.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/profile.h"

namespace quill {

namespace {
constexpr int UNLIMITED_READ = 1000;     // characters read of an entry that has no length key
constexpr const char *EMPTY = "(none)";  // the value of an empty slot

char *copy_of(const char *text) {
    std::size_t length = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}
}  // namespace

HISTORY::~HISTORY() {
    free_entries();
}

// Leaves the pointers null, so a second call is harmless and Initialize can allocate again.
void HISTORY::free_entries() {
    for (int i = 0; entries != nullptr && i < count; i++) {
        std::free(entries[i]);
    }
    std::free(entries);
    std::free(key_buffer);
    entries = nullptr;
    key_buffer = nullptr;
}

void HISTORY::reset() {
    free_entries();
    count = 0;
    section = key_prefix = file = nullptr;
    cursor = 0;
}

void HISTORY::Initialize(int slots, const char *section_name, const char *prefix,
                         const char *profile) {
    if (entries != nullptr || slots < 1) {
        return;
    }
    count = slots;
    entries = static_cast<char **>(std::calloc(static_cast<std::size_t>(count), sizeof *entries));
    section = section_name;
    key_prefix = prefix;
    file = profile;
    // The ten extra bytes hold the slot number, "Len" and the terminating null, which leaves room
    // for six digits.
    key_buffer = static_cast<char *>(std::malloc(std::strlen(prefix) + 10));
    load_values();
}

void HISTORY::set_key(const char *format, int n) {
    std::snprintf(key_buffer, std::strlen(key_prefix) + 10, format, key_prefix, n);
}

void HISTORY::load_values() {
    for (int n = count; n >= 1; n--) {
        char *&slot = entries[n - 1];
        std::free(slot);
        slot = nullptr;
        set_key("%s%dLen", n);
        // Both keys are built in the one key_buffer, so the length must be read before the second
        // set_key overwrites the name.
        int length = GetPrivateProfileInt(section, key_buffer, 0, file);
        set_key("%s%d", n);
        if (length > 0) {
            slot = static_cast<char *>(std::malloc(static_cast<std::size_t>(length) + 1));
            GetPrivateProfileString(section, key_buffer, "", slot, length + 1, file);
            continue;
        }
        char text[UNLIMITED_READ + 1];
        GetPrivateProfileString(section, key_buffer, EMPTY, text, sizeof text, file);
        if (std::strcmp(text, EMPTY) != 0) {
            slot = copy_of(text);
        }
    }
    cursor = count;
}

void HISTORY::flush_values() {
    for (int n = count; n >= 1; n--) {
        const char *slot = entries[n - 1];
        if (slot == nullptr) {
            continue;
        }
        char length[16];
        std::snprintf(length, sizeof length, "%d", static_cast<int>(std::strlen(slot)));
        set_key("%s%dLen", n);
        WritePrivateProfileString(section, key_buffer, length, file);
        set_key("%s%d", n);
        WritePrivateProfileString(section, key_buffer, slot, file);
    }
    cursor = count;
}

// Slot 0 is returned without being compared, so a full list with no match gives up its oldest
// entry.
int HISTORY::find_match(const char *text) {
    int index = count - 1;
    while (index > 0 && entries[index] != nullptr && std::strcmp(entries[index], text) != 0) {
        index--;
    }
    return index;
}

void HISTORY::pop_out(int index) {
    std::free(entries[index]);
    for (int i = index; i < count - 1; i++) {
        entries[i] = entries[i + 1];
    }
    // The old top pointer has moved one slot down or was freed above, so it is only cleared here.
    entries[count - 1] = nullptr;
}

void HISTORY::AddToHistory(const char *text) {
    if (entries == nullptr) {
        return;
    }
    load_values();
    // With four slots holding null, null, A, B, adding A drops slot 2, shifts B down and puts A on
    // top: null, null, B, A.
    pop_out(find_match(text));
    entries[count - 1] = copy_of(text);
    flush_values();
    cursor = count;
}

// cursor is the index last returned, or count before the first call. The string stays the list's
// property, and the next load_values frees it.
char *HISTORY::GetNextBack(int reset) {
    if (reset != 0) {
        cursor = count;
    }
    if (entries == nullptr || cursor < 1) {
        return nullptr;
    }
    cursor--;
    return entries[cursor];
}

const char *HISTORY::GetDirect(int i) {
    if (entries == nullptr || i < 0 || i + 1 > count || entries[count - 1 - i] == nullptr) {
        return "";
    }
    return entries[count - 1 - i];
}

}  // namespace quill
