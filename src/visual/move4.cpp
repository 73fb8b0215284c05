/*
 * Places the cursor by screen row and moves the window over the text. The text rows show lines
 * topline to topline + LINES - 2. A scrolling key is first turned into a distance, then one of two
 * helpers redraws around the new edge and pulls the cursor back into view. Both helpers read
 * o_nearscroll, which is raised for the length of the scroll and then restored.
 */
#include "visual/move4.h"

#include <algorithm>

#include "buffer/blk.h"
#include "ex/optvar.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"

namespace quill {

namespace {

constexpr std::int32_t EVERYTHING = 2000000001;  // a redraw range end that means "all after"
constexpr int CTRL_B = 0x02;
constexpr int CTRL_D = 0x04;
constexpr int CTRL_F = 0x06;
constexpr int CTRL_U = 0x15;
constexpr int CTRL_Y = 0x19;

void redraw_everything() {
    redrawrange(0, EVERYTHING, EVERYTHING);
}

bool has_capability(const char *capability) {
    return capability != nullptr && *capability != '\0';
}

// Reads the digits typed after z into *number (0 when none) and returns the key after them.
int read_window_size(int key, long *number) {
    *number = 0;
    while (key >= '0' && key <= '9') {
        if (*number < LINES) {
            *number = *number * 10 + (key - '0');
        }
        key = getkey(0);
    }
    return key;
}

// How far a scrolling key moves the screen.
long scroll_distance(long count, int key) {
    if (key == CTRL_B || key == CTRL_F) {
        redraw_page();
        return std::max(count, 1L) * (LINES - 1) - 2;
    }
    if (key == CTRL_D || key == CTRL_U) {
        // A count within the screen and the option's limits becomes the new scroll size for later
        // keys too. Another count is ignored and the stored size is used.
        if (count > 0 && count <= LINES - 1 && count >= o_scroll[1] && count <= o_scroll[2]) {
            o_scroll[0] = static_cast<unsigned char>(count);
        }
        return o_scroll[0];
    }
    return std::max(count, 1L);
}

LINEPOS scroll_back(LINEPOS pos, long distance, int key) {
    long top = topline - distance;
    if (top <= 0) {
        top = 1;
        pos = make_pos(1, 0);
    }
    bool cannot_scroll_back =
        key == CTRL_Y && !o_pcbios[0] && !has_capability(AL) && !has_capability(SR);
    if (cannot_scroll_back || topline - top > o_nearscroll[0]) {
        // Farther than the redraw scrolls, it would centre the line instead: set the top here.
        topline = static_cast<std::int32_t>(top);
        redraw_everything();
    }
    redraw(make_pos(static_cast<std::int32_t>(top), pos_col(pos)), false);
    std::int32_t bottom = topline + LINES - 2;
    // Lines that left at the bottom take the cursor with them unless it moves to the last visible
    // line.
    if (pos_line(pos) > bottom) {
        pos = make_pos(bottom, 0);
    }
    return pos;
}

LINEPOS scroll_forward(LINEPOS pos, long distance) {
    long bottom = topline + LINES - 2 + distance;
    if (bottom > nlines) {
        bottom = nlines;
        pos = make_pos(nlines, 0);
    }
    if (bottom - (topline + LINES - 2) > o_nearscroll[0]) {
        topline = static_cast<std::int32_t>(std::max(bottom - (LINES - 2), 1L));
        redraw_everything();
    }
    redraw(make_pos(static_cast<std::int32_t>(bottom), pos_col(pos)), false);
    if (pos_line(pos) < topline) {
        pos = make_pos(topline, 0);
    }
    return pos;
}

}  // namespace

LINEPOS m_row(LINEPOS, long count, int key) {
    // This also keeps the clamp below valid, as its upper bound would otherwise be under 1.
    if (nlines < 1) {
        return 0;
    }
    if (count == 0) {
        count = 1;
    }
    long line;
    if (key == 'L') {
        line = topline + LINES - count - 1;
    } else if (key == 'M') {
        line = topline + (LINES - 1) / 2;
    } else {
        line = topline + count - 1;
    }
    line = std::clamp(line, 1L, static_cast<long>(nlines));  // a short file ends on the screen
    return make_pos(static_cast<std::int32_t>(line), 0);
}

LINEPOS m_z(LINEPOS pos, long count, int key) {
    if (count < 0 || count > nlines) {
        return 0;
    }
    std::int32_t line = pos_line(pos);
    LINEPOS result = pos;
    if (count != 0) {
        line = static_cast<std::int32_t>(count);
        result = make_pos(line, 0);
    }
    long window = 0;
    key = read_window_size(key, &window);
    long top;
    if (key == '\n' || key == '\r' || key == '+') {
        top = line;
    } else if (key == '-') {
        top = line - (LINES - 2);  // the line on the last text row
    } else if (key == '.' || key == 'z') {
        top = line - LINES / 2;
    } else {
        return 0;
    }
    // A refused z changes nothing, so the window size is taken only now.
    if (window >= 1 && window <= LINES - 1 && window <= o_window[2]) {
        o_window[0] = static_cast<unsigned char>(window);
    }
    redraw(0, false);
    topline = static_cast<std::int32_t>(std::max(top, 1L));
    redraw_everything();
    return result;
}

LINEPOS m_scroll(LINEPOS pos, long count, int key) {
    unsigned char nearscroll = o_nearscroll[0];
    // With the limit at a screenful, moves up to that size go through redraw instead of setting
    // topline directly. It is capped at 255 to fit the option's byte.
    o_nearscroll[0] = static_cast<unsigned char>(std::min(LINES, 255));
    long distance = scroll_distance(count, key);
    bool backward = key == CTRL_B || key == CTRL_U || key == CTRL_Y;
    LINEPOS result = backward ? scroll_back(pos, distance, key) : scroll_forward(pos, distance);
    o_nearscroll[0] = nearscroll;
    return result;
}

}  // namespace quill
