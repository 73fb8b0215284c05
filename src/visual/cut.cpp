#include "visual/cut.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/desktop_text.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/recycle.h"
#include "buffer/tmp.h"
#include "ex/cmd2.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "platform/clipboard.h"
#include "term/tio.h"
#include "visual/vi.h"

namespace quill {

cut_buffer named_buffers[CUT_NAMED];
cut_buffer numbered_buffers[CUT_NUMBERED];
int cut_selected = 0;
int cut_previous = 0;
int learn = 0;

namespace {

constexpr int WORK_MARK_PASTE = 27;   // follows the end of pasted text
constexpr int WORK_MARK_APPEND = 28;  // keeps the end of a range while older text goes before it

char learn_buffer[BLKSIZE];           // the keys of the recording
int learn_length = 0;                 // keys in learn_buffer (raised by 2 when it filled up)
int learn_owner = 0;                  // the letter whose recording is in learn_buffer, 0 = none
HGLOBAL clipboard_pending = nullptr;  // the last cut's clipboard copy, until the clipboard needs it

bool is_lower(int name) {
    return name >= 'a' && name <= 'z';
}
bool is_upper(int name) {
    return name >= 'A' && name <= 'Z';
}

template <typename Visit>
void for_each_record(Visit visit) {
    for (cut_buffer &record : named_buffers) {
        visit(record);
    }
    for (cut_buffer &record : numbered_buffers) {
        visit(record);
    }
}

bool names_file(int number) {
    bool found = false;
    for_each_record([&](cut_buffer &record) {
        found = found || (!record.blocks.empty() && record.tmpnum == number);
    });
    return found;
}

// Deletes temp file `number` unless it is open for editing or a buffer still names it.
void drop_file_unless_needed(int number) {
    if ((number == tmpnum && tmpfd >= 0) || names_file(number)) {
        return;
    }
    char name[TMPNAME_SIZE];
    if (tmp_file_name(number, name, sizeof name)) {
        std::remove(name);
    }
}

void free_record(cut_buffer &record) {
    bool had_text = !record.blocks.empty();
    int number = record.tmpnum;
    record = cut_buffer{};
    if (had_text) {
        drop_file_unless_needed(number);
    }
}

// Reads block `index` of the record (BLKSIZE bytes) from the temp file that holds it.
bool read_block(const cut_buffer &record, std::uint32_t index, char *into) {
    int fd = -1;
    bool own = false;
    if (record.tmpnum == tmpnum && tmpfd >= 0) {
        if (const BLK *cached = blk_cached_physical(record.blocks[index])) {
            std::memcpy(into, cached->c, BLKSIZE);
            return true;
        }
        fd = tmpfd;
    } else {
        char name[TMPNAME_SIZE];
        if (tmp_file_name(record.tmpnum, name, sizeof name)) {
            fd = open(name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            own = true;
        }
    }
    ssize_t got = -1;
    if (fd >= 0) {
        got = pread(fd, into, BLKSIZE, static_cast<off_t>(record.blocks[index]) * BLKSIZE);
    }
    if (own && fd >= 0) {
        close(fd);
    }
    if (got != BLKSIZE) {
        msg("Error reading back from tmp file for pasting!");
        return false;
    }
    return true;
}

// The whole text of a record, read back block by block.
bool record_text(const cut_buffer &record, std::string &text) {
    if (record.blocks.empty()) {
        text = record.text;
        return true;
    }
    text.clear();
    char block[BLKSIZE];
    for (std::uint32_t index = 0; index < record.count; ++index) {
        if (!read_block(record, index, block)) {
            return false;
        }
        std::size_t stop = index == record.count - 1 ? record.end : BLKSIZE;
        stop = std::min(stop, strnlen(block, BLKSIZE));  // a block's text ends at its first NUL
        std::size_t from = std::min<std::size_t>(index == 0 ? record.start : 0, stop);
        text.append(block + from, stop - from);
    }
    return true;
}

// Chooses the name for a cut or paste (a repeat by . reuses the previous one) and clears the
// selection.
int choose_name(bool for_paste) {
    int name = cut_selected;
    if (doingdot && name == 0) {
        if (for_paste && cut_previous >= '1' && cut_previous <= '8') {
            ++cut_previous;
        }
        name = cut_previous;
    } else if (name != '.') {
        cut_previous = name;
    }
    cut_selected = 0;
    return name;
}

// --- Where positions are in the temp file.

// pos with its column cut to its line's length; lines beyond the text are left alone.
LINEPOS clamp_to_line(LINEPOS pos) {
    std::int32_t line = pos_line(pos);
    if (line < 1) {
        return make_pos(1, 0);
    }
    if (line > nlines) {
        return pos;
    }
    pfetch(line);
    return make_pos(line, std::min(pos_col(pos), plen));
}

// The logical block holding pos and pos's offset in it. A column beyond its line counts as the
// line's end; a line beyond the last one as the end of the last block's text.
void locate(LINEPOS pos, int last, int &block, int &offset) {
    std::int32_t line = std::max<std::int32_t>(pos_line(pos), 1);
    block = std::min(blk_holding(line), last);
    const char *text = blkget(block)->c;
    int length = static_cast<int>(strnlen(text, BLKSIZE - 1));
    if (line > lnum[block]) {
        offset = length;
        return;
    }
    int at = 0;
    for (std::int32_t skip = line - lnum[block - 1] - 1; skip > 0 && at < length; --skip) {
        const void *newline = std::memchr(text + at, '\n', length - at);
        at = newline ? static_cast<int>(static_cast<const char *>(newline) - text) + 1 : length;
    }
    const void *newline = std::memchr(text + at, '\n', length - at);
    int line_end = newline ? static_cast<int>(static_cast<const char *>(newline) - text) : length;
    offset = at + std::min(pos_col(pos), line_end - at);
}

// Fills the record with the blocks that hold from..to; an empty range leaves it empty.
void record_range(cut_buffer &record, LINEPOS from, LINEPOS to) {
    if (tmpfd < 0 || nlines < 1 || from >= to) {
        return;
    }
    int last = blk_last();
    if (last < 1) {
        return;
    }
    int first_block, start, last_block, end;
    locate(from, last, first_block, start);
    locate(to, last, last_block, end);
    if (end == 0) {
        end = BLKSIZE;
        --last_block;
    }
    int count = last_block - first_block + 1;
    if (count < 1 || (count == 1 && start >= end)) {
        return;
    }
    record.count = static_cast<std::uint32_t>(count);
    if (count == 1) {
        const char *text = blkget(first_block)->c;
        std::size_t stop = std::min<std::size_t>(end, strnlen(text, BLKSIZE));
        record.text.assign(text + start, stop > static_cast<std::size_t>(start) ? stop - start : 0);
        return;
    }
    blkflush(first_block, last_block);  // the blocks named must hold the text
    for (int block = first_block; block <= last_block; ++block) {
        record.blocks.push_back(hdr.n[block]);
    }
    record.start = static_cast<std::uint16_t>(start);
    record.end = static_cast<std::uint16_t>(end);
}

// --- The clipboard.

// The clipboard copy of the record's text, every newline as carriage return and newline; null
// when the text cannot be read back.
HGLOBAL clipboard_copy_of(const cut_buffer &record) {
    std::string text;
    if (!record_text(record, text)) {
        return nullptr;
    }
    text = text_to_desktop(text);  // the clipboard holds UTF-8
    std::size_t size = text.size() + std::count(text.begin(), text.end(), '\n') + 1;
    HGLOBAL memory = GlobalAlloc(GHND, size);
    char *bytes = memory != nullptr ? static_cast<char *>(GlobalLock(memory)) : nullptr;
    if (bytes == nullptr) {
        shell_abort(record.count == 1 ? "GlobalAlloc single failed in cut"
                                      : "GlobalAlloc multi failed in cut");
    }
    const char *from = text.data();
    const char *stop = text.data() + text.size();
    while (from < stop) {
        const char *newline = static_cast<const char *>(std::memchr(from, '\n', stop - from));
        const char *piece_end = newline != nullptr ? newline : stop;
        std::memcpy(bytes, from, piece_end - from);
        bytes += piece_end - from;
        if (newline != nullptr) {
            *bytes++ = '\r';
            *bytes++ = '\n';
        }
        from = newline != nullptr ? newline + 1 : stop;
    }
    GlobalUnlock(memory);  // the block was zeroed, so the text is already NUL-terminated
    return memory;
}

// Hands the copy to the clipboard; a clipboard that cannot be opened is left as it was.
void hand_to_clipboard(HGLOBAL memory) {
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_TEXT, memory) == nullptr) {
        GlobalFree(memory);
    }
    CloseClipboard();
}

void render_pending_cut() {
    if (HGLOBAL memory = std::exchange(clipboard_pending, nullptr)) {
        hand_to_clipboard(memory);
    }
}

// The copy reaches the clipboard when the clipboard is next needed (or the editor waits for a
// key): a command that cuts many times, such as a global delete, hands over only its last cut.
void copy_to_clipboard(const cut_buffer &record) {
    if (clipboard_held_open()) {
        return;  // another holder has it: left as it was, as a failed open leaves it
    }
    if (clipboard_pending != nullptr) {
        GlobalFree(std::exchange(clipboard_pending, nullptr));
    }
    clipboard_pending = clipboard_copy_of(record);
    if (clipboard_pending != nullptr) {
        SetClipboardDelayed(render_pending_cut);
        // The desktop's form has one byte less for each line end.
        const char *text = static_cast<const char *>(GlobalLock(clipboard_pending));
        std::size_t length = std::strlen(text);
        std::size_t bytes =
            length - static_cast<std::size_t>(std::count(text, text + length, '\r'));
        GlobalUnlock(clipboard_pending);
        if (bytes > clipboard_outside_limit()) {
            msg("Too big for the terminal's clipboard (%ld bytes, at most %ld): not sent",
                static_cast<long>(bytes), static_cast<long>(clipboard_outside_limit()));
        }
    }
}

// The clipboard's text; false (with the message) when it cannot be had.
bool clipboard_fetch(std::string &text) {
    if (!OpenClipboard(nullptr)) {
        msg("Clipboard could not be opened");
        return false;
    }
    HGLOBAL data = IsClipboardFormatAvailable(CF_TEXT) ? GetClipboardData(CF_TEXT) : nullptr;
    const char *bytes = data != nullptr ? static_cast<const char *>(GlobalLock(data)) : nullptr;
    if (bytes != nullptr) {
        text = bytes;
        GlobalUnlock(data);
    }
    CloseClipboard();
    if (bytes == nullptr) {
        msg("Clipboard is empty");
        return false;
    }
    if (!desktop_to_text(text, text)) {
        beep();
        msg(TEXT_CANNOT_HOLD);
        return false;
    }
    return true;
}

// --- Pasting.

// Where text goes for a paste at pos (see paste); pos is clamped into the text.
LINEPOS insertion_point(LINEPOS pos, bool line_mode, bool after) {
    std::int32_t line = std::clamp<std::int32_t>(pos_line(pos), 1, std::max(nlines, 1));
    if (line_mode) {
        return make_pos(after ? line + 1 : line, 0);
    }
    pfetch(line);
    int col = std::min(pos_col(pos), plen);
    return make_pos(line, after ? chars_forward(ptext, col, 1) : col);
}

// Whether character-wise text fits into the line at point: the lines it makes of the text
// before and after point keep within a line's room (else a block would have to split a line).
bool fits_in_line(const std::string &text, LINEPOS point) {
    pfetch(pos_line(point));
    std::size_t before = static_cast<std::size_t>(pos_col(point));
    std::size_t after = static_cast<std::size_t>(plen) - before;
    std::size_t first_newline = text.find('\n');
    if (first_newline == std::string::npos) {
        return before + text.size() + after <= static_cast<std::size_t>(TEXT_LINE_MAX);
    }
    std::size_t last_piece = text.size() - text.rfind('\n') - 1;
    return before + first_newline <= static_cast<std::size_t>(TEXT_LINE_MAX) &&
           last_piece + after <= static_cast<std::size_t>(TEXT_LINE_MAX);
}

// The character that ends just before pos (for a place at a line's start, the line before's end).
LINEPOS last_character_before(LINEPOS pos) {
    if (pos_col(pos) == 0 || !text_is_utf8()) {
        return pos - 1;
    }
    pfetch(pos_line(pos));
    return make_pos(pos_line(pos), chars_back(ptext, std::min(pos_col(pos), plen), 1));
}

// Inserts text for a paste; `undoable` makes it a change of its own (else it is part of the
// caller's, or of none).
namespace {

constexpr std::size_t PASTE_PIECE = 32 * 1024;  // bytes of a large paste put in between looks

// Puts text in at the paste mark, a large text in pieces of whole lines with a look for a typed
// Ctrl-C between them: an interrupted paste keeps what went in ("Interrupted").
void add_at_paste_mark(const std::string &text) {
    if (text.size() <= PASTE_PIECE) {
        add(mark[WORK_MARK_PASTE], text.c_str());
        return;
    }
    LongCommand pasting;
    std::size_t start = 0;
    while (start < text.size() && !blk_refusing()) {
        std::size_t end = text.find('\n', start + PASTE_PIECE - 1);
        end = end == std::string::npos ? text.size() : end + 1;
        add(mark[WORK_MARK_PASTE], text.substr(start, end - start).c_str());
        start = end;
        if (start < text.size() && interrupted()) {
            return;
        }
    }
}

}  // namespace

LINEPOS insert_text(const std::string &text, bool line_mode, LINEPOS pos, bool after, bool want_end,
                    bool undoable) {
    if (nlines < 1) {
        return 0;
    }
    LINEPOS point = insertion_point(pos, line_mode, after);
    if (!line_mode && !fits_in_line(text, point)) {
        msg("Line too long");
        return 0;
    }
    mark[WORK_MARK_PASTE] = point;
    if (undoable) {
        beforedo(false);
    }
    add_at_paste_mark(text);
    if (undoable) {
        afterdo();
        if (blk_refused()) {
            return 0;  // the temp file could not take the text: the store undid it
        }
    }
    rptlines = pos_line(mark[WORK_MARK_PASTE]) - pos_line(point);
    rptlabel = "pasted";
    return want_end ? last_character_before(mark[WORK_MARK_PASTE]) : point;
}

LINEPOS paste_record(const cut_buffer &record, LINEPOS pos, bool after, bool want_end,
                     bool undoable) {
    std::string text;
    if (!record_text(record, text)) {
        return 0;
    }
    return insert_text(text, record.line_mode, pos, after, want_end, undoable);
}

// The clipboard's text with plain newlines, and whether it is whole lines; false (with the
// message) when there is none.
bool clipboard_text(std::string &text, bool &line_mode) {
    if (!clipboard_fetch(text)) {
        return false;
    }
    line_mode = !text.empty() && text.back() == '\n';
    std::erase(text, '\r');
    if (text.empty()) {
        msg("Clipboard is empty");
        return false;
    }
    return true;
}

LINEPOS paste_clipboard(LINEPOS pos, bool after, bool want_end) {
    std::string text;
    bool line_mode = false;
    if (!clipboard_text(text, line_mode)) {
        return 0;
    }
    return insert_text(text, line_mode, pos, after, want_end, true);
}

// The record a name pastes from, or null.
cut_buffer *source_record(int name) {
    if (is_lower(name)) {
        return &named_buffers[name - 'a'];
    }
    if (is_upper(name)) {
        return &named_buffers[name - 'A'];
    }
    if (name >= '2' && name <= '9') {
        return &numbered_buffers[name - '1'];
    }
    if (name == '.') {
        return &named_buffers[CUT_DOT];
    }
    return nullptr;
}

// --- Cutting.

// The record a name cuts into, or null; an unnamed cut first shifts the numbered buffers.
cut_buffer *target_record(int name) {
    if (name == 0) {
        free_record(numbered_buffers[CUT_NUMBERED - 1]);
        for (int index = CUT_NUMBERED - 1; index > 0; --index) {
            numbered_buffers[index] = std::move(numbered_buffers[index - 1]);
        }
        numbered_buffers[0] = cut_buffer{};
        return &numbered_buffers[0];
    }
    if (is_lower(name) || is_upper(name)) {
        return &named_buffers[(is_upper(name) ? name - 'A' : name - 'a')];
    }
    if (name == '.') {
        return &named_buffers[CUT_DOT];
    }
    return nullptr;
}

// Widens a range to whole lines, for appending to a line-mode buffer.
void widen_to_lines(LINEPOS &from, LINEPOS &to) {
    from = make_pos(pos_line(from), 0);
    if (pos_col(to) != 0 || to == from) {
        to = make_pos(pos_line(to) + 1, 0);
    }
}

// An append: the buffer's old text is pasted before the range, which then runs over both; the
// pasted copy is deleted again by finish_append. Returns the end of the copy, 0 on failure.
// Neither step opens a change of its own: the text ends as it was, and undo keeps the last real
// change (the blocks written meanwhile come from the free map, which nothing else can free).
LINEPOS start_append(const cut_buffer &record, LINEPOS from, LINEPOS &to) {
    mark[WORK_MARK_APPEND] = to;
    LINEPOS copy_end = paste_record(record, from, false, true, false);
    if (copy_end == 0) {
        return 0;
    }
    to = mark[WORK_MARK_APPEND];
    return mark[WORK_MARK_PASTE];
}

void finish_append(LINEPOS from, LINEPOS copy_end) {
    std::int32_t lines = rptlines;
    del(from, copy_end);
    rptlines = lines;
    rptlabel = "yanked";
}

}  // namespace

void cutname(int name) {
    cut_selected = name;
}

void cut(LINEPOS from, LINEPOS to) {
    int name = choose_name(false);
    if (from > to) {
        std::swap(from, to);
    }
    cut_buffer *record = target_record(name);
    if (record == nullptr) {
        msg("Invalid cut buffer name: \"%c", name);
        cut_selected = cut_previous = 0;
        return;
    }
    bool line_mode = pos_col(from) == 0 && pos_col(to) == 0;
    from = clamp_to_line(from);
    to = clamp_to_line(to);
    bool append = is_upper(name) && record->count > 0;
    LINEPOS copy_end = 0;
    std::uint16_t was_significant = significant;  // an append alone leaves the file unchanged
    if (append) {
        if (record->line_mode && !line_mode) {
            widen_to_lines(from, to);
            line_mode = true;
        }
        copy_end = start_append(*record, from, to);
        if (copy_end == 0) {
            return;
        }
    }
    free_record(*record);
    record->tmpnum = tmpnum;
    record->line_mode = line_mode;
    if (line_mode) {
        rptlines = pos_line(to) - pos_line(from);
        rptlabel = "yanked";
    }
    record_range(*record, from, to);
    if (append) {
        finish_append(from, copy_end);
        significant = was_significant;
    }
    // The text of an input goes to . only: the clipboard keeps the last cut a user made.
    if (record->count > 0 && name != '.') {
        copy_to_clipboard(*record);
    }
}

LINEPOS paste_clipboard_here(LINEPOS pos) {
    std::string text;
    bool line_mode = false;
    if (!clipboard_text(text, line_mode)) {
        return 0;
    }
    return insert_text(text, false, pos, false, true, true);
}

LINEPOS paste(LINEPOS pos, bool after, bool want_end) {
    int name = choose_name(true);
    if (name == 0 || name == '1') {
        return paste_clipboard(pos, after, want_end);
    }
    const cut_buffer *record = source_record(name);
    if (record == nullptr) {
        msg("Invalid cut buffer name: \"%c", name);
        return 0;
    }
    if (record->count == 0) {
        msg("Cut buffer \"%c is empty", name);
        return 0;
    }
    return paste_record(*record, pos, after, want_end, true);
}

int cb2str(int name, char *destination, int size) {
    const cut_buffer *record = nullptr;
    if (name == 0) {
        record = &numbered_buffers[0];
    } else if (is_lower(name)) {
        record = &named_buffers[name - 'a'];
    } else {
        return -1;
    }
    if (record->count == 0) {
        return 0;
    }
    if (record->count > 1 || size < 1 || destination == nullptr) {
        return size;
    }
    std::string text;
    if (!record_text(*record, text)) {
        return 0;
    }
    if (text.size() >= static_cast<std::size_t>(size)) {
        return size;
    }
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

namespace {

// Stores the finished recording as the contents of its letter's buffer.
void store_recording() {
    cut_buffer &record = named_buffers[learn_owner - 'a'];
    free_record(record);
    int length = std::max(learn_length - 2, 0);  // drops the ]x that ended the recording
    learn_owner = 0;
    learn_length = 0;
    if (length == 0 || tmpfd < 0) {
        return;  // nothing recorded, or no temp file to keep it in
    }
    off_t at = allocate();
    if (!blkwrite(learn_buffer, 1, at)) {
        msg("Trouble writing to tmp file");
        if (blk_cannot_grow(errno)) {
            return;  // a full disk loses the recording, not the text
        }
        deathtrap(0);
    }
    record.blocks.push_back(static_cast<std::uint32_t>(at / BLKSIZE));
    record.count = 1;
    record.start = 0;
    record.end = static_cast<std::uint16_t>(length);
    record.tmpnum = tmpnum;
    record.line_mode = 0;
}

}  // namespace

void learnkey(int key) {
    if (learn_owner != 0 && learn_owner != learn) {
        store_recording();
    }
    if (!is_lower(learn) || key == 0) {
        return;
    }
    if (learn_owner != learn) {
        learn_owner = learn;
        learn_length = 0;
    }
    learn_buffer[learn_length++] = static_cast<char>(key);
    if (learn_length >= LEARN_FULL) {
        msg("Learn buffer full");
        learn = 0;
        learn_length += 2;
    }
}

int cutneeds(std::vector<std::uint32_t> &blocks) {
    std::size_t before = blocks.size();
    for_each_record([&](cut_buffer &record) {
        if (record.count != 0 && record.tmpnum == tmpnum) {
            blocks.insert(blocks.end(), record.blocks.begin(), record.blocks.end());
        }
    });
    return static_cast<int>(blocks.size() - before);
}

void cutswitch() {
    storename(nullptr);
    if (tmpfd >= 0) {
        close(tmpfd);
        tmpfd = -1;
    }
    for (cut_buffer &record : numbered_buffers) {
        free_record(record);
    }
    if (tmpname[0] != '\0' && !names_file(tmpnum)) {
        std::remove(tmpname);
        tmpname[0] = '\0';
    }
}

void cutend() {
    clipboard_render_delayed();  // the desktop keeps the last cut after the editor ends
    cutswitch();
    for (cut_buffer &record : named_buffers) {
        free_record(record);
    }
}

void cut_reset() {
    for_each_record([](cut_buffer &record) { record = cut_buffer{}; });
    clipboard_pending = nullptr;  // released with the rest of global memory
    SetClipboardDelayed(nullptr);
    cut_selected = 0;
    cut_previous = 0;
    learn = 0;
    learn_length = 0;
    learn_owner = 0;
}

}  // namespace quill
