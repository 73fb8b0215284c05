#include "platform/term_writer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>

namespace quill {

namespace {

constexpr int GAP_WRITTEN = 3;        // equal cells between changes written rather than moved over
constexpr int SHIFT_MAX = 8;          // characters inserted or deleted at once in a row
constexpr int SCROLL_COST_SPARE = 8;  // what a scroll must save beyond its own bytes
constexpr int ERASE_ROW_SPARE = 6;    // what erasing a row's end must save beyond its own bytes
constexpr int ERASE_ROW_LOSS = 3;     // bytes to write again a cell that erasing spoils
constexpr int CLEAR_RUN_COST = 6;     // a move to a stretch of blanks, and its cells up to this
constexpr int PASSES_MAX = 256;       // passes over the screen, one for each set of colours

bool blank(const TermCell &cell) {
    return cell.character.code == U' ' && cell.character.marks[0] == 0 && !cell.reverse;
}

bool wide_left(const TermCell &cell) {
    return cell.character.code != 0 && wide_character(cell.character.code);
}

// The terminal's form with its parameters filled in.
std::string format(const std::string &form, int first, int second);

}  // namespace

TermWriter::TermWriter(TermWriterCapabilities capabilities) : caps_(std::move(capabilities)) {}

void TermWriter::reset(int width, int height) {
    width_ = width;
    height_ = height;
    shown_.assign(static_cast<std::size_t>(width * height), Shown{});
    cursor_x_ = cursor_y_ = -1;
    wrap_pending_ = false;
    cursor_visible_ = true;
    rendition_ = TermCell{};
    clear_first_ = true;
}

// The bytes the blanks of other backgrounds would cost on a screen erased in background: a
// stretch of them amid characters is written with them anyway, others cost a move and cells.
int TermWriter::clear_cost(int background, int first, int last) const {
    int cost = 0;
    for (int y = first; y <= last; y++) {
        int run = 0;
        for (int x = 0; x <= width_; x++) {
            const TermCell *want = x < width_ ? &wanted_at(x, y) : nullptr;
            if (want != nullptr && blank(*want) && want->background != background) {
                run++;
                continue;
            }
            bool written_through = run <= GAP_WRITTEN && x - run > 0 && x < width_;
            if (run > 0) {
                cost += written_through ? 0 : CLEAR_RUN_COST + std::min(run, CLEAR_RUN_COST);
            }
            run = 0;
        }
    }
    return cost;
}

// The background to erase rows first..last in that leaves the fewest blanks to write; -1
// (the default) when erasing takes no colour.
int TermWriter::cheapest_erase(int first, int last) const {
    std::vector<int> backgrounds;
    for (int y = first; y <= last; y++) {
        for (int x = 0; x < width_; x++) {
            const TermCell &want = wanted_at(x, y);
            if (blank(want) && std::find(backgrounds.begin(), backgrounds.end(), want.background) ==
                                   backgrounds.end()) {
                backgrounds.push_back(want.background);
            }
        }
    }
    int background = -1;
    int best = INT_MAX;
    for (int candidate : caps_.back_color_erase ? backgrounds : std::vector<int>{}) {
        int cost = clear_cost(candidate, first, last);
        if (cost < best) {
            best = cost;
            background = candidate;
        }
    }
    return background;
}

// Clears the screen in the background that leaves the fewest blanks to write.
void TermWriter::clear_in_common_background() {
    int background = cheapest_erase(0, height_ - 1);
    emit(caps_.exit_attribute_mode);
    rendition_ = TermCell{};
    if (background != -1 && caps_.back_color_erase) {
        TermCell in;
        in.background = background;
        set_rendition(in);
    }
    emit(caps_.clear_screen);
    std::fill(shown_.begin(), shown_.end(), erased_cell());
    cursor_x_ = cursor_y_ = 0;
    wrap_pending_ = false;
}

bool TermWriter::same(const TermCell &want, const Shown &shown) const {
    const TermCell &is = shown.cell;
    return shown.known && want.character == is.character && want.background == is.background &&
           want.reverse == is.reverse && (want.foreground == is.foreground || blank(want));
}

void TermWriter::emit(const std::string &form, int first, int second) {
    if (!form.empty()) {
        out_ += format(form, first, second);
    }
}

int TermWriter::common_blank_background_in_row(int y, int from) const {
    std::vector<std::pair<int, int>> counts;  // background, blanks wanting it
    for (int x = from; x < width_; x++) {
        const TermCell &want = wanted_at(x, y);
        if (!blank(want)) {
            continue;
        }
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&want](const auto &c) { return c.first == want.background; });
        if (found == counts.end()) {
            counts.emplace_back(want.background, 1);
        } else {
            found->second++;
        }
    }
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto &a, const auto &b) { return a.second < b.second; });
    return most == counts.end() ? -1 : most->first;
}

TermWriter::Shown TermWriter::erased_cell() const {
    Shown cell{TermCell{}, !rendition_.reverse};
    cell.cell.background = caps_.back_color_erase ? rendition_.background : -1;
    return cell;
}

// The characters of wanted_row that shown_row shows (blanks left out: they cost little).
int TermWriter::row_matches(int wanted_row, int shown_row) const {
    int n = 0;
    for (int x = 0; x < width_; x++) {
        const TermCell &want = wanted_at(x, wanted_row);
        n += !blank(want) && same(want, shown_[static_cast<std::size_t>(shown_row * width_ + x)]);
    }
    return n;
}

bool TermWriter::row_same(int y) const {
    for (int x = 0; x < width_; x++) {
        if (!same(wanted_at(x, y), shown_[static_cast<std::size_t>(y * width_ + x)])) {
            return false;
        }
    }
    return true;
}

// The scroll of a band of rows that saves the most bytes: rows whose text moved up or down
// as a whole come back by moving, and the rows it opens are blank in the background erased
// with.
TermWriter::Scroll TermWriter::best_scroll() const {
    Scroll best;
    bool can_up = !caps_.parm_index.empty(), can_down = !caps_.parm_rindex.empty();
    if (caps_.change_scroll_region.empty() || (!can_up && !can_down)) {
        return best;
    }
    int first = 0, last = height_ - 1;
    while (first <= last && row_same(first)) {
        first++;
    }
    while (last >= first && row_same(last)) {
        last--;
    }
    int span = last - first + 1;
    if (span < 2) {
        return best;
    }
    // matches[a][b]: characters of wanted row first+a the shown row first+b already shows.
    std::vector<int> matches(static_cast<std::size_t>(span * span));
    for (int a = 0; a < span; a++) {
        for (int b = 0; b < span; b++) {
            matches[static_cast<std::size_t>(a * span + b)] = row_matches(first + a, first + b);
        }
    }
    auto match = [&](int a, int b) { return matches[static_cast<std::size_t>(a * span + b)]; };
    // A row the scroll opens loses the characters it shows now.
    std::vector<int> prefix_lost(static_cast<std::size_t>(span + 1));
    for (int a = 0; a < span; a++) {
        prefix_lost[static_cast<std::size_t>(a + 1)] =
            prefix_lost[static_cast<std::size_t>(a)] + match(a, a);
    }
    auto lost_sum = [&](int from, int to) {  // rows from..to inclusive
        return from > to ? 0
                         : prefix_lost[static_cast<std::size_t>(to + 1)] -
                               prefix_lost[static_cast<std::size_t>(from)];
    };
    std::vector<int> prefix_moved(static_cast<std::size_t>(span + 1));
    for (int k = 1; k < span; k++) {
        for (int direction = 1; direction >= -1; direction -= 2) {
            if ((direction > 0 && !can_up) || (direction < 0 && !can_down)) {
                continue;
            }
            // moved gain of wanted row a when the text moves by k in this direction
            for (int a = 0; a < span; a++) {
                int from = a + direction * k;
                int gain = from >= 0 && from < span ? match(a, from) - match(a, a) : 0;
                prefix_moved[static_cast<std::size_t>(a + 1)] =
                    prefix_moved[static_cast<std::size_t>(a)] + gain;
            }
            auto moved_sum = [&](int from, int to) {
                return from > to ? 0
                                 : prefix_moved[static_cast<std::size_t>(to + 1)] -
                                       prefix_moved[static_cast<std::size_t>(from)];
            };
            for (int top = 0; top + k < span; top++) {
                for (int bottom = top + k; bottom < span; bottom++) {
                    int gain = direction > 0
                                   ? moved_sum(top, bottom - k) - lost_sum(bottom - k + 1, bottom)
                                   : moved_sum(top + k, bottom) - lost_sum(top, top + k - 1);
                    if (gain > best.gain) {
                        best = Scroll{first + top, first + bottom, direction * k, gain};
                    }
                }
            }
        }
    }
    int cost = static_cast<int>(format(caps_.change_scroll_region, 0, height_ - 1).size()) * 2 + 5 +
               SCROLL_COST_SPARE;
    if (best.gain <= cost) {
        best = Scroll{};
    }
    if (best.bottom >= best.top) {
        // The rows it opens are erased in the background that suits them best.
        int k = std::abs(best.rows);
        best.background = best.rows > 0 ? cheapest_erase(best.bottom - k + 1, best.bottom)
                                        : cheapest_erase(best.top, best.top + k - 1);
    }
    return best;
}

void TermWriter::apply_scroll(const Scroll &scroll) {
    // The rows it opens are erased in the background of the first blank wanted there.
    int opened_from = scroll.rows > 0 ? scroll.bottom - scroll.rows + 1 : scroll.top;
    int opened_to = scroll.rows > 0 ? scroll.bottom : scroll.top - scroll.rows - 1;
    if (caps_.back_color_erase) {
        TermCell in = rendition_;
        in.character = CellCharacter{};
        in.background = scroll.background;
        set_rendition(in);
    }
    emit(caps_.change_scroll_region, scroll.top, scroll.bottom);
    emit(scroll.rows > 0 ? caps_.parm_index : caps_.parm_rindex, std::abs(scroll.rows), 0);
    emit(caps_.change_scroll_region, 0, height_ - 1);
    cursor_x_ = cursor_y_ = -1;
    wrap_pending_ = false;
    int k = std::abs(scroll.rows);
    auto copy_row = [this](int to, int from) {
        std::copy_n(shown_.begin() + from * width_, width_, shown_.begin() + to * width_);
    };
    if (scroll.rows > 0) {
        for (int y = scroll.top; y + k <= scroll.bottom; y++) {
            copy_row(y, y + k);
        }
    } else {
        for (int y = scroll.bottom; y - k >= scroll.top; y--) {
            copy_row(y, y - k);
        }
    }
    Shown opened = erased_cell();
    for (int y = opened_from; y <= opened_to; y++) {
        std::fill_n(shown_.begin() + y * width_, width_, opened);
    }
}

// Characters typed into or deleted from the middle of a row: the rest of it moves with the
// terminal's insert or delete of characters.
void TermWriter::shift_in_row(int y) {
    int first = 0;
    while (first < width_ && same(wanted_at(first, y), at(first, y))) {
        first++;
    }
    if (first >= width_ - 1) {
        return;
    }
    int base = 0;
    for (int x = first; x < width_; x++) {
        base += same(wanted_at(x, y), at(x, y));
    }
    int best_gain = 0, best_n = 0;
    for (int n = -SHIFT_MAX; n <= SHIFT_MAX; n++) {
        if (n == 0 || (n > 0 && caps_.parm_ich.empty()) || (n < 0 && caps_.parm_dch.empty()) ||
            first + std::abs(n) >= width_) {
            continue;
        }
        int matched = 0;
        for (int x = first; x < width_; x++) {
            int from = x - n;
            if (from >= first && from < width_) {
                matched += same(wanted_at(x, y), at(from, y));
            }
        }
        int cost = static_cast<int>(
            format(n > 0 ? caps_.parm_ich : caps_.parm_dch, std::abs(n), 0).size());
        int gain = matched - base - cost - 1;
        if (gain > best_gain) {
            best_gain = gain;
            best_n = n;
        }
    }
    if (best_n == 0) {
        return;
    }
    move_to(first, y);
    Shown opened = erased_cell();
    auto row = shown_.begin() + y * width_;
    if (best_n > 0) {
        emit(caps_.parm_ich, best_n, 0);
        std::copy_backward(row + first, row + width_ - best_n, row + width_);
        std::fill_n(row + first, best_n, opened);
    } else {
        emit(caps_.parm_dch, -best_n, 0);
        std::copy(row + first - best_n, row + width_, row + first);
        std::fill_n(row + width_ + best_n, -best_n, opened);
    }
    // A wide character cut in two by the move shows who knows what.
    for (int x = 0; x < width_; x++) {
        Shown &cell = row[x];
        bool left_half = cell.known && wide_left(cell.cell);
        bool right_half = cell.known && cell.cell.character.code == 0;
        if (left_half && (x + 1 >= width_ || row[x + 1].cell.character.code != 0)) {
            cell.known = false;
        }
        if (right_half && (x == 0 || !wide_left(row[x - 1].cell))) {
            cell.known = false;
        }
    }
}

// A row whose blanks are mostly to change is erased to its end first, in their background.
void TermWriter::erase_row_first(int y) {
    if (caps_.clr_eol.empty()) {
        return;
    }
    int first = 0;
    while (first < width_ && same(wanted_at(first, y), at(first, y))) {
        first++;
    }
    if (first >= width_) {
        return;
    }
    int background = caps_.back_color_erase ? common_blank_background_in_row(y, first) : -1;
    const TermCell &last = wanted_at(width_ - 1, y);
    if (!blank(last) || last.background != background) {
        return;  // what ends the row would be spoilt
    }
    int gain = -static_cast<int>(caps_.clr_eol.size()) - ERASE_ROW_SPARE;
    for (int x = first; x < width_; x++) {
        const TermCell &want = wanted_at(x, y);
        bool erased_right = blank(want) && want.background == background;
        if (erased_right && !same(want, at(x, y))) {
            gain++;
        } else if (!erased_right && same(want, at(x, y))) {
            gain -= ERASE_ROW_LOSS;  // right now, to be written again
        }
    }
    if (gain > 0) {
        TermCell in = rendition_;
        in.character = CellCharacter{};
        in.background = background;
        set_rendition(in);
        move_to(first, y);
        emit(caps_.clr_eol);
        std::fill_n(shown_.begin() + y * width_ + first, width_ - first, erased_cell());
    }
}

// Whether the cell is written in the present pass: it shows something else, and it is of the
// pass's colours.
bool TermWriter::due(int x, int y) const {
    const TermCell &want = wanted_at(x, y);
    return !same(want, shown_[static_cast<std::size_t>(y * width_ + x)]) && fits_pass(want);
}

bool TermWriter::fits_pass(const TermCell &want) const {
    return want.background == pass_.background && want.reverse == pass_.reverse &&
           (blank(want) || want.foreground == pass_.foreground);
}

// Where a change that starts at x ends: a few equal cells between two changes are written
// through when they are of the same colours.
int TermWriter::run_end(int y, int x) const {
    auto shown_same = [&](int column) {
        return same(wanted_at(column, y), shown_[static_cast<std::size_t>(y * width_ + column)]);
    };
    auto plain = [&](int column) {
        const TermCell &want = wanted_at(column, y);
        return want.character.code < 0x80 && want.character.code != 0 && fits_pass(want);
    };
    int end = x;
    while (end < width_) {
        if (due(end, y)) {
            end++;
            continue;
        }
        int equal = 0;
        while (end + equal < width_ && equal < GAP_WRITTEN && shown_same(end + equal) &&
               plain(end + equal)) {
            equal++;
        }
        if (end + equal >= width_ || !due(end + equal, y)) {
            break;  // the change has ended, or the cells between are of other colours
        }
        end += equal;
    }
    if (end < width_ && wanted_at(end, y).character.code == 0) {
        end++;  // the right half goes with its character
    }
    return end;
}

// The blanks from x (before end, or to the row's end) that erasing would show as wanted.
int TermWriter::blank_run(int y, int x, int end) const {
    const TermCell &first = wanted_at(x, y);
    if (!blank(first) || (!caps_.back_color_erase && first.background != -1)) {
        return 0;
    }
    auto alike = [&](int column) {
        const TermCell &want = wanted_at(column, y);
        return blank(want) && want.background == first.background;
    };
    int n = 0;
    while (x + n < end && alike(x + n)) {
        n++;
    }
    if (x + n == end) {
        // Blanks already shown past the change are erased too.
        while (x + n < width_ && alike(x + n)) {
            n++;
        }
    }
    return n;
}

void TermWriter::write_row(int y) {
    for (int x = 0; x < width_;) {
        if (!due(x, y)) {
            x++;
            continue;
        }
        int start = x;
        if (start > 0 && (wanted_at(start, y).character.code == 0 ||
                          (at(start, y).known && at(start, y).cell.character.code == 0))) {
            start--;  // a right half is written with its character
        }
        int end = run_end(y, x);
        if (blank_run(y, start, end) > 0) {
            // Blanks already shown before the change may be erased again if the cursor gets
            // to them in fewer bytes.
            int earlier = start;
            const TermCell &first = wanted_at(start, y);
            while (earlier > 0 && same(wanted_at(earlier - 1, y), at(earlier - 1, y)) &&
                   blank(wanted_at(earlier - 1, y)) &&
                   wanted_at(earlier - 1, y).background == first.background) {
                earlier--;
            }
            if (move_string(earlier, y).size() < move_string(start, y).size()) {
                start = earlier;
            }
        }
        for (x = start; x < end;) {
            int blanks = blank_run(y, x, end);
            if (blanks > 0 && erasing_pays(x, y, blanks)) {
                erase(x, y, blanks);
                x += blanks;
                continue;
            }
            write_cell(x, y);
            x += wide_left(wanted_at(x, y)) && x + 1 < width_ ? 2 : 1;
        }
        x = std::max(x, end);
    }
}

// Whether count blanks from x are erased for fewer bytes than they are written: erasing leaves
// the cursor where it was, so a change further on in the row costs a move.
bool TermWriter::erasing_pays(int x, int y, int count) const {
    if (x + count == width_ && !caps_.clr_eol.empty()) {
        return count > static_cast<int>(caps_.clr_eol.size());
    }
    if (caps_.erase_chars.empty()) {
        return false;
    }
    int cost = static_cast<int>(format(caps_.erase_chars, count, 0).size());
    for (int after = x + count; after < width_; after++) {
        if (due(after, y)) {
            cost += static_cast<int>(format(caps_.parm_right_cursor, count, 0).size());
            break;
        }
    }
    return count > cost;
}

// A cell the terminal cannot be given: the end of its last row, where writing scrolls.
bool TermWriter::unwritable(int x, int y) const {
    bool wide = wide_left(wanted_at(x, y)) && x + 1 < width_;
    return y == height_ - 1 && x + (wide ? 2 : 1) >= width_ && caps_.auto_right_margin &&
           !caps_.eat_newline_glitch;
}

// The colours of the next pass: the present background while cells want it, else that of the
// first cell still to write; the present foreground while characters there want it, else that
// of the first of them. False when every cell shows what it should.
bool TermWriter::choose_pass() {
    const TermCell *first = nullptr;
    bool present_background = false;
    auto to_write = [this](std::size_t i) {
        int x = static_cast<int>(i) % width_, y = static_cast<int>(i) / width_;
        return !same((*wanted_)[i], shown_[i]) && !unwritable(x, y);
    };
    for (std::size_t i = 0; i < wanted_->size() && !present_background; i++) {
        const TermCell &want = (*wanted_)[i];
        if (!to_write(i)) {
            continue;
        }
        present_background =
            want.background == rendition_.background && want.reverse == rendition_.reverse;
        if (first == nullptr) {
            first = &want;
        }
    }
    if (first == nullptr) {
        return false;
    }
    pass_ = present_background ? rendition_ : *first;
    const TermCell *character = nullptr;
    for (std::size_t i = 0; i < wanted_->size(); i++) {
        const TermCell &want = (*wanted_)[i];
        if (blank(want) || want.background != pass_.background || want.reverse != pass_.reverse ||
            !to_write(i)) {
            continue;
        }
        if (want.foreground == rendition_.foreground) {
            character = &want;
            break;
        }
        if (character == nullptr) {
            character = &want;
        }
    }
    pass_.foreground = character != nullptr ? character->foreground : rendition_.foreground;
    return true;
}

// Right halves without their character and wide characters without room show as blanks.
void TermWriter::take_wanted(const std::vector<TermCell> &wanted) {
    wanted_copy_ = wanted;
    for (int y = 0; y < height_; y++) {
        for (int x = 0; x < width_; x++) {
            TermCell &cell = wanted_copy_[static_cast<std::size_t>(y * width_ + x)];
            bool left_wide =
                x > 0 && wide_left(wanted_copy_[static_cast<std::size_t>(y * width_ + x - 1)]);
            bool right_half =
                x + 1 < width_ &&
                wanted_copy_[static_cast<std::size_t>(y * width_ + x + 1)].character.code == 0;
            if ((cell.character.code == 0 && !left_wide) || (wide_left(cell) && !right_half)) {
                cell.character = CellCharacter{};
            }
        }
    }
    wanted_ = &wanted_copy_;
}

void TermWriter::erase(int x, int y, int count) {
    set_rendition(wanted_at(x, y));
    move_to(x, y);
    if (x + count == width_ && !caps_.clr_eol.empty()) {
        emit(caps_.clr_eol);
    } else {
        emit(caps_.erase_chars, count, 0);
    }
    std::fill_n(shown_.begin() + y * width_ + x, count, erased_cell());
}

void TermWriter::write_cell(int x, int y) {
    const TermCell &want = wanted_at(x, y);
    bool wide = wide_left(want) && x + 1 < width_;
    if (unwritable(x, y)) {
        return;
    }
    move_to(x, y);
    set_rendition(want);
    if (want.character.code == 0) {
        out_ += ' ';  // a right half alone shows as a blank
    } else if (caps_.utf8) {
        append_cell(out_, want.character);
    } else {
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(want.character.code), &state);
        out_.append(n == static_cast<std::size_t>(-1) ? "?" : std::string(bytes, n));
    }
    Shown &cell = at(x, y);
    bool was_wide = cell.known && wide_left(cell.cell);
    cell = Shown{want, true};
    cell.cell.foreground = rendition_.foreground;
    if (want.character.code == 0) {
        cell.cell.character = CellCharacter{};
    }
    if (wide) {
        at(x + 1, y) = Shown{wanted_at(x + 1, y), true};
        at(x + 1, y).cell.foreground = rendition_.foreground;
    } else if (was_wide && x + 1 < width_) {
        at(x + 1, y).known = false;  // the old right half is gone
    }
    cursor_x_ = x + (wide ? 2 : 1);
    if (cursor_x_ >= width_) {
        at_margin(y);
    }
}

// After a character in the last column: a terminal that waits to wrap keeps its cursor there
// until the next character; one that does not has wrapped; one without margins stays.
void TermWriter::at_margin(int y) {
    cursor_x_ = width_ - 1;
    if (caps_.auto_right_margin && caps_.eat_newline_glitch) {
        wrap_pending_ = true;
    } else if (caps_.auto_right_margin) {
        cursor_x_ = 0;
        cursor_y_ = y + 1 < height_ ? y + 1 : -1;
    }
}

void TermWriter::move_to(int x, int y) {
    out_ += move_string(x, y);
    cursor_x_ = x;
    cursor_y_ = y;
    wrap_pending_ = false;
}

// The fewest bytes that take the cursor to (x, y).
std::string TermWriter::move_string(int x, int y) const {
    if (x == cursor_x_ && y == cursor_y_ && !wrap_pending_) {
        return "";
    }
    std::string best = format(caps_.cursor_address, y, x);
    auto consider = [&best](std::string candidate) {
        if (!candidate.empty() && candidate.size() < best.size()) {
            best = std::move(candidate);
        }
    };
    bool known = cursor_x_ >= 0 && cursor_y_ >= 0;
    if (known && x == cursor_x_) {
        // Straight up or down; from the last column while the terminal waits to wrap, only by
        // rows (some terminals keep waiting after a move to a row by its number).
        if (!wrap_pending_) {
            consider(format(caps_.row_address, y, 0));
        }
        if (y != cursor_y_) {
            consider(format(y > cursor_y_ ? caps_.parm_down_cursor : caps_.parm_up_cursor,
                            std::abs(y - cursor_y_), 0));
        }
    }
    if (known && x == 0 && y == cursor_y_ + 1 && !caps_.carriage_return.empty()) {
        // A line feed above the last row only moves down: the scroll region is the whole
        // screen here.
        consider(caps_.carriage_return + "\n");
    }
    if (known && y == cursor_y_) {
        consider(format(caps_.column_address, x, 0));
        if (x == 0) {
            consider(caps_.carriage_return);
        }
    }
    known = known && !wrap_pending_;  // where moves across the row start from is unsure
    if (known && y == cursor_y_) {
        if (x == cursor_x_ - 1) {
            consider(caps_.cursor_left);
        }
        if (x == cursor_x_ + 1) {
            consider(caps_.cursor_right);
        }
        consider(format(x < cursor_x_ ? caps_.parm_left_cursor : caps_.parm_right_cursor,
                        std::abs(x - cursor_x_), 0));
        if (x > cursor_x_ && x - cursor_x_ <= GAP_WRITTEN) {
            consider(written_through(cursor_x_, x, y));
        }
    }
    if (known && y == cursor_y_ + 1 && x > 0 && x <= GAP_WRITTEN &&
        !caps_.carriage_return.empty()) {
        std::string through = written_through(0, x, y);
        if (!through.empty()) {
            consider(caps_.carriage_return + "\n" + through);
        }
    }
    return best;
}

// The cells from..to (before to) of row y written again as they are, to move over them; ""
// when they are not plain characters in the present colours.
std::string TermWriter::written_through(int from, int to, int y) const {
    std::string through;
    for (int c = from; c < to; c++) {
        const Shown &cell = at(c, y);
        const TermCell &want = wanted_at(c, y);
        bool plain = cell.known && want.character.code < 0x80 && want.character.code != 0 &&
                     want.character.marks[0] == 0 && same(want, cell) &&
                     want.background == rendition_.background &&
                     want.reverse == rendition_.reverse &&
                     (blank(want) || want.foreground == rendition_.foreground);
        if (!plain) {
            return "";
        }
        through += static_cast<char>(want.character.code);
    }
    return through;
}

void TermWriter::set_rendition(const TermCell &want) {
    TermCell &now = rendition_;
    bool foreground_matters = !blank(want);
    bool want_default = want.background == -1 || (foreground_matters && want.foreground == -1);
    bool now_coloured = now.background != -1 || now.foreground != -1;
    if ((now.reverse && !want.reverse) ||
        (want_default && now_coloured && caps_.orig_pair.empty())) {
        emit(caps_.exit_attribute_mode);
        now = TermCell{};
    }
    if (want_default && (now.background != -1 || now.foreground != -1)) {
        bool reset_background = want.background == -1 && now.background != -1;
        bool reset_foreground = foreground_matters && want.foreground == -1 && now.foreground != -1;
        if (reset_background || reset_foreground) {
            emit(caps_.orig_pair);
            now.foreground = now.background = -1;
        }
    }
    if (foreground_matters && want.foreground != now.foreground && want.foreground >= 0) {
        emit(caps_.set_a_foreground, want.foreground, 0);
        now.foreground = want.foreground;
    }
    if (want.background != now.background && want.background >= 0) {
        emit(caps_.set_a_background, want.background, 0);
        now.background = want.background;
    }
    if (want.reverse && !now.reverse) {
        emit(caps_.enter_reverse_mode);
        now.reverse = true;
    }
}

std::string TermWriter::update(const std::vector<TermCell> &wanted, int cursor_x, int cursor_y,
                               bool cursor_shown) {
    out_.clear();
    if (wanted.size() != shown_.size()) {
        return out_;
    }
    take_wanted(wanted);
    if (clear_first_ && !caps_.clear_screen.empty()) {
        clear_in_common_background();
    }
    clear_first_ = false;
    Scroll scroll = best_scroll();
    if (scroll.bottom >= scroll.top) {
        apply_scroll(scroll);
    }
    for (int y = 0; y < height_; y++) {
        shift_in_row(y);
        erase_row_first(y);
    }
    for (int pass = 0; pass < PASSES_MAX && choose_pass(); pass++) {
        std::size_t before = out_.size();
        for (int y = 0; y < height_; y++) {
            write_row(y);
        }
        if (out_.size() == before) {
            break;  // nothing more can be written
        }
    }
    if (cursor_shown) {
        move_to(std::clamp(cursor_x, 0, width_ - 1), std::clamp(cursor_y, 0, height_ - 1));
    }
    if (cursor_shown != cursor_visible_) {
        emit(cursor_shown ? caps_.cursor_normal : caps_.cursor_invisible);
        cursor_visible_ = cursor_shown;
    }
    wanted_ = nullptr;
    return out_;
}

}  // namespace quill

// Last: the terminfo header defines macros with common names.
#include <term.h>

namespace quill {
namespace {

std::string format(const std::string &form, int first, int second) {
    if (form.empty()) {
        return "";
    }
    if (form.find('%') == std::string::npos) {
        return form;
    }
    const char *text = tiparm(form.c_str(), first, second);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace
}  // namespace quill
