// The cut buffers: named (a-z, appended to as A-Z), numbered (1-9, the history of unnamed cuts)
// and the . buffer of the last input. A buffer of more than one block does not copy its text:
// it names the blocks of a temp file that held the text when it was cut (the text of one block
// is copied, so that cutting line after line writes no block). Those blocks never change (a changed
// block moves to a free one, and the free map spares every block a buffer names), so a buffer stays
// valid across later edits and even after its file was given up: the temp file is kept for it.
// Every cut also goes to the clipboard, which stands in for the unnamed buffer when pasting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ex/lquill.h"

namespace quill {

// One cut buffer.
struct cut_buffer {
    std::vector<std::uint32_t> blocks;  // physical blocks of the temp file holding the text
    std::uint32_t count = 0;            // entries of blocks, or 1 for a text held here; 0 = empty
    std::string text;            // the text itself when the cut lay in one block (blocks empty)
    std::uint16_t start = 0;     // offset of the first character in the first block
    std::uint16_t end = 0;       // offset past the last character in the last block, 1..2048
    int tmpnum = 0;              // number of the temp file that holds the blocks
    std::uint8_t line_mode = 0;  // the cut consisted of whole lines
};

constexpr int CUT_NAMED = 27;     // records of a-z and then .
constexpr int CUT_DOT = 26;       // index of the . buffer among them
constexpr int CUT_NUMBERED = 9;   // records of 1-9
constexpr int LEARN_FULL = 2046;  // keys a recording holds at most

extern cut_buffer named_buffers[CUT_NAMED];        // a-z, then .
extern cut_buffer numbered_buffers[CUT_NUMBERED];  // 1-9; [0] is the most recent unnamed cut
extern int cut_selected;  // name chosen by cutname for the next cut or paste, 0 = none
extern int cut_previous;  // name of the last cut or paste, reused when . repeats a command
extern int learn;         // the letter whose keys are being recorded, 0 when none

// Selects the buffer for the next cut or paste: a letter (upper case appends on cut), a digit,
// ., or 0 for none.
void cutname(int name);

// Copies the text from `from` up to `to` (exclusive) into the selected buffer and (unless it is
// the . buffer of the last input) the clipboard.
// Both in column 0 makes a line-mode cut. Unnamed cuts shift the numbered buffers.
void cut(LINEPOS from, LINEPOS to);

// Inserts the selected buffer's text at, before or after pos in one undoable change (no name or
// 1: the clipboard's text). Returns the last character inserted when want_end, otherwise where
// the text went in; 0 after a failure, which changes nothing.
LINEPOS paste(LINEPOS pos, bool after, bool want_end);

// Inserts the clipboard's text at pos as it stands (characters, its line breaks included, never
// as whole lines above pos), in one undoable change; returns the last character inserted, or 0
// after a failure, which changes nothing.
LINEPOS paste_clipboard_here(LINEPOS pos);

// Copies the text of buffer a-z (0: the latest unnamed cut) into destination, NUL-terminated;
// returns its length, 0 when empty, -1 for another name, size when it does not fit in size
// bytes or spans more than one block (callers treat a result of at least size as too large).
int cb2str(int name, char *destination, int size);

// Called by the key reader with every key it reads, and with 0 when a recording ends.
void learnkey(int key);

// Appends to blocks the physical blocks of the current temp file that cut buffers still use
// (for the free map) and returns how many it appended.
int cutneeds(std::vector<std::uint32_t> &blocks);

// The current temp file is being given up: marks it nameless, closes it, empties the numbered
// buffers and deletes the file unless a named buffer still needs it.
void cutswitch();

// Releases every cut buffer and deletes every temp file.
void cutend();

// Back to the state of a freshly started editor (for tests); touches no file.
void cut_reset();

}  // namespace quill
