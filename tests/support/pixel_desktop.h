// A pixel desktop for tests, with fixed font metrics: every pixel is one cell of a headless
// desktop (its background is the pixel's colour), lines are drawn pixel by pixel, and text is
// recorded (where, what, in which font and ink) with its box filled when opaque. A proportional
// letter is 6 pixels wide for an 11-pixel font ('i', 'l', 'I', '.', ':' 3; 'm', 'w', 'M', 'W' 9)
// and scales with the font; the cell font is 8 by 16 at scale 1. A line of proportional text is
// the font's height and a fifth.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"

namespace quill {

struct DrawnText {
    int x;
    int y;
    std::string text;
    BackendFont font;
    BackendColour ink;
};

class FakePixelDesktop : public HeadlessBackend {
public:
    FakePixelDesktop(int width = 640, int height = 480, double scale = 1, bool frames_fill = false);

    DesktopMetrics metrics() const override;
    void draw_text(int x, int y, std::string_view bytes, const BackendFont &font,
                   BackendColour foreground, BackendColour background, bool opaque,
                   const BackendRect &clip) override;
    void draw_line(int x0, int y0, int x1, int y1, BackendColour colour,
                   const BackendRect &clip) override;
    void measure_text(std::string_view bytes, const BackendFont &font, int *width,
                      int *height) const override;
    std::vector<std::string> font_faces() const override { return {"Mono"}; }
    void set_pointer(Pointer pointer) override { pointer_ = pointer; }
    Pointer pointer() const { return pointer_; }

    // Input for the program, and check run when it next waits for input without polling (what
    // came before is handled and drawn by then).
    void push_mouse(BackendEvent::Kind kind, int x, int y);
    void push_key(BackendKey key);
    void push_character(char c);
    void when_waiting(std::function<void()> check);

    BackendColour pixel(int x, int y) const { return cell(x, y).background; }
    // The texts drawn since the last forget_texts, oldest first.
    const std::vector<DrawnText> &texts() const { return texts_; }
    // The latest drawing of exactly this text; null when none.
    const DrawnText *find_text(const std::string &text) const;
    void forget_texts() { texts_.clear(); }

private:
    double scale_;
    bool frames_fill_;
    std::vector<DrawnText> texts_;
    Pointer pointer_ = Pointer::arrow;
};

// The colours tests compare with.
constexpr BackendColour PIXEL_WHITE{255, 255, 255};
constexpr BackendColour PIXEL_BLACK{0, 0, 0};
constexpr BackendColour PIXEL_FACE{192, 192, 192};
constexpr BackendColour PIXEL_SHADOW{128, 128, 128};
constexpr BackendColour PIXEL_HILITE{0, 0, 128};

std::string colour_name(BackendColour colour);

}  // namespace quill
