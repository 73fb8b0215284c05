/*
 * Keeps a singly linked list of character pairs and the single characters they stand for, and
 * looks pairs up as keys are typed. Table entries and command text both enter through do_digraph,
 * which sorts the pair and hands it to the define or remove helper; both helpers, like the lookup,
 * rely on find_digraph. The start-up load must come before user definitions, because its last step
 * flips the shared user_defined flag that each later definition copies into its entry. Listing and
 * saving then use that mark to tell the two kinds of entry apart.
 */
#include "visual/digraph.h"

#include <cerrno>
#include <new>
#include <string_view>
#include <unistd.h>

#include "ex/optvar.h"
#include "platform/files.h"
#include "term/curses.h"
#include "term/tio.h"

namespace quill {

namespace {

// One built-in entry as the loader passes it to do_digraph: the two keys, the stored code and a
// terminating zero. Loading without bang sets bit 7 of the stored code, so the code is kept in its
// 7-bit form, except where that form would be a tab or a blank, which do_digraph skips.
struct BuiltinDigraph {
    char text[4];
};

// For example, 0x81 is stored as 0x01 and do_digraph turns it back into 0x81. 0x89 would become 9,
// a tab, so it stays 0x89, and setting bit 7 again changes nothing. A code of 0x80 must not be
// added: it would become the terminating zero, which do_digraph takes as a request to remove the
// pair.
constexpr char stored_code(int code) {
    int low = code & 0x7F;
    return static_cast<char>(low == '\t' || low == ' ' ? code : low);
}

constexpr BuiltinDigraph builtin(char first, char second, int code) {
    return BuiltinDigraph{{first, second, stored_code(code), '\0'}};
}

// The characters of the IBM PC code page 437 that the pairs name.
constexpr BuiltinDigraph builtin_digraphs[] = {
    builtin('u', '"', 0x81),  builtin('e', '\'', 0x82), builtin('a', '^', 0x83),
    builtin('a', '"', 0x84),  builtin('a', '`', 0x85),  builtin('a', '@', 0x86),
    builtin('c', ',', 0x87),  builtin('e', '^', 0x88),  builtin('e', '"', 0x89),
    builtin('e', '`', 0x8A),  builtin('i', '"', 0x8B),  builtin('i', '^', 0x8C),
    builtin('i', '`', 0x8D),  builtin('A', '"', 0x8E),  builtin('A', '@', 0x8F),
    builtin('E', '\'', 0x90), builtin('a', 'e', 0x91),  builtin('A', 'E', 0x92),
    builtin('o', '^', 0x93),  builtin('o', '"', 0x94),  builtin('o', '`', 0x95),
    builtin('u', '^', 0x96),  builtin('u', '`', 0x97),  builtin('y', '"', 0x98),
    builtin('O', '"', 0x99),  builtin('U', '"', 0x9A),  builtin('a', '\'', 0xA0),
    builtin('i', '\'', 0xA1), builtin('o', '\'', 0xA2), builtin('u', '\'', 0xA3),
    builtin('n', '~', 0xA4),  builtin('N', '~', 0xA5),  builtin('a', '-', 0xA6),
    builtin('o', '-', 0xA7),  builtin('~', '?', 0xA8),  builtin('~', '!', 0xAD),
    builtin('"', '<', 0xAE),  builtin('"', '>', 0xAF),  builtin('2', '/', 0xAB),
    builtin('4', '/', 0xAC),  builtin('^', '+', 0xBB),  builtin('^', 'q', 0xBC),
    builtin('^', 'c', 0xBD),  builtin('^', 'r', 0xBE),  builtin('^', 't', 0xBF),
    builtin('p', 'p', 0xDD),  builtin('^', '^', 0xDE),  builtin('o', 'o', 0xDF),
    builtin('*', 'a', 0xE0),  builtin('*', 'b', 0xE1),  builtin('*', 'p', 0xE3),
    builtin('*', 'S', 0xE4),  builtin('*', 's', 0xE5),  builtin('*', 'u', 0xE6),
    builtin('*', 't', 0xE7),  builtin('*', 'P', 0xE8),  builtin('*', 'T', 0xE9),
    builtin('*', 'O', 0xEA),  builtin('*', 'd', 0xEB),  builtin('*', 'H', 0xEC),
    builtin('*', 'h', 0xED),  builtin('*', 'E', 0xEE),  builtin('*', 'N', 0xEF),
    builtin('e', 'q', 0xF0),  builtin('p', 'm', 0xF1),  builtin('g', 'e', 0xF2),
    builtin('l', 'e', 0xF3),  builtin('*', 'I', 0xF4),  builtin('*', 'i', 0xF5),
    builtin('*', '/', 0xF6),  builtin('*', '=', 0xF7),  builtin('s', 'q', 0xFB),
    builtin('^', 'n', 0xFC),  builtin('^', '2', 0xFD),  builtin('^', '3', 0xFE),
    builtin('^', '_', 0xFF),
};
// Adding or dropping a pair above means changing the constant in the header too, or the build
// stops here.
static_assert(sizeof builtin_digraphs / sizeof builtin_digraphs[0] == BUILTIN_DIGRAPH_COUNT);

// Owns its entries: define_digraph allocates them, remove_digraph and free_digs delete them.
DigraphEntry *digraph_list = nullptr;  // first entry, null when the list is empty
unsigned char user_defined = 0;        // save flag given to new and changed entries

// The entry for the ordered pair, or null; *link is left at the pointer that names it (or at the
// list's final null pointer), so that the entry can be unlinked or a new one appended there.
DigraphEntry *find_digraph(unsigned char key1, unsigned char key2, DigraphEntry ***link) {
    // Walks the links rather than the entries, so the head needs no special case when a caller
    // unlinks or appends. The keys are compared as given; callers must pass the smaller one first.
    DigraphEntry **at = &digraph_list;
    while (*at != nullptr && ((*at)->key1 != key1 || (*at)->key2 != key2)) {
        at = &(*at)->next;
    }
    if (link != nullptr) {
        *link = at;
    }
    return *at;
}

// Takes an unsigned char so that codes from 128 up don't count as control characters.
bool is_control(unsigned char c) {
    return c < ' ' || c == 0x7F;
}

void list_digraphs(bool all) {
    int column = 0;
    for (const DigraphEntry *entry = digraph_list; entry != nullptr; entry = entry->next) {
        if (!all && !entry->save) {
            continue;
        }
        // Each entry takes 7 columns and a row stays short of the last column. With COLS at 80, 11
        // entries use 77; the twelfth would reach 84, so it starts a new row.
        column += 7;
        if (column >= COLS) {
            faddch('\n');
            column = 7;
        }
        const char shown[] = {' ',
                              ' ',
                              ' ',
                              static_cast<char>(entry->key1),
                              static_cast<char>(entry->key2),
                              ' ',
                              static_cast<char>(entry->result),
                              '\0'};
        qaddstr(shown);
    }
    faddch('\n');
    exrefresh();
}

// A known pair keeps its place in the list and only gets a new result and mark. A built-in pair
// redefined by the user is therefore saved like a new one.
bool define_digraph(unsigned char key1, unsigned char key2, unsigned char result) {
    DigraphEntry **link = nullptr;
    DigraphEntry *entry = find_digraph(key1, key2, &link);
    if (entry == nullptr) {
        entry = new (std::nothrow) DigraphEntry{nullptr, key1, key2, result, 0};
        if (entry == nullptr) {
            msg("Out of space in the digraph table");
            return false;
        }
        *link = entry;
    }
    entry->result = result;
    entry->save = user_defined;
    return true;
}

bool remove_digraph(unsigned char key1, unsigned char key2) {
    DigraphEntry **link = nullptr;
    DigraphEntry *entry = find_digraph(key1, key2, &link);
    if (entry == nullptr) {
        msg("%c%c not a digraph", key1, key2);
        return false;
    }
    *link = entry->next;
    delete entry;
    return true;
}

}  // namespace

int digraph(int first, int second) {
    if (!o_digraph[0]) {
        return second;
    }
    auto a = static_cast<unsigned char>(first);
    auto b = static_cast<unsigned char>(second);
    const DigraphEntry *entry = a < b ? find_digraph(a, b, nullptr) : find_digraph(b, a, nullptr);
    // Going through signed char gives the key reader's form: a stored 0x81 comes back as -127.
    return entry != nullptr ? static_cast<signed char>(entry->result) : second;
}

bool do_digraph(int bang, const char *text) {
    if (text == nullptr) {
        user_defined = 1;
        return true;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    // The null text was dealt with above, so reading the first byte is valid here; the second is
    // read only once the first is known not to be the terminator.
    if (bytes[0] == '\0' || is_control(bytes[0])) {
        list_digraphs(bang != 0);
        return true;
    }
    if (bytes[1] == '\0') {
        msg("Digraphs must be composed of two characters");
        return false;
    }
    // The same ordering as in digraph(), which the lookup depends on: 'u' (0x75) and '"' (0x22)
    // are kept as 0x22, 0x75 whichever comes first. Two equal characters, as in "pp", simply fill
    // both keys.
    unsigned char key1 = bytes[0] < bytes[1] ? bytes[0] : bytes[1];
    unsigned char key2 = bytes[0] < bytes[1] ? bytes[1] : bytes[0];
    const unsigned char *rest = bytes + 2;
    while (*rest == ' ' || *rest == '\t') {
        ++rest;
    }
    if (*rest == '\0') {
        return remove_digraph(key1, key2);
    }
    // Only the first byte after the blanks counts; whatever follows it is ignored.
    unsigned char result = bang ? *rest : static_cast<unsigned char>(*rest | 0x80);
    return define_digraph(key1, key2, result);
}

bool savedigs(int fd) {
    for (const DigraphEntry *entry = digraph_list; entry != nullptr; entry = entry->next) {
        if (!entry->save) {
            continue;
        }
        // A "|" goes behind a ^V, or the start-up file reader would end the command there.
        char line[32];
        // The longest line is 17 bytes: 9 for the command, 2 for each of the three characters when
        // escaped, plus a blank and the newline. That fits the 32 bytes of line.
        std::size_t length = 0;
        auto put = [&](unsigned char c, bool protect) {
            if (protect && c == '|') {
                line[length++] = '\026';
            }
            line[length++] = static_cast<char>(c);
        };
        // The bang matters when the line is read back: without it do_digraph would set bit 7 on a
        // result such as 'A'.
        for (char c : std::string_view("digraph! ")) {
            put(static_cast<unsigned char>(c), false);
        }
        put(entry->key1, true);
        put(entry->key2, true);
        put(' ', false);
        put(entry->result, true);
        put('\n', false);
        // A failure ends the save at once; lines written before it stay in the file.
        if (!write_all(fd, line, length)) {
            return false;
        }
    }
    return true;
}

void free_digs() {
    while (digraph_list != nullptr) {
        // The link has to be read before the entry holding it is deleted.
        DigraphEntry *next = digraph_list->next;
        delete digraph_list;
        digraph_list = next;
    }
}

// Expects user_defined to be 0. A second load without digraph_reset in between would mark the
// built-in pairs as the user's, and savedigs would write them out.
void load_builtin_digraphs() {
    for (const BuiltinDigraph &entry : builtin_digraphs) {
        do_digraph(0, entry.text);
    }
    // Has to follow the loop, so that the pairs just loaded keep a save flag of 0.
    do_digraph(0, nullptr);
}

void digraph_reset() {
    free_digs();
    user_defined = 0;
}

}  // namespace quill
