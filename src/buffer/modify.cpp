#include "buffer/modify.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "platform/assert.h"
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
    int i = blk_holding(line);
    return lnum[i] == LNUM_END ? 0 : i;
}

// The number of c in the text, found a run at a time (lines are mostly longer than a few bytes).
int count_of(const char *text, std::size_t length, char c) {
    int count = 0;
    for (const char *end = text + length;
         (text = static_cast<const char *>(std::memchr(text, c, end - text))) != nullptr; text++) {
        count++;
    }
    return count;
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

std::int32_t unchanged_since;  // changes when the edit under way began (before its notes)

// The start of line in logical block i (the cached buffer block, whose text ends at end).
char *line_in_block(BLK *block, int i, std::int32_t line, char *end) {
    if (const char *known = fetchline_known(block, line, unchanged_since)) {
        return const_cast<char *>(known);
    }
    return skip_lines(block->c, end, line - (lnum[i - 1] + 1));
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
    int lines;    // newlines among them
};

void finish(Writer &w) {
    std::memset(w.block->c + w.length, 0, BLKSIZE - w.length);
    blkdirty(w.block, w.lines);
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
        w.lines++;
    }
    finish(w);
    w.block = blkadd(++w.logical);
    std::memcpy(w.block->c, tail, tail_length);
    w.length = tail_length;
    w.lines = 0;  // the partial line moved holds no newline
}

void put(Writer &w, const char *text, std::size_t length) {
    while (length > 0) {
        if (w.length >= MAXTEXT) {
            spill(w);
        }
        std::size_t piece = std::min<std::size_t>(length, MAXTEXT - w.length);
        std::memcpy(w.block->c + w.length, text, piece);
        w.lines += count_of(text, piece, '\n');
        w.length += static_cast<int>(piece);
        text += piece;
        length -= piece;
    }
}

// The block work of add: text goes in at the position, spilling into new blocks as needed.
void insert_text(LINEPOS at, const char *text) {
    std::int32_t line = pos_line(at);
    int i = block_holding(line);
    if (i == 0) {
        i = blk_last();
    }
    BLK *block = i == 0 ? blkadd(i = 1) : blkget(i);
    std::int32_t lines_before = std::min(line, lnum[i] + 1) - (lnum[i - 1] + 1);
    std::size_t length = std::strlen(text);
    int old_length = text_length(block);
    Writer w{i, block, 0, 0};
    if (old_length + length <= static_cast<std::size_t>(MAXTEXT)) {
        // It fits: the text goes in where it stands.
        char *end = block->c + old_length;
        char *point = at_column(line_in_block(block, i, lnum[i - 1] + 1 + lines_before, end), end,
                                pos_col(at));
        std::memmove(point + length, point, static_cast<std::size_t>(end - point));
        std::memcpy(point, text, length);
        w.length = old_length + static_cast<int>(length);
        w.lines = lnum[i] - lnum[i - 1] + count_of(text, length, '\n');
    } else {
        BLK copy = *block;
        char *end = copy.c + old_length;
        char *point = skip_lines(copy.c, end, lines_before);
        point = at_column(point, end, pos_col(at));
        w.length = static_cast<int>(point - copy.c);
        w.lines = static_cast<int>(lines_before);
        put(w, text, length);
        put(w, point, static_cast<std::size_t>(end - point));
        if (blk_refusing()) {
            return;  // the temp file is full: the change is undone when it closes
        }
    }
    if (lnum[w.logical + 1] != LNUM_END && lnum[w.logical + 1] - lnum[w.logical] < MERGE_LINES) {
        int next_lines = lnum[w.logical + 1] - lnum[w.logical];
        BLK *next = blkget(w.logical + 1);
        int next_length = text_length(next);
        if (w.length + next_length < MAXTEXT) {
            std::memcpy(w.block->c + w.length, next->c, next_length);
            w.length += next_length;
            w.lines += next_lines;
            finish(w);
            std::memset(next->c, 0, BLKSIZE);
            w = Writer{w.logical + 1, next, 0, 0};
        }
    }
    finish(w);
}

// Removes the bytes from p to q of logical block i, whose text ends at end.
void cut_out(int i, BLK *block, char *p, char *q, char *end) {
    int lines = (lnum[i] - lnum[i - 1]) - count_of(p, static_cast<std::size_t>(q - p), '\n');
    std::memmove(p, q, end - q);
    std::memset(p + (end - q), 0, q - p);
    blkdirty(block, lines);
}

void join_small_block(int i);

// The block work of del.
void delete_text(LINEPOS from, LINEPOS to) {
    std::int32_t first = pos_line(from), last = pos_line(to);
    int i = block_holding(first);
    if (i == 0) {
        return;
    }
    BLK *block = blkget(i);
    char *end = block->c + text_length(block);
    char *start = line_in_block(block, i, first, end);
    char *p = at_column(start, end, pos_col(from));
    if (last <= lnum[i]) {
        char *q = at_column(skip_lines(start, end, last - first), end, pos_col(to));
        cut_out(i, block, p, std::max(p, q), end);
        if (block->c[0] != '\0' && text_length(block) < BLKSIZE / 2) {
            join_small_block(i);
        } else if (pos_col(from) == 0 && block->c[0] != '\0' && first <= lnum[i]) {
            fetchline_hint(i, first, p);  // a command going through the lines reads on here
        }
        return;
    }
    // The range leaves this block: cut its lines from the first on, keeping the head of the
    // first line to join it with what follows the range.
    char head[BLKSIZE + 1];
    int head_length = static_cast<int>(p - start);
    std::memcpy(head, start, head_length);
    last -= lnum[i] - first + 1;
    cut_out(i, block, start, end, end);
    while ((i = block_holding(first)) != 0) {
        block = blkget(i);
        end = block->c + text_length(block);
        if (last > lnum[i]) {
            last -= lnum[i] - lnum[i - 1];
            cut_out(i, block, block->c, end, end);
            continue;
        }
        char *q = at_column(skip_lines(block->c, end, last - first), end, pos_col(to));
        cut_out(i, block, block->c, q, end);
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

// Joins block i+1 to block i when both fit in one; false when they do not (or there is none).
bool join_next(int i) {
    if (i < 1 || lnum[i + 1] == LNUM_END) {
        return false;
    }
    BLK *block = blkget(i);
    BLK *next = blkget(i + 1);
    int length = text_length(block), next_length = text_length(next);
    if (length + next_length >= MAXTEXT) {
        return false;
    }
    int lines = lnum[i + 1] - lnum[i - 1];
    std::memcpy(block->c + length, next->c, next_length);
    std::memset(next->c, 0, BLKSIZE);
    blkdirty(block, lines);
    blkdirty(next, 0);
    return true;
}

// After a change, joins each block around the changed lines with its successor when both fit
// in one block, so that rewriting lines of full blocks does not fill the block table.
void merge_blocks(std::int32_t first, std::int32_t last) {
    int i = block_holding(std::max<std::int32_t>(1, first - 1));
    if (i == 0) {
        return;
    }
    while (lnum[i + 1] != LNUM_END) {
        if (join_next(i)) {
            continue;
        }
        if (lnum[i] >= last) {
            break;
        }
        i++;
    }
}

// Block i holds less than half a block: it joins the block before it, or else the one after
// it, when the two fit in one.
void join_small_block(int i) {
    if (!join_next(i - 1)) {
        join_next(i);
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

// How a deletion from `from` up to `to` moves a mark.
struct DeletionMove {
    LINEPOS from, to;          // the deleted range
    std::int32_t first, last;  // their lines

    LINEPOS operator()(LINEPOS m) const {
        if (m <= from) {
            return m;
        }
        if (m < to) {
            return from;
        }
        if (pos_line(m) == last) {
            return from + pos_col(m) - pos_col(to);
        }
        return m - make_pos(last - first, 0);
    }
};

// What del does besides removing the text and moving the marks: the listener, the counters, the
// redraw hint and the report. Returns how the marks move.
DeletionMove deletion_effects(LINEPOS from, LINEPOS to) {
    if (del_listener != nullptr) {
        del_listener(from, to);
    }
    changes++;
    significant = 1;
    std::int32_t first = pos_line(from), last = pos_line(to);
    redrawrange(first, last, first);
    if (pos_col(from) == 0 && pos_col(to) == 0) {
        rptlines = last - first;
        rptlabel = "deleted";
    }
    return DeletionMove{from, to, first, last};
}

// What del does besides removing the text.
void note_deletion(LINEPOS from, LINEPOS to) {
    DeletionMove move = deletion_effects(from, to);
    for (LINEPOS &m : mark) {
        m = move(m);
    }
}

// After the text of a deletion went: a buffer is never without a line, and no mark is left
// behind its end.
void end_deletion() {
    if (nlines == 0) {
        BLK *block = blkadd(1);
        block->c[0] = '\n';
        blkdirty(block, 1);
        cursor = make_pos(1, 0);
    }
    mark_lastline();
}

// How an insertion at `at` moves a mark.
struct InsertionMove {
    LINEPOS at;             // where the text goes in
    std::int32_t line;      // its line
    std::int32_t newlines;  // newlines in the text
    int partial;            // bytes after its last newline

    LINEPOS operator()(LINEPOS m) const {
        if (m < at) {
            return m;
        }
        if (pos_line(m) > line) {
            return m + make_pos(newlines, 0);
        }
        if (newlines == 0) {
            return m + partial;
        }
        return make_pos(line + newlines, pos_col(m) - pos_col(at) + partial);
    }
};

// What add does besides putting the text in and moving the marks: the counters, the listener,
// the report and the redraw hint. Returns how the marks move.
InsertionMove insertion_effects(LINEPOS at, const char *text, std::size_t length) {
    changes++;
    significant = 1;
    std::int32_t newlines = count_of(text, length, '\n');
    const char *tail = static_cast<const char *>(memrchr(text, '\n', length));
    int partial = static_cast<int>(tail ? text + length - (tail + 1) : length);
    std::int32_t line = pos_line(at);
    if (add_listener != nullptr) {
        add_listener(at, newlines);
    }
    if (partial == 0 && pos_col(at) == 0) {
        rptlines = newlines;
        rptlabel = "added";
    }
    if (newlines > 0 && (pos_col(at) != 0 || partial != 0)) {
        redrawrange(line, line + 1, line + newlines + 1);
    } else {
        redrawrange(line, line, line + newlines);
    }
    return InsertionMove{at, line, newlines, partial};
}

// What add does besides putting the text in.
void note_insertion(LINEPOS at, const char *text, std::size_t length) {
    InsertionMove move = insertion_effects(at, text, length);
    for (LINEPOS &m : mark) {
        m = move(m);
    }
}

// What change does besides replacing the text: the effects of inserting the new text at `to`,
// then of deleting from `from` up to `to`, the marks moved by both in one pass.
void note_replacement(LINEPOS from, LINEPOS to, LINEPOS insert_at, const char *text,
                      std::size_t length) {
    InsertionMove insertion = insertion_effects(insert_at, text, length);
    DeletionMove deletion = deletion_effects(from, to);
    for (LINEPOS &m : mark) {
        m = deletion(insertion(m));
    }
}

// Offset of pos in block i, or -1 when its line is not in the block or its column lies past
// the line's end.
int offset_in_block(const BLK *block, int i, LINEPOS pos) {
    std::int32_t line = pos_line(pos);
    if (line <= lnum[i - 1] || line > lnum[i]) {
        return -1;
    }
    char *base = const_cast<char *>(block->c);
    char *end = base + text_length(block);
    char *start = line_in_block(const_cast<BLK *>(block), i, line, end);
    char *newline = static_cast<char *>(std::memchr(start, '\n', end - start));
    if (newline == nullptr || pos_col(pos) > newline - start) {
        return -1;
    }
    return static_cast<int>(start - base) + pos_col(pos);
}

// change's work when the replaced text lies in one block and the result still fits it: the
// text is replaced where it stands, with the same effects as adding the new text and deleting
// the old. False when the general path must do it.
bool replace_in_block(LINEPOS from, LINEPOS to, const char *text) {
    int i = block_holding(pos_line(from));
    if (i == 0 || from >= to || pos_line(to) > lnum[i]) {
        return false;
    }
    unchanged_since = changes;
    BLK *block = blkget(i);
    int p = offset_in_block(block, i, from);
    int q = offset_in_block(block, i, to);
    int old_length = text_length(block);
    std::size_t length = std::strlen(text);
    long new_length = old_length - (q - p) + static_cast<long>(length);
    if (p < 0 || q < p || new_length <= 0 || new_length > MAXTEXT) {
        return false;
    }
    int lines =
        (lnum[i] - lnum[i - 1]) - (pos_line(to) - pos_line(from)) + count_of(text, length, '\n');
    note_replacement(from, to, to, text, length);
    block = blkget(i);  // the listeners may have read lines meanwhile
    std::memmove(block->c + p + length, block->c + q, old_length - q);
    std::memcpy(block->c + p, text, length);
    if (new_length < old_length) {
        std::memset(block->c + new_length, 0, old_length - new_length);
    }
    blkdirty(block, lines);
    end_deletion();
    if (new_length < BLKSIZE / 2) {
        merge_blocks(pos_line(from), pos_line(from));
    }
    return true;
}

// The marks on lines first..last (indices into mark), so that a rewrite of many lines looks at
// only those.
int marks_within(std::int32_t first, std::int32_t last, int *found) {
    int count = 0;
    for (int k = 0; k < NMARKS; k++) {
        if (pos_line(mark[k]) >= first && pos_line(mark[k]) <= last) {
            found[count++] = k;
        }
    }
    return count;
}

// The effects of change(line start, +replaced, new start of `length` bytes) on one line besides
// the text: the listeners, the redraw hint and the marks (of the marks given) on that line.
void note_start_changed(std::int32_t line, int replaced, int length, const int *marks,
                        int mark_count) {
    LINEPOS start = make_pos(line, 0);
    if (add_listener != nullptr) {
        add_listener(start + replaced, 0);
    }
    if (del_listener != nullptr && replaced > 0) {
        del_listener(start, start + replaced);
    }
    redrawrange(line, line, line);
    for (int k = 0; k < mark_count; k++) {
        LINEPOS &m = mark[marks[k]];
        if (pos_line(m) != line) {
            continue;
        }
        int col = pos_col(m);
        if (replaced == 0) {
            m += length;  // an insertion at the start moves every mark of the line
        } else if (col >= replaced) {
            m = start + col - replaced + length;
        } else if (col > 0) {
            m = start;
        }
    }
}

// Writes the lines of one block's text (of `length` bytes, starting with line `line`) into w,
// the starts of those from first to last as edit gives them. Returns the line after them.
std::int32_t rewrite_lines(Writer &w, const char *text, int length, std::int32_t line,
                           std::int32_t first, std::int32_t last, const LineStartEdit &edit,
                           const int *marks, int mark_count) {
    const char *end = text + length;
    const char *kept = text;  // start of the lines not yet written that stay as they are
    for (const char *p = text; p < end; line++) {
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', end - p));
        const char *next = newline ? newline + 1 : end;
        if (line >= first && line <= last) {
            char start[BLKSIZE];
            int replaced = 0;
            int new_length =
                edit(line, p, static_cast<int>((newline ? newline : end) - p), start, &replaced);
            if (new_length >= 0) {
                put(w, kept, static_cast<std::size_t>(p - kept));
                put(w, start, static_cast<std::size_t>(new_length));
                kept = p + replaced;
                note_start_changed(line, replaced, new_length, marks, mark_count);
            }
        }
        p = next;
    }
    put(w, kept, static_cast<std::size_t>(end - kept));
    return line;
}

}  // namespace

void (*del_listener)(LINEPOS from, LINEPOS to) = nullptr;
void (*add_listener)(LINEPOS at, std::int32_t newlines) = nullptr;

void del(LINEPOS from, LINEPOS to) {
    if (from >= to || blk_refusing()) {
        return;
    }
    unchanged_since = changes;
    note_deletion(from, to);
    delete_text(from, to);
    end_deletion();
}

void add(LINEPOS at, const char *text) {
    std::size_t length = std::strlen(text);
    if (length == 0 || blk_refusing()) {
        return;
    }
    unchanged_since = changes;
    note_insertion(at, text, length);
    insert_text(at, text);
}

void change_lines(std::int32_t first, std::int32_t last, const char *text) {
    char with_newline[BLKSIZE + 1];
    with_newline[0] = '\n';
    std::size_t length = 1 + strnlen(text, sizeof with_newline - 2);
    std::memcpy(with_newline + 1, text, length - 1);
    with_newline[length] = '\0';
    int i = block_holding(first);
    if (i != 0 && first <= last && last <= lnum[i] && !blk_refusing()) {
        unchanged_since = changes;
        BLK *block = blkget(i);
        // The lines are in the block, so they are found before the end of its text is known.
        char *bound = block->c + BLKSIZE;
        char *p = line_in_block(block, i, first, bound);
        char *last_start = skip_lines(p, bound, last - first);
        char *q = skip_lines(last_start, bound, 1);
        char *end = q + strnlen(q, static_cast<std::size_t>(bound - q));
        int old_length = static_cast<int>(end - block->c);
        long new_length = old_length - (q - p) + static_cast<long>(length);
        if (q > p && q[-1] == '\n' && new_length <= MAXTEXT) {
            int p_offset = static_cast<int>(p - block->c);
            int q_offset = static_cast<int>(q - block->c);
            int lines =
                (lnum[i] - lnum[i - 1]) - (last - first + 1) + count_of(with_newline, length, '\n');
            note_replacement(make_pos(first, 0), make_pos(last + 1, 0),
                             make_pos(last, static_cast<int>(q - 1 - last_start)), with_newline,
                             length);
            block = blkget(i);  // the listeners may have read lines meanwhile
            char *at = block->c + p_offset;
            std::memmove(at + length, block->c + q_offset, old_length - q_offset);
            std::memcpy(at, with_newline + 1, length - 1);
            at[length - 1] = '\n';
            if (new_length < old_length) {
                std::memset(block->c + new_length, 0, old_length - new_length);
            }
            blkdirty(block, lines);
            end_deletion();
            if (new_length < BLKSIZE / 2) {
                merge_blocks(first, first);
            } else {
                // A command going through the lines reads the next one from here.
                fetchline_hint(i, first + count_of(with_newline, length, '\n'), at + length);
            }
            return;
        }
    }
    add(make_pos(last, static_cast<int>(std::strlen(fetchline(last)))), with_newline);
    del(make_pos(first, 0), make_pos(last + 1, 0));
}

void change_line_starts(std::int32_t first, std::int32_t last, const LineStartEdit &edit) {
    int i = first <= last ? block_holding(first) : 0;
    if (i == 0 || last > nlines || blk_refusing()) {
        return;
    }
    changes++;
    significant = 1;
    int marks[NMARKS];
    int mark_count = marks_within(first, last, marks);
    std::int32_t line = lnum[i - 1] + 1;
    // The new text goes into new blocks before the old ones, which go as they are read, so
    // that the blocks come out full whatever each line gained or lost.
    Writer w{i, blkadd(i), 0, 0};
    while (line <= last && lnum[w.logical + 1] != LNUM_END) {
        BLK *block = blkget(w.logical + 1);
        BLK old = *block;
        std::memset(block->c, 0, BLKSIZE);
        blkdirty(block, 0);
        line =
            rewrite_lines(w, old.c, text_length(&old), line, first, last, edit, marks, mark_count);
        if (blk_refusing()) {
            return;  // the temp file is full: the change is undone when it closes
        }
    }
    finish(w);
    join_next(w.logical);
    join_next(i - 1);
}

void change(LINEPOS from, LINEPOS to, const char *text) {
    QUILL_ASSERT(from <= to);
    if (to == from + 1 && text[0] != '\0' && text[1] == '\0' && text[0] != '\n') {
        int i = block_holding(pos_line(from));
        if (i != 0) {
            BLK *block = blkget(i);
            char *end = block->c + text_length(block);
            unchanged_since = changes;
            char *p = at_column(line_in_block(block, i, pos_line(from), end), end, pos_col(from));
            if (p < end && *p == text[0]) {
                return;
            }
            if (p < end && *p != '\n') {
                changes++;
                significant = 1;
                beforedo(false);
                *p = text[0];
                blkdirty(block, lnum[i] - lnum[i - 1]);
                afterdo();
                redrawrange(pos_line(from), pos_line(to), pos_line(from));
                return;
            }
        }
    }
    beforedo(false);
    if (blk_refusing()) {
        afterdo();
        return;
    }
    if (replace_in_block(from, to, text)) {
        rptlabel = "changed";
        afterdo();
        return;
    }
    add(to, text);
    del(from, to);
    rptlabel = "changed";
    std::int32_t newlines =
        static_cast<std::int32_t>(std::count(text, text + std::strlen(text), '\n'));
    merge_blocks(pos_line(from), pos_line(from) + newlines + 1);
    afterdo();
}

}  // namespace quill
