#include "term/pcwin.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/tty.h"
#include "term/curses.h"

namespace quill {

int vmode = 0;

namespace {
bool fake_source = false;          // keys come from arrivals, not from standard input
std::deque<std::string> arrivals;  // the keys of each fake read, in order
}  // namespace

// The character window comes later: its primitives have no screen to act on yet.
void v_move(int, int) {}
void v_up() {}
int v_put(int c) {
    return c;
}
void v_ce() {}
void v_al() {}
void v_dl() {}
void v_sr() {}
void v_cb() {}
void v_cs() {}
int biosquit() {
    return 0;
}
int bioscolor() {
    return 0;
}
int v_cols() {
    return 0;
}
int v_rows() {
    return 0;
}
void win_set_char_size(int, int) {}

namespace {

int read_fake(char *buffer, int room) {
    if (arrivals.empty()) {
        return 0;
    }
    std::string &next = arrivals.front();
    int count = std::min(room, static_cast<int>(next.size()));
    std::memcpy(buffer, next.data(), static_cast<size_t>(count));
    next.erase(0, static_cast<size_t>(count));
    if (next.empty()) {
        arrivals.pop_front();
    }
    return count;
}

}  // namespace

int ttyread(char *buffer, int room, int timeout) {
    if (room < 1) {
        return 0;
    }
    if (fake_source) {
        return read_fake(buffer, room);
    }
    for (;;) {
        if (tty_take_resize()) {
            getsize(true);
        }
        int got = tty_read(0, buffer, room, timeout);
        if (got == TTY_INTERRUPTED) {
            if (timeout > 0) {
                return 0;
            }
            continue;
        }
        return got < 0 ? 0 : got;
    }
}

void ttyread_fake(bool on) {
    fake_source = on;
}

void ttyread_push(const std::string &arrival) {
    if (!arrival.empty()) {
        arrivals.push_back(arrival);
    }
}

void pcwin_reset() {
    fake_source = false;
    arrivals.clear();
    vmode = 0;
}

}  // namespace quill
