// Digraphs: a character the keyboard lacks, entered as a pair of ordinary characters.
// One list holds the built-in set (loaded at start-up) and the entries the user defines.
#pragma once

namespace quill {

// One entry of the digraph list. The pair is kept in ascending order, so the order in which
// the two characters are typed does not matter.
struct DigraphEntry {
    DigraphEntry *next;    // the next entry, null at the end; entries are in order of definition
    unsigned char key1;    // the smaller of the two characters (by code)
    unsigned char key2;    // the larger of the two characters
    unsigned char result;  // the character the pair stands for
    unsigned char save;    // 1 for a user-defined entry, which mkexrc writes out
};

constexpr int BUILTIN_DIGRAPH_COUNT = 76;  // entries of the built-in set

// The character for the pair when the option digraph is on and the pair is defined, as the key
// reader gives characters (128..255 as -128..-1); otherwise second, unchanged. Only the low 8
// bits of either argument count.
int digraph(int first, int second);

// The body of :digraph. text null: later definitions count as user-defined. text empty (or
// starting with a control character): lists the user-defined entries, all of them with bang.
// Otherwise text is the pair, optionally followed by blanks and the result (bit 7 is set on
// the result unless bang); without a result the pair is removed. Reports failures through msg
// and returns false.
bool do_digraph(int bang, const char *text);

// Writes each user-defined entry to the open file descriptor fd as a "digraph! " command line.
// Returns false when a write fails.
bool savedigs(int fd);

// Frees the whole list.
void free_digs();

// Loads the built-in set, as start-up does, then marks later definitions as user-defined.
void load_builtin_digraphs();

// Back to the state before start-up: an empty list, new entries not user-defined (for tests).
void digraph_reset();

}  // namespace quill
