// Digraphs: a character the keyboard lacks, entered as a pair of ordinary characters.
// One list holds the built-in set (loaded at start-up) and the entries the user defines.
#pragma once

namespace quill {

// One entry of the digraph list. The pair is kept in ascending order, so the order in which
// the two characters are typed does not matter.
struct DigraphEntry {
    DigraphEntry *next;  // the next entry, null at the end; entries are in order of definition
    char32_t key1;       // the smaller of the two characters (by code point)
    char32_t key2;       // the larger of the two characters
    char32_t result;     // the character the pair stands for (a code point)
    unsigned char save;  // 1 for a user-defined entry, which mkexrc writes out
};

constexpr int BUILTIN_DIGRAPH_COUNT = 76;  // entries of the built-in set

// Characters are code points (a byte that is no character of the text as kUtf8InvalidByte | byte),
// so that a pair puts the character it names into UTF-8 and cp1252 text alike.
// The character for the pair when the option digraph is on and the pair is defined; otherwise
// second, unchanged.
char32_t digraph(char32_t first, char32_t second);

// The character a typed or stored byte of the text's encoding stands for, as digraph takes it:
// ASCII as itself, in cp1252 text the code page's character.
char32_t digraph_key(unsigned char byte);

// The body of :digraph. text null: later definitions count as user-defined. text empty (or
// starting with a control character): lists the user-defined entries, all of them with bang.
// Otherwise text is the pair, optionally followed by blanks and the result (without bang an
// ASCII result stands for the code page 1252 character with bit 7 set); without a result the
// pair is removed. A UTF-8 sequence in text is its character, another byte one of the text's.
// Reports failures through msg and returns false.
bool do_digraph(int bang, const char *text);

// Writes each user-defined entry to the open file descriptor fd as a "digraph! " command line,
// characters beyond ASCII in UTF-8.
// Returns false when a write fails.
bool savedigs(int fd);

// Frees the whole list.
void free_digs();

// Loads the built-in set, as start-up does, then marks later definitions as user-defined.
void load_builtin_digraphs();

// Back to the state before start-up: an empty list, new entries not user-defined (for tests).
void digraph_reset();

}  // namespace quill
