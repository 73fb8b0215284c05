#include "buffer/modify.h"

#include <algorithm>
#include <cstring>

#include "buffer/blk.h"
#include "term/redraw.h"

namespace quill {

std::int32_t rptlines = 0;
const char *rptlabel = "";

namespace {

constexpr int MAXTEXT = BLKSIZE - 1;  // bytes of text a block may hold
constexpr int MERGE_LINES = 32;       // add merges a successor of fewer lines than this

int text_length(const BLK *block) {
    return static_cast<int>(strnlen(block->c, BLKSIZE));
}

// The block holding the line: the first whose last line is at least line, or 0 when none does.
int block_holding(std::int32_t line) {
    for (int i = 1; i < MAXBLKS && lnum[i] != LNUM_END; i++) {
        if (lnum[i] >= line) {
            return i;
        }
    }
    return 0;
}

int last_block() {
    int i = 0;
    while (i + 1 < MAXBLKS && lnum[i + 1] != LNUM_END) {
        i++;
    }
    return i;
}

// Start of the line after the one at text, bounded by end.
char *next_line(char *text, char *end) {
    char *newline = static_cast<char *>(std::memchr(text, '\n', end - text));
    return newline ? newline + 1 : end;
}

char *skip_lines(char *text, char *end, std::int32_t count) {
    for (; count > 0; count--) {
        text = next_line(text, end);
    }
    return text;
}

// The byte at column col of the line at text; a column past the line's end gives its newline.
char *at_column(char *text, char *end, int col) {
    char *newline = static_cast<char *>(std::memchr(text, '\n', end - text));
    char *stop = newline ? newline : end;
    return text + std::min<std::ptrdiff_t>(col, stop - text);
}

// Where text is written into a chain of blocks that spills into new blocks when one fills up.
struct Writer {
    int logical;  // block being written
    BLK *block;   // its buffer
    int length;   // bytes it holds so far
};

void finish(Writer &w) {
    std::memset(w.block->c + w.length, 0, BLKSIZE - w.length);
    blkdirty(w.block);
}

// The block is full: its partial last line moves to a new block inserted after it.
void spill(Writer &w) {
    char *base = w.block->c;
    char *newline = static_cast<char *>(memrchr(base, '\n', w.length));
    // A block-long line without any newline is cut before its last byte.
    int keep = newline ? static_cast<int>(newline - base) + 1 : w.length - 1;
    char tail[BLKSIZE];
    int tail_length = w.length - keep;
    std::memcpy(tail, base + keep, tail_length);
    w.length = keep;
    if (newline == nullptr) {
        base[w.length++] = '\n';
    }
    finish(w);
    w.block = blkadd(++w.logical);
    std::memcpy(w.block->c, tail, tail_length);
    w.length = tail_length;
}

void put(Writer &w, const char *text, std::size_t length) {
    for (std::size_t i = 0; i < length; i++) {
        if (w.length >= MAXTEXT) {
            spill(w);
        }
        w.block->c[w.length++] = text[i];
    }
}

// The block work of add: text goes in at the position, spilling into new blocks as needed.
void insert_text(LINEPOS at, const char *text) {
    std::int32_t line = pos_line(at);
    int i = block_holding(line);
    if (i == 0) {
        i = last_block();
    }
    BLK *block = i == 0 ? blkadd(i = 1) : blkget(i);
    BLK copy = *block;
    char *end = copy.c + text_length(&copy);
    char *point = skip_lines(copy.c, end, line - (lnum[i - 1] + 1));
    point = at_column(point, end, pos_col(at));
    Writer w{i, block, static_cast<int>(point - copy.c)};
    put(w, text, std::strlen(text));
    put(w, point, static_cast<std::size_t>(end - point));
    if (w.logical + 1 < MAXBLKS && lnum[w.logical + 1] != LNUM_END &&
        lnum[w.logical + 1] - lnum[w.logical] < MERGE_LINES) {
        BLK *next = blkget(w.logical + 1);
        int next_length = text_length(next);
        if (w.length + next_length < MAXTEXT) {
            std::memcpy(w.block->c + w.length, next->c, next_length);
            w.length += next_length;
            finish(w);
            std::memset(next->c, 0, BLKSIZE);
            w = Writer{w.logical + 1, next, 0};
        }
    }
    finish(w);
}

// Removes the bytes from p to q of a block whose text ends at end.
void cut_out(BLK *block, char *p, char *q, char *end) {
    std::memmove(p, q, end - q);
    std::memset(p + (end - q), 0, q - p);
    blkdirty(block);
}

// The block work of del.
void delete_text(LINEPOS from, LINEPOS to) {
    std::int32_t first = pos_line(from), last = pos_line(to);
    int i = block_holding(first);
    if (i == 0) {
        return;
    }
    BLK *block = blkget(i);
    char *end = block->c + text_length(block);
    char *start = skip_lines(block->c, end, first - (lnum[i - 1] + 1));
    char *p = at_column(start, end, pos_col(from));
    if (last <= lnum[i]) {
        char *q = at_column(skip_lines(start, end, last - first), end, pos_col(to));
        cut_out(block, p, std::max(p, q), end);
        return;
    }
    // The range leaves this block: cut its lines from the first on, keeping the head of the
    // first line to join it with what follows the range.
    char head[BLKSIZE + 1];
    int head_length = static_cast<int>(p - start);
    std::memcpy(head, start, head_length);
    last -= lnum[i] - first + 1;
    cut_out(block, start, end, end);
    while ((i = block_holding(first)) != 0) {
        block = blkget(i);
        end = block->c + text_length(block);
        if (last > lnum[i]) {
            last -= lnum[i] - lnum[i - 1];
            cut_out(block, block->c, end, end);
            continue;
        }
        char *q = at_column(skip_lines(block->c, end, last - first), end, pos_col(to));
        cut_out(block, block->c, q, end);
        break;
    }
    if (head_length > 0) {
        if (first > nlines) {
            head[head_length++] = '\n';
        }
        head[head_length] = '\0';
        insert_text(make_pos(std::min(first, nlines + 1), 0), head);
    }
}

// After a change, joins each block around the changed lines with its successor when both fit
// in one block, so that rewriting lines of full blocks does not fill the block table.
void merge_blocks(std::int32_t first, std::int32_t last) {
    int i = block_holding(std::max<std::int32_t>(1, first - 1));
    if (i == 0) {
        return;
    }
    while (i + 1 < MAXBLKS && lnum[i + 1] != LNUM_END) {
        BLK *block = blkget(i);
        BLK *next = blkget(i + 1);
        int length = text_length(block), next_length = text_length(next);
        if (length + next_length < MAXTEXT) {
            std::memcpy(block->c + length, next->c, next_length);
            std::memset(next->c, 0, BLKSIZE);
            blkdirty(block);
            blkdirty(next);
            continue;
        }
        if (lnum[i] >= last) {
            break;
        }
        i++;
    }
}

// Marks left behind the end of the text go to the start of its last line; a mark on the last
// line itself keeps its column.
void mark_lastline() {
    for (LINEPOS &m : mark) {
        if (pos_line(m) > nlines) {
            m = make_pos(nlines, 0);
        }
    }
}

}  // namespace

void del(LINEPOS from, LINEPOS to) {
    if (from >= to) {
        return;
    }
    changes++;
    significant = 1;
    std::int32_t first = pos_line(from), last = pos_line(to);
    redrawrange(first, last, first);
    for (LINEPOS &m : mark) {
        if (m <= from) {
        } else if (m < to) {
            m = from;
        } else if (pos_line(m) == last) {
            m = from + pos_col(m) - pos_col(to);
        } else {
            m -= make_pos(last - first, 0);
        }
    }
    if (pos_col(from) == 0 && pos_col(to) == 0) {
        rptlines = last - first;
        rptlabel = "deleted";
    }
    delete_text(from, to);
    if (nlines == 0) {
        BLK *block = blkadd(1);
        block->c[0] = '\n';
        blkdirty(block);
        cursor = make_pos(1, 0);
    }
    mark_lastline();
}

void add(LINEPOS at, const char *text) {
    if (*text == '\0') {
        return;
    }
    changes++;
    significant = 1;
    std::int32_t newlines =
        static_cast<std::int32_t>(std::count(text, text + std::strlen(text), '\n'));
    const char *tail = std::strrchr(text, '\n');
    int partial = static_cast<int>(std::strlen(tail ? tail + 1 : text));
    std::int32_t line = pos_line(at);
    if (partial == 0 && pos_col(at) == 0) {
        rptlines = newlines;
        rptlabel = "added";
    }
    if (newlines > 0 && (pos_col(at) != 0 || partial != 0)) {
        redrawrange(line, line + 1, line + newlines + 1);
    } else {
        redrawrange(line, line, line + newlines);
    }
    for (LINEPOS &m : mark) {
        if (m < at) {
        } else if (pos_line(m) > line) {
            m += make_pos(newlines, 0);
        } else if (newlines == 0) {
            m += partial;
        } else {
            m = make_pos(line + newlines, pos_col(m) - pos_col(at) + partial);
        }
    }
    insert_text(at, text);
}

void change(LINEPOS from, LINEPOS to, const char *text) {
    if (to == from + 1 && text[0] != '\0' && text[1] == '\0' && text[0] != '\n') {
        int i = block_holding(pos_line(from));
        if (i != 0) {
            BLK *block = blkget(i);
            char *end = block->c + text_length(block);
            char *start = skip_lines(block->c, end, pos_line(from) - (lnum[i - 1] + 1));
            char *p = at_column(start, end, pos_col(from));
            if (p < end && *p == text[0]) {
                return;
            }
            if (p < end && *p != '\n') {
                changes++;
                significant = 1;
                beforedo(false);
                *p = text[0];
                blkdirty(block);
                afterdo();
                redrawrange(pos_line(from), pos_line(to), pos_line(from));
                return;
            }
        }
    }
    beforedo(false);
    add(to, text);
    del(from, to);
    rptlabel = "changed";
    std::int32_t newlines =
        static_cast<std::int32_t>(std::count(text, text + std::strlen(text), '\n'));
    merge_blocks(pos_line(from), pos_line(from) + newlines + 1);
    afterdo();
}

}  // namespace quill
