/*
 * Stands in for a real pixel display on top of the headless cell desktop. Filled boxes and lines
 * end up as cell backgrounds that a test reads back with pixel, while text is kept as a list of
 * records searched with find_text. Input goes the other way: the push methods build events and
 * queue them for the program under test.
 */
#include "support/pixel_desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quill {

namespace {

// Widths are in units of an 11-pixel font; measure_text scales them.
int letter_width(char c) {
    switch (c) {
    case 'i':
    case 'l':
    case 'I':
    case '.':
    case ':':
        return 3;
    case 'm':
    case 'w':
    case 'M':
    case 'W':
        return 9;
    default:
        return 6;
    }
}

// The right and bottom edges lie outside the clip.
bool within(const BackendRect &clip, int x, int y) {
    return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
}

}  // namespace

FakePixelDesktop::FakePixelDesktop(int width, int height, double scale, bool frames_fill)
    : HeadlessBackend(width, height), scale_(scale), frames_fill_(frames_fill) {
    keep_input_open(true);
}

DesktopMetrics FakePixelDesktop::metrics() const {
    // Cell sizes are rounded to whole pixels: scale 1.5 gives 12 by 24.
    DesktopMetrics m{columns(),
                     rows(),
                     static_cast<int>(std::lround(8 * scale_)),
                     static_cast<int>(std::lround(16 * scale_)),
                     false,
                     frames_fill_};
    m.scale = scale_;
    return m;
}

void FakePixelDesktop::measure_text(std::string_view bytes, const BackendFont &font, int *width,
                                    int *height) const {
    if (font.fixed_pitch) {
        // A fixed cell is half as wide as it is high, so height 20 gives 10 pixels a byte; without
        // a height the scaled 8 by 16 cell is used.
        double cell = font.height > 0 ? font.height / 2.0 : 8 * scale_;
        *width = static_cast<int>(std::lround(cell * static_cast<double>(bytes.size())));
        *height = font.height > 0 ? font.height : static_cast<int>(std::lround(16 * scale_));
        return;
    }
    // "mill" is 9+3+3+3 = 18 units, so at size 22 it measures 36 wide and 22+4 = 26 high. A height
    // of zero or less counts as 11.
    int size = font.height > 0 ? font.height : 11;
    int units = 0;
    for (char c : bytes) {
        units += letter_width(c);
    }
    *width = static_cast<int>(std::lround(units * size / 11.0));
    *height = size + size / 5;
}

void FakePixelDesktop::draw_text(int x, int y, std::string_view bytes, const BackendFont &font,
                                 BackendColour foreground, BackendColour background, bool opaque,
                                 const BackendRect &clip) {
    int width = 0;
    int height = 0;
    measure_text(bytes, font, &width, &height);
    if (opaque) {
        fill_rect(BackendRect{x, y, x + width, y + height}, background, clip);
    }
    // The box is at least one pixel each way, so an empty string inside the clip is still
    // recorded. Text wholly outside the clip leaves no record.
    BackendRect box{x, y, x + std::max(width, 1), y + std::max(height, 1)};
    if (box.right <= clip.left || box.left >= clip.right || box.bottom <= clip.top ||
        box.top >= clip.bottom) {
        return;
    }
    texts_.push_back(DrawnText{x, y, std::string(bytes), font, foreground});
}

void FakePixelDesktop::draw_line(int x0, int y0, int x1, int y1, BackendColour colour,
                                 const BackendRect &clip) {
    // Steps along the longer axis and includes both ends: from 0,0 to 4,2 the y values are 0, 0,
    // 1, 1, 2. A single point has zero steps, hence the guards against dividing by zero.
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        int x = x0 + (steps == 0 ? 0 : (x1 - x0) * i / steps);
        int y = y0 + (steps == 0 ? 0 : (y1 - y0) * i / steps);
        if (within(clip, x, y)) {
            fill_rect(BackendRect{x, y, x + 1, y + 1}, colour, clip);
        }
    }
}

void FakePixelDesktop::push_mouse(BackendEvent::Kind kind, int x, int y) {
    BackendEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    push_event(e);
}

void FakePixelDesktop::push_key(BackendKey key) {
    BackendEvent e;
    e.kind = BackendEvent::Kind::Key;
    e.key = key;
    push_event(e);
}

void FakePixelDesktop::push_character(char c) {
    BackendEvent e;
    e.kind = BackendEvent::Kind::Char;
    // Bytes above 127 must not turn negative.
    e.character = static_cast<unsigned char>(c);
    push_event(e);
}

void FakePixelDesktop::when_waiting(std::function<void()> check) {
    // The dump writer serves as a callback: the queued dump request triggers check, and the dumped
    // text is ignored.
    set_dump_writer([check](const std::string &) { check(); });
    push_dump(false);
}

const DrawnText *FakePixelDesktop::find_text(const std::string &text) const {
    // Searches from the newest record back. The pointer refers into texts_, so later drawing or
    // forget_texts can invalidate it.
    for (auto it = texts_.rbegin(); it != texts_.rend(); ++it) {
        if (it->text == text) {
            return &*it;
        }
    }
    return nullptr;
}

std::string colour_name(BackendColour c) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "rgb(%d,%d,%d)", c.red, c.green, c.blue);
    return buffer;
}

}  // namespace quill
