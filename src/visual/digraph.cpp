#include "visual/digraph.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <unistd.h>

#include "buffer/chars.h"
#include "ex/optvar.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "term/curses.h"
#include "term/tio.h"

namespace quill {

namespace {

// One built-in entry: the two keys and the character (a code point) they name.
struct BuiltinDigraph {
    char first;
    char second;
    char32_t code;
};

// The characters of the IBM PC code page 437 that the pairs name, as Unicode characters, so that
// each is put into UTF-8 text as itself and into cp1252 text as that code page's byte.
constexpr BuiltinDigraph builtin_digraphs[] = {
    {'u', '"', 0x00FC},  {'e', '\'', 0x00E9}, {'a', '^', 0x00E2},  {'a', '"', 0x00E4},
    {'a', '`', 0x00E0},  {'a', '@', 0x00E5},  {'c', ',', 0x00E7},  {'e', '^', 0x00EA},
    {'e', '"', 0x00EB},  {'e', '`', 0x00E8},  {'i', '"', 0x00EF},  {'i', '^', 0x00EE},
    {'i', '`', 0x00EC},  {'A', '"', 0x00C4},  {'A', '@', 0x00C5},  {'E', '\'', 0x00C9},
    {'a', 'e', 0x00E6},  {'A', 'E', 0x00C6},  {'o', '^', 0x00F4},  {'o', '"', 0x00F6},
    {'o', '`', 0x00F2},  {'u', '^', 0x00FB},  {'u', '`', 0x00F9},  {'y', '"', 0x00FF},
    {'O', '"', 0x00D6},  {'U', '"', 0x00DC},  {'a', '\'', 0x00E1}, {'i', '\'', 0x00ED},
    {'o', '\'', 0x00F3}, {'u', '\'', 0x00FA}, {'n', '~', 0x00F1},  {'N', '~', 0x00D1},
    {'a', '-', 0x00AA},  {'o', '-', 0x00BA},  {'~', '?', 0x00BF},  {'~', '!', 0x00A1},
    {'"', '<', 0x00AB},  {'"', '>', 0x00BB},  {'2', '/', 0x00BD},  {'4', '/', 0x00BC},
    {'^', '+', 0x2557},  {'^', 'q', 0x255D},  {'^', 'c', 0x255C},  {'^', 'r', 0x255B},
    {'^', 't', 0x2510},  {'p', 'p', 0x258C},  {'^', '^', 0x2590},  {'o', 'o', 0x2580},
    {'*', 'a', 0x03B1},  {'*', 'b', 0x03B2},  {'*', 'p', 0x03C0},  {'*', 'S', 0x03A3},
    {'*', 's', 0x03C3},  {'*', 'u', 0x00B5},  {'*', 't', 0x03C4},  {'*', 'P', 0x03A6},
    {'*', 'T', 0x0398},  {'*', 'O', 0x03A9},  {'*', 'd', 0x03B4},  {'*', 'H', 0x221E},
    {'*', 'h', 0x03C6},  {'*', 'E', 0x03B5},  {'*', 'N', 0x2229},  {'e', 'q', 0x2261},
    {'p', 'm', 0x00B1},  {'g', 'e', 0x2265},  {'l', 'e', 0x2264},  {'*', 'I', 0x2320},
    {'*', 'i', 0x2321},  {'*', '/', 0x00F7},  {'*', '=', 0x2248},  {'s', 'q', 0x221A},
    {'^', 'n', 0x207F},  {'^', '2', 0x00B2},  {'^', '3', 0x25A0},  {'^', '_', 0x00A0},
};
// Adding or dropping a pair above means changing the constant in the header too, or the build
// stops here.
static_assert(sizeof builtin_digraphs / sizeof builtin_digraphs[0] == BUILTIN_DIGRAPH_COUNT);

// Owns its entries: define_digraph allocates them, remove_digraph and free_digs delete them.
DigraphEntry *digraph_list = nullptr;  // first entry, null when the list is empty
unsigned char user_defined = 0;        // save flag given to new and changed entries

// The entry for the ordered pair, or null; *link is left at the pointer that names it (or at the
// list's final null pointer), so that the entry can be unlinked or a new one appended there.
DigraphEntry *find_digraph(char32_t key1, char32_t key2, DigraphEntry ***link) {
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

// The character of a code page 1252 byte; an unassigned byte stands for itself.
char32_t cp1252_character(unsigned char byte) {
    char32_t code = cp1252_to_unicode(byte);
    return code != 0 || byte == 0 ? code : kUtf8InvalidByte | byte;
}

// The next character of a :digraph argument, stepping p past it. A valid UTF-8 sequence is its
// character in either encoding (so that what savedigs writes reads back the same way in UTF-8
// and in cp1252 text); any other byte is a character of the text's encoding.
char32_t next_character(const unsigned char *&p) {
    int length = 1;
    char32_t code = utf8_decode(reinterpret_cast<const char *>(p),
                                reinterpret_cast<const char *>(p) + 4, &length);
    if (length > 1) {
        p += length;
        return code;
    }
    unsigned char byte = *p++;
    if (byte < 0x80) {
        return byte;
    }
    return text_is_utf8() ? kUtf8InvalidByte | byte : cp1252_character(byte);
}

// Appends c as the ex output and savedigs show it: ASCII and stray bytes as themselves, other
// characters in UTF-8 (savedigs) or in the text's encoding (the listing, where a character the
// text cannot hold is shown as "?").
void put_character(std::string &out, char32_t c, bool in_text) {
    char bytes[4];
    int size = 0;
    if (c < 0x80 || (c & kUtf8InvalidByte) != 0) {
        bytes[0] = static_cast<char>(c & 0xFF);
        size = 1;
    } else if (in_text) {
        size = text_store(c, bytes);
    } else {
        size = utf8_encode(c, bytes);
    }
    out.append(size > 0 ? std::string(bytes, static_cast<std::size_t>(size)) : std::string("?"));
}

void list_digraphs(bool all) {
    int column = 0;
    for (const DigraphEntry *entry = digraph_list; entry != nullptr; entry = entry->next) {
        if (!all && !entry->save) {
            continue;
        }
        column += 7;
        if (column >= COLS) {
            faddch('\n');
            column = 7;
        }
        std::string shown = "   ";
        put_character(shown, entry->key1, true);
        put_character(shown, entry->key2, true);
        shown += ' ';
        put_character(shown, entry->result, true);
        qaddstr(shown.c_str());
    }
    faddch('\n');
    exrefresh();
}

bool define_digraph(char32_t key1, char32_t key2, char32_t result) {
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

bool remove_digraph(char32_t key1, char32_t key2) {
    DigraphEntry **link = nullptr;
    DigraphEntry *entry = find_digraph(key1, key2, &link);
    if (entry == nullptr) {
        std::string pair;
        put_character(pair, key1, true);
        put_character(pair, key2, true);
        msg("%s not a digraph", pair.c_str());
        return false;
    }
    *link = entry->next;
    delete entry;
    return true;
}

}  // namespace

char32_t digraph(char32_t first, char32_t second) {
    if (!o_digraph[0]) {
        return second;
    }
    const DigraphEntry *entry = first < second ? find_digraph(first, second, nullptr)
                                               : find_digraph(second, first, nullptr);
    return entry != nullptr ? entry->result : second;
}

char32_t digraph_key(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    return text_is_utf8() ? kUtf8InvalidByte | byte : cp1252_character(byte);
}

bool do_digraph(int bang, const char *text) {
    if (text == nullptr) {
        user_defined = 1;
        return true;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    if (p[0] == '\0' || is_control(p[0])) {
        list_digraphs(bang != 0);
        return true;
    }
    char32_t first = next_character(p);
    if (*p == '\0') {
        msg("Digraphs must be composed of two characters");
        return false;
    }
    char32_t second = next_character(p);
    char32_t key1 = first < second ? first : second;
    char32_t key2 = first < second ? second : first;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p == '\0') {
        return remove_digraph(key1, key2);
    }
    // Without bang an ASCII result stands for the code page character with bit 7 set.
    char32_t result = next_character(p);
    if (!bang && result < 0x80) {
        result = cp1252_character(static_cast<unsigned char>(result | 0x80));
    }
    return define_digraph(key1, key2, result);
}

bool savedigs(int fd) {
    for (const DigraphEntry *entry = digraph_list; entry != nullptr; entry = entry->next) {
        if (!entry->save) {
            continue;
        }
        // A "|" goes behind a ^V, or the start-up file reader would end the command there.
        std::string line = "digraph! ";
        for (char32_t c : {entry->key1, entry->key2, char32_t{' '}, entry->result}) {
            if (c == '|') {
                line += '\026';
            }
            put_character(line, c, false);
        }
        line += '\n';
        if (!write_all(fd, line.data(), line.size())) {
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

void load_builtin_digraphs() {
    for (const BuiltinDigraph &entry : builtin_digraphs) {
        auto first = static_cast<char32_t>(entry.first);
        auto second = static_cast<char32_t>(entry.second);
        define_digraph(std::min(first, second), std::max(first, second), entry.code);
    }
    do_digraph(0, nullptr);
}

void digraph_reset() {
    free_digs();
    user_defined = 0;
}

}  // namespace quill
