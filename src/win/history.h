// Most-recently-used lists kept in a section of the settings file: the recent files and the
// texts typed into the Search and Replace dialogs. Every addition re-reads the section first and
// writes it back after, so several running instances share one list.
#pragma once

namespace quill {

class HISTORY {
public:
    HISTORY() = default;
    virtual ~HISTORY();
    HISTORY(const HISTORY &) = delete;
    HISTORY &operator=(const HISTORY &) = delete;

    // Allocates count empty slots and loads them from section; does nothing the second time.
    // The names are not copied: they must outlive the object.
    void Initialize(int count, const char *section, const char *prefix, const char *file);
    void reset();         // back to a list never initialised: no slots, no section
    void load_values();   // re-reads every slot from the profile
    void flush_values();  // writes every used slot to the profile
    // The slot an addition of text replaces: the newest slot that is empty or equal to text,
    // searching down from the newest; 0 when none above slot 0 is.
    virtual int find_match(const char *text);
    void pop_out(int index);  // frees slot index, moving every newer entry one slot down
    void AddToHistory(const char *text);
    // With reset non-zero, starts again from the newest. Yields the entries newest first (null
    // for an empty slot), then null once the oldest has been passed.
    char *GetNextBack(int reset);
    const char *GetDirect(int i);  // the i-th newest entry (0 = newest), "" when none

    int count = 0;  // slots, fixed by Initialize

private:
    void set_key(const char *format, int n);  // builds the key for slot number n (1..count)
    void free_entries();

    char **entries = nullptr;          // count slots, index 0 the oldest; null = empty slot
    const char *section = nullptr;     // the profile section (not owned)
    const char *key_prefix = nullptr;  // the prefix of the keys (not owned)
    const char *file = nullptr;        // the profile file (not owned)
    char *key_buffer = nullptr;        // prefix length + 10 bytes for a key name
    int cursor = 0;                    // position of GetNextBack
};

}  // namespace quill
