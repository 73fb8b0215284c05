#include "platform/sdl_backend.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dlfcn.h>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "platform/cell_text.h"
#include "platform/desktop_clipboard.h"
#include "platform/sdl_lib.h"

namespace quill {

namespace {

struct NamedKey {
    SDL_Keycode sym;
    BackendKey key;
};

constexpr NamedKey NAMED_KEYS[] = {
    {SDLK_ESCAPE, BackendKey::Escape},
    {SDLK_RETURN, BackendKey::Enter},
    {SDLK_KP_ENTER, BackendKey::Enter},
    {SDLK_TAB, BackendKey::Tab},
    {SDLK_BACKSPACE, BackendKey::Backspace},
    {SDLK_UP, BackendKey::Up},
    {SDLK_DOWN, BackendKey::Down},
    {SDLK_LEFT, BackendKey::Left},
    {SDLK_RIGHT, BackendKey::Right},
    {SDLK_HOME, BackendKey::Home},
    {SDLK_END, BackendKey::End},
    {SDLK_PAGEUP, BackendKey::PageUp},
    {SDLK_PAGEDOWN, BackendKey::PageDown},
    {SDLK_INSERT, BackendKey::Insert},
    {SDLK_DELETE, BackendKey::Delete},
    {SDLK_F1, BackendKey::F1},
    {SDLK_F2, BackendKey::F2},
    {SDLK_F3, BackendKey::F3},
    {SDLK_F4, BackendKey::F4},
    {SDLK_F5, BackendKey::F5},
    {SDLK_F6, BackendKey::F6},
    {SDLK_F7, BackendKey::F7},
    {SDLK_F8, BackendKey::F8},
    {SDLK_F9, BackendKey::F9},
    {SDLK_F10, BackendKey::F10},
    {SDLK_F11, BackendKey::F11},
    {SDLK_F12, BackendKey::F12},
};

int modifiers_of(Uint16 mod) {
    return ((mod & KMOD_SHIFT) != 0 ? MOD_SHIFT : 0) | ((mod & KMOD_CTRL) != 0 ? MOD_CTRL : 0) |
           ((mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0 ? MOD_ALT : 0);
}

// The window system's text (UTF-8, a stray byte its code page 1252 character) as UTF-8.
std::string utf8_text(const std::string &text) {
    std::string out;
    for_each_cell(text,
                  [&out](const CellCharacter &character, int) { append_cell(out, character); });
    return out;
}

bool window_open = false;   // a desktop window is open (the clipboard goes through it)
bool display_lost = false;  // the X connection is gone: no call may talk to the display again

// Texts as the clipboard has them (bytes, lines ending in carriage return and newline) on the
// editor's side, newlines on the desktop's.
class SdlClipboard : public ClipboardBackend {
public:
    void publish_text(const std::string &text) override {
        if (!window_open) {
            return;
        }
        last_ = crlf_to_lf(text);
        sdl_fn.SetClipboardText(last_.c_str());
    }
    bool take_outside_text(std::string &text) override {
        if (!window_open) {
            return false;
        }
        char *held = sdl_fn.GetClipboardText();
        std::string outside = held != nullptr ? held : "";
        if (held != nullptr) {
            sdl_fn.free(held);
        }
        if (outside.empty() || outside == last_) {
            return false;
        }
        last_ = outside;
        text = lf_to_crlf(outside);
        return true;
    }

private:
    std::string last_;  // the text last published or taken
};

class SdlBackend : public DesktopBackend {
public:
    explicit SdlBackend(bool pixels) : pixel_mode_(pixels) {}
    ~SdlBackend() override;
    bool open(const CellFont &font, int columns, int rows, std::string &message);

    DesktopMetrics metrics() const override;
    void fill_rect(const BackendRect &rect, BackendColour colour, const BackendRect &clip) override;
    void draw_text(int x, int y, std::string_view bytes, const BackendFont &font,
                   BackendColour foreground, BackendColour background, bool opaque,
                   const BackendRect &clip) override;
    void xor_rect(const BackendRect &rect, BackendColour colour, const BackendRect &clip) override;
    void draw_line(int x0, int y0, int x1, int y1, BackendColour colour,
                   const BackendRect &clip) override;
    void measure_text(std::string_view bytes, const BackendFont &font, int *width,
                      int *height) const override;
    std::vector<std::string> font_faces() const override { return fixed_pitch_faces(); }
    bool set_cell_font(const std::string &face, int points) override;
    std::vector<int> font_sizes(const std::string &face) const override {
        return pixel_mode_ ? font_sizes_known(face) : std::vector<int>{};
    }
    void request_size(int width, int height) override {
        if (pixel_mode_) {
            sdl_fn.SetWindowSize(window_, width, height);
        }
    }
    void place_cursor(CursorPlace place, int x, int y) override;
    void set_pointer(Pointer pointer) override {
        if (pixel_mode_) {
            show_pointer(pointer);
        }
    }
    void present() override;
    void set_title(const std::string &title) override {
        sdl_fn.SetWindowTitle(window_, utf8_text(title).c_str());
    }
    void beep() override {}
    void suspend() override {}
    void resume() override {}
    bool wait_event(BackendEvent &event, int timeout_ms) override;
    bool input_ended() const override { return false; }

private:
    bool translate(const SDL_Event &in);
    void key_down(const SDL_KeyboardEvent &key);
    void text_input(const char *text);
    void mouse(const SDL_Event &in);
    void window_event(const SDL_WindowEvent &w);
    void resized(int width, int height);
    void dropped(char *file);
    void take_test_drops();
    void push(BackendEvent event) { pending_.push_back(std::move(event)); }
    const PixelCanvas &picture() const { return pixel_mode_ ? pixels_ : cells_.picture(); }
    int unit_width() const { return pixel_mode_ ? 1 : cells_.cell_width(); }
    int unit_height() const { return pixel_mode_ ? 1 : cells_.cell_height(); }
    // The pixels of rect (desktop units) inside clip changed: the next present shows them.
    void touch(const BackendRect &rect, const BackendRect &clip);
    void set_pointer(int x, int y);
    void show_pointer(Pointer pointer);
    void show_caret(SDL_Surface *target, const SDL_Rect &area);
    bool open_picture(int width, int height, std::string &message);
    void present_direct();

    bool pixel_mode_;  // desktop units are pixels (else cells)
    const char *test_drops_ = std::getenv("QUILL_TEST_DROPS");  // the drop hook's file, or null
    SDL_Window *window_ = nullptr;
    SDL_Cursor *ibeam_ = nullptr;
    SDL_Cursor *arrow_ = nullptr;
    bool over_text_ = false;
    CellCanvas cells_;     // the picture of a character desktop
    PixelCanvas pixels_;   // the picture of a pixel desktop
    bool direct_ = false;  // it is the window surface's own pixels: shown without a copy
    std::deque<BackendEvent> pending_;
    bool drop_text_ = false;         // the next text input is the character of a key already sent
    BackendRect dirty_{0, 0, 0, 0};  // pixels changed since the last present
    bool shown_all_ = false;         // the whole window was shown since its size last changed
    bool caret_ = false;
    int caret_x_ = 0;  // desktop units
    int caret_y_ = 0;
    int mouse_x_ = 0;  // desktop units
    int mouse_y_ = 0;
};

SdlBackend::~SdlBackend() {
    window_open = false;
    if (display_lost) {
        cells_.close();
        pixels_.close();
        return;  // the window went with the display; SDL would wait for it forever
    }
    if (ibeam_ != nullptr) {
        sdl_fn.FreeCursor(ibeam_);
    }
    if (arrow_ != nullptr) {
        sdl_fn.FreeCursor(arrow_);
    }
    if (window_ != nullptr) {
        sdl_fn.DestroyWindow(window_);
    }
    sdl_fn.Quit();
    cells_.close();
    pixels_.close();
    cell_canvas_release_fonts();
}

bool SdlBackend::open(const CellFont &font, int columns, int rows, std::string &message) {
    if (!cells_.open(font, columns, rows, message)) {
        return false;
    }
    int width = cells_.pixel_width();
    int height = cells_.pixel_height();
    if (pixel_mode_) {
        // Room for the grid and about a scroll bar, a menu bar and a status bar beside it; the
        // window system fits the frame to whole cells.
        width += 20 * static_cast<int>(font.scale + 0.5);
        height += 45 * static_cast<int>(font.scale + 0.5);
        cells_.close();
        pixels_.set_cell_font(font);
    }
    window_ = sdl_fn.CreateWindow("Quill", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
        message = std::string("The desktop window could not be opened: ") + sdl_fn.GetError();
        return false;
    }
    if (pixel_mode_ && !open_picture(width, height, message)) {
        return false;
    }
    ibeam_ = sdl_fn.CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    arrow_ = sdl_fn.CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    sdl_fn.StartTextInput();
    window_open = true;
    return true;
}

DesktopMetrics SdlBackend::metrics() const {
    if (!pixel_mode_) {
        return {cells_.columns(), cells_.rows(), 1, 1, true, true, true};
    }
    PixelFontMetrics cell = pixels_.font_metrics(BackendFont{});
    // The frame is the whole window: the desktop's own decoration is its caption and border.
    return {pixels_.width(),
            pixels_.height(),
            cell.cell_width,
            cell.height,
            false,
            true,
            false,
            pixels_.cell_font().scale,
            true};
}

void SdlBackend::touch(const BackendRect &rect, const BackendRect &clip) {
    BackendRect r{std::max(rect.left, clip.left), std::max(rect.top, clip.top),
                  std::min(rect.right, clip.right), std::min(rect.bottom, clip.bottom)};
    if (r.empty()) {
        return;
    }
    r = {r.left * unit_width(), r.top * unit_height(), r.right * unit_width(),
         r.bottom * unit_height()};
    if (dirty_.empty()) {
        dirty_ = r;
        return;
    }
    dirty_ = {std::min(dirty_.left, r.left), std::min(dirty_.top, r.top),
              std::max(dirty_.right, r.right), std::max(dirty_.bottom, r.bottom)};
}

void SdlBackend::fill_rect(const BackendRect &rect, BackendColour colour, const BackendRect &clip) {
    if (pixel_mode_) {
        pixels_.fill(rect, colour, clip);
    } else {
        cells_.fill(rect, colour, clip);
    }
    touch(rect, clip);
}

void SdlBackend::draw_text(int x, int y, std::string_view bytes, const BackendFont &font,
                           BackendColour foreground, BackendColour background, bool opaque,
                           const BackendRect &clip) {
    if (!pixel_mode_) {
        cells_.text(x, y, bytes, foreground, background, opaque, clip);
        touch({x, y, x + text_cell_count(bytes), y + 1}, clip);
        return;
    }
    int width = pixels_.text(x, y, bytes, font, foreground, background, opaque, clip);
    // Glyphs may reach a little beyond their advances (italics, accents).
    int slack = pixels_.font_metrics(font).height / 2;
    touch({x - slack, y, x + width + slack, y + pixels_.font_metrics(font).height}, clip);
}

void SdlBackend::xor_rect(const BackendRect &rect, BackendColour colour, const BackendRect &clip) {
    if (pixel_mode_) {
        pixels_.xor_fill(rect, colour, clip);
    } else {
        cells_.invert(rect, clip);
    }
    touch(rect, clip);
}

void SdlBackend::draw_line(int x0, int y0, int x1, int y1, BackendColour colour,
                           const BackendRect &clip) {
    if (!pixel_mode_) {
        return;  // hairlines between cells
    }
    pixels_.line(x0, y0, x1, y1, colour, clip);
    touch({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1}, clip);
}

void SdlBackend::measure_text(std::string_view bytes, const BackendFont &font, int *width,
                              int *height) const {
    if (pixel_mode_) {
        pixels_.measure(bytes, font, width, height);
        return;
    }
    *width = text_cell_count(bytes);
    *height = 1;
}

void SdlBackend::place_cursor(CursorPlace place, int x, int y) {
    int caret_height = pixel_mode_ ? metrics().cell_height : 1;
    if (caret_) {
        touch({caret_x_, caret_y_, caret_x_ + 2, caret_y_ + caret_height},
              {caret_x_, caret_y_, caret_x_ + 2, caret_y_ + caret_height});
    }
    caret_ = place == CursorPlace::at;
    caret_x_ = x;
    caret_y_ = y;
    if (caret_) {
        touch({x, y, x + 2, y + caret_height}, {x, y, x + 2, y + caret_height});
    }
}

void SdlBackend::show_caret(SDL_Surface *target, const SDL_Rect &area) {
    if (!caret_) {
        return;
    }
    int height = pixel_mode_ ? metrics().cell_height : cells_.cell_height();
    SDL_Rect bar{caret_x_ * unit_width(), caret_y_ * unit_height(), 2, height};
    if (bar.x + bar.w > area.x && bar.x < area.x + area.w && bar.y + bar.h > area.y &&
        bar.y < area.y + area.h) {
        sdl_fn.FillRect(target, &bar, sdl_fn.MapRGB(target->format, 0, 0, 0));
    }
}

// A pixel desktop's picture: the window surface's own pixels when they are laid out as a
// picture's (nothing to copy to show them), else a picture of its own copied at each present.
bool SdlBackend::open_picture(int width, int height, std::string &message) {
    SDL_Surface *surface = sdl_fn.GetWindowSurface(window_);
    direct_ = surface != nullptr && surface->format->format == SDL_PIXELFORMAT_RGB888 &&
              !SDL_MUSTLOCK(surface) && surface->w == width && surface->h == height &&
              surface->pitch % 4 == 0;
    bool made = direct_ ? pixels_.open_on(static_cast<std::uint32_t *>(surface->pixels), width,
                                          height, surface->pitch, message)
                        : pixels_.open(width, height, message);
    if (made) {
        pixels_.fill({0, 0, width, height}, {0, 0, 0}, {0, 0, width, height});
    }
    return made;
}

// Shows what changed of a picture that is the window's own surface; the caret goes on for the
// showing only, so that the picture keeps what the window system drew.
void SdlBackend::present_direct() {
    BackendRect all{0, 0, pixels_.width(), pixels_.height()};
    BackendRect area = shown_all_ ? dirty_ : all;
    dirty_ = {0, 0, 0, 0};
    BackendRect bar{caret_x_, caret_y_, caret_x_ + 2, caret_y_ + metrics().cell_height};
    std::vector<std::uint32_t> under;
    if (caret_) {
        for (int y = std::max(bar.top, 0); y < std::min(bar.bottom, all.bottom); y++) {
            for (int x = std::max(bar.left, 0); x < std::min(bar.right, all.right); x++) {
                under.push_back(pixels_.pixel(x, y));
            }
        }
        pixels_.fill(bar, {0, 0, 0}, all);
        area =
            area.empty()
                ? bar
                : BackendRect{std::min(area.left, bar.left), std::min(area.top, bar.top),
                              std::max(area.right, bar.right), std::max(area.bottom, bar.bottom)};
    }
    area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, all.right),
            std::min(area.bottom, all.bottom)};
    if (!area.empty()) {
        SDL_Rect shown{area.left, area.top, area.right - area.left, area.bottom - area.top};
        if (shown_all_) {
            sdl_fn.UpdateWindowSurfaceRects(window_, &shown, 1);
        } else {
            sdl_fn.UpdateWindowSurface(window_);
        }
        shown_all_ = true;
    }
    std::size_t next = 0;
    for (int y = std::max(bar.top, 0); caret_ && y < std::min(bar.bottom, all.bottom); y++) {
        for (int x = std::max(bar.left, 0); x < std::min(bar.right, all.right); x++) {
            BackendColour c{static_cast<std::uint8_t>(under[next] >> 16),
                            static_cast<std::uint8_t>(under[next] >> 8),
                            static_cast<std::uint8_t>(under[next])};
            pixels_.fill({x, y, x + 1, y + 1}, c, all);
            next++;
        }
    }
}

// Shows the pixels changed since the last present; the whole window after a change of size
// (the margin beyond the picture included).
void SdlBackend::present() {
    if (direct_) {
        present_direct();
        return;
    }
    SDL_Surface *target = sdl_fn.GetWindowSurface(window_);
    const PixelCanvas &shown = picture();
    const std::uint32_t *pixels = shown.pixels();
    if (target == nullptr || pixels == nullptr) {
        return;
    }
    BackendRect area = dirty_;
    if (!shown_all_) {
        sdl_fn.FillRect(target, nullptr, sdl_fn.MapRGB(target->format, 192, 192, 192));
        area = {0, 0, shown.width(), shown.height()};
    }
    area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, shown.width()),
            std::min(area.bottom, shown.height())};
    dirty_ = {0, 0, 0, 0};
    if (area.empty()) {
        return;
    }
    SDL_Surface *source = sdl_fn.CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t *>(pixels), shown.width(), shown.height(), 32, shown.stride(),
        SDL_PIXELFORMAT_RGB888);
    if (source == nullptr) {
        return;
    }
    SDL_Rect from{area.left, area.top, area.right - area.left, area.bottom - area.top};
    SDL_Rect to = from;
    sdl_fn.UpperBlit(source, &from, target, &to);
    sdl_fn.FreeSurface(source);
    show_caret(target, from);
    if (shown_all_) {
        sdl_fn.UpdateWindowSurfaceRects(window_, &from, 1);
    } else {
        sdl_fn.UpdateWindowSurface(window_);
        shown_all_ = true;
    }
}

void SdlBackend::key_down(const SDL_KeyboardEvent &key) {
    drop_text_ = false;
    BackendEvent event;
    event.kind = BackendEvent::Kind::Key;
    event.modifiers = modifiers_of(key.keysym.mod);
    event.time_ms = key.timestamp;
    for (const NamedKey &named : NAMED_KEYS) {
        if (named.sym == key.keysym.sym) {
            event.key = named.key;
            push(event);
            return;
        }
    }
    // A character key goes as a key only with Ctrl or Alt; alone, its text input brings it.
    SDL_Keycode sym = key.keysym.sym;
    if ((event.modifiers & (MOD_CTRL | MOD_ALT)) == 0 || sym <= ' ' || sym >= 127) {
        return;
    }
    event.key = BackendKey::Character;
    event.character = static_cast<unsigned int>(sym);
    push(event);
    drop_text_ = true;
}

void SdlBackend::text_input(const char *text) {
    if (drop_text_) {
        drop_text_ = false;
        return;
    }
    std::string typed = text != nullptr ? text : "";
    for_each_cell(typed, [this](const CellCharacter &character, int) {
        BackendEvent event;
        event.kind = BackendEvent::Kind::Char;
        event.character = character.code;  // a Unicode character; marks come as their own
        push(event);
        for (char32_t mark : character.marks) {
            if (mark != 0) {
                event.character = mark;
                push(event);
            }
        }
    });
}

void SdlBackend::set_pointer(int x, int y) {
    // An I-beam over the text; an arrow on the menu bar, the status bar and the scroll bar.
    // A pixel desktop's window system says which (set_pointer).
    if (!pixel_mode_) {
        show_pointer(y > 0 && y < cells_.rows() - 1 && x < cells_.columns() - 1 ? Pointer::ibeam
                                                                                : Pointer::arrow);
    }
}

void SdlBackend::show_pointer(Pointer pointer) {
    bool text = pointer == Pointer::ibeam;
    if (text != over_text_ && ibeam_ != nullptr && arrow_ != nullptr) {
        sdl_fn.SetCursor(text ? ibeam_ : arrow_);
        over_text_ = text;
    }
}

void SdlBackend::mouse(const SDL_Event &in) {
    BackendEvent event;
    if (in.type == SDL_MOUSEWHEEL) {
        event.kind = BackendEvent::Kind::Wheel;
        event.wheel_steps = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -in.wheel.y : in.wheel.y;
        event.x = mouse_x_;
        event.y = mouse_y_;
        event.time_ms = in.wheel.timestamp;
        if (event.wheel_steps != 0) {
            push(event);
        }
        return;
    }
    int px = in.type == SDL_MOUSEMOTION ? in.motion.x : in.button.x;
    int py = in.type == SDL_MOUSEMOTION ? in.motion.y : in.button.y;
    DesktopMetrics m = metrics();
    int x = std::clamp(px / unit_width(), 0, std::max(m.width - 1, 0));
    int y = std::clamp(py / unit_height(), 0, std::max(m.height - 1, 0));
    if (in.type == SDL_MOUSEMOTION) {
        set_pointer(x, y);
        if (x == mouse_x_ && y == mouse_y_) {
            return;  // a move inside one unit (a cell) is no move
        }
        event.kind = BackendEvent::Kind::MouseMove;
        event.time_ms = in.motion.timestamp;
    } else {
        event.kind = in.type == SDL_MOUSEBUTTONDOWN ? BackendEvent::Kind::MouseDown
                                                    : BackendEvent::Kind::MouseUp;
        event.button = in.button.button == SDL_BUTTON_MIDDLE  ? 2
                       : in.button.button == SDL_BUTTON_RIGHT ? 3
                                                              : 1;
        event.time_ms = in.button.timestamp;
    }
    mouse_x_ = x;
    mouse_y_ = y;
    event.x = x;
    event.y = y;
    push(event);
}

void SdlBackend::window_event(const SDL_WindowEvent &w) {
    if (w.event == SDL_WINDOWEVENT_CLOSE) {
        BackendEvent event;
        event.kind = BackendEvent::Kind::Close;
        push(event);
        return;
    }
    if (w.event == SDL_WINDOWEVENT_EXPOSED) {
        shown_all_ = false;  // uncovered: the picture is shown again as it is
        present();
        return;
    }
    if (w.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        resized(w.data1, w.data2);
    }
}

// The window is now width by height pixels: a new picture (its grid of whole cells on a
// character desktop), and the window system told when the desktop's size changed.
void SdlBackend::resized(int width, int height) {
    shown_all_ = false;
    std::string message;
    BackendEvent event;
    event.kind = BackendEvent::Kind::Resize;
    if (pixel_mode_) {
        if (width == pixels_.width() && height == pixels_.height() && !direct_) {
            present();
            return;
        }
        // A window surface of the old size is gone: the picture goes onto the new one at once.
        if (!open_picture(width, height, message)) {
            return;
        }
        event.width = width;
        event.height = height;
        push(event);
        return;
    }
    int columns = std::max(width / cells_.cell_width(), 1);
    int rows = std::max(height / cells_.cell_height(), 1);
    if (columns == cells_.columns() && rows == cells_.rows()) {
        present();  // the same grid: only the margin beyond its last cells changed
        return;
    }
    CellFont font = cells_.font();
    if (!cells_.open(font, columns, rows, message)) {
        return;
    }
    event.width = columns;
    event.height = rows;
    push(event);
}

bool SdlBackend::set_cell_font(const std::string &face, int points) {
    const CellFont &current = pixel_mode_ ? pixels_.cell_font() : cells_.font();
    if (face.empty() || (face == current.face && (points <= 0 || points == current.points))) {
        return true;
    }
    CellFont font = current;
    font.face = face;
    if (points > 0) {
        font.points = points;
    }
    std::string message;
    CellCanvas probe;
    if (!probe.open(font, 1, 1, message)) {
        return false;
    }
    probe.close();
    int width = 0;
    int height = 0;
    sdl_fn.GetWindowSize(window_, &width, &height);
    BackendEvent event;
    event.kind = BackendEvent::Kind::Resize;
    if (pixel_mode_) {
        // The same picture: the window system measures the new cell and lays itself out again.
        pixels_.set_cell_font(font);
        event.width = pixels_.width();
        event.height = pixels_.height();
        push(event);
        return true;
    }
    int columns = std::max(width / probe.cell_width(), 1);
    int rows = std::max(height / probe.cell_height(), 1);
    CellFont old = current;
    shown_all_ = false;
    if (!cells_.open(font, columns, rows, message)) {
        cells_.open(old, cells_.columns(), cells_.rows(), message);
        return false;
    }
    event.width = columns;
    event.height = rows;
    push(event);
    return true;
}

void SdlBackend::dropped(char *file) {
    if (file == nullptr) {
        return;
    }
    BackendEvent event;
    event.kind = BackendEvent::Kind::DropFiles;
    event.files.emplace_back(file);
    event.x = mouse_x_;
    event.y = mouse_y_;
    sdl_fn.free(file);
    push(event);
}

bool SdlBackend::translate(const SDL_Event &in) {
    switch (in.type) {
    case SDL_KEYDOWN:
        key_down(in.key);
        break;
    case SDL_TEXTINPUT:
        text_input(in.text.text);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        mouse(in);
        break;
    case SDL_WINDOWEVENT:
        window_event(in.window);
        break;
    case SDL_DROPFILE:
        dropped(in.drop.file);
        break;
    default:
        break;
    }
    return !pending_.empty();
}

// A test hook, since no tool drops files on a window under a virtual display: with
// QUILL_TEST_DROPS naming a file, the names in it (one a line) are dropped on the window as the
// desktop drops them (SDL_DROPFILE through SDL's queue) once it appears, and the file is removed.
void SdlBackend::take_test_drops() {
    if (test_drops_ == nullptr) {
        return;
    }
    std::ifstream in(test_drops_);
    if (!in) {
        return;
    }
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            names.push_back(line);
        }
    }
    in.close();
    std::remove(test_drops_);
    for (const std::string &name : names) {
        SDL_Event drop{};
        drop.type = SDL_DROPFILE;
        drop.drop.file = sdl_fn.strdup(name.c_str());
        drop.drop.windowID = 0;
        sdl_fn.PushEvent(&drop);
    }
}

bool SdlBackend::wait_event(BackendEvent &event, int timeout_ms) {
    Uint32 start = sdl_fn.GetTicks();
    while (pending_.empty()) {
        take_test_drops();
        SDL_Event in;
        int got;
        if (timeout_ms < 0) {
            got = sdl_fn.WaitEventTimeout(&in, test_drops_ != nullptr ? 50 : 1000);
        } else {
            int left = timeout_ms - static_cast<int>(sdl_fn.GetTicks() - start);
            got = left > 0 ? sdl_fn.WaitEventTimeout(&in, left) : sdl_fn.PollEvent(&in);
            if (got == 0) {
                return false;
            }
        }
        if (got != 0) {
            translate(in);
        }
    }
    event = std::move(pending_.front());
    pending_.pop_front();
    return true;
}

}  // namespace

std::unique_ptr<ClipboardBackend> make_sdl_clipboard() {
    if (!window_open) {
        return nullptr;
    }
    return std::make_unique<SdlClipboard>();
}

struct _XDisplay;

// The connection to the X server is gone (the server ended, the session closed): Xlib would end
// the program at once. It takes the hang-up's way out instead, which keeps unsaved text.
int on_lost_display(_XDisplay *) {
    display_lost = true;
    raise(SIGHUP);
    _exit(1);
}

void keep_text_when_the_display_goes() {
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return;  // not on X11 (Wayland reports a lost connection as events)
    }
    using Handler = int (*)(_XDisplay *);
    auto set_handler = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetIOErrorHandler"));
    if (set_handler != nullptr) {
        set_handler(on_lost_display);
    }
    dlclose(x11);
}

bool sdl_desktop_present() {
    for (const char *name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

std::unique_ptr<DesktopBackend> make_sdl_backend(const CellFont &font, int columns, int rows,
                                                 bool pixels, std::string &message) {
    if (!sdl_desktop_present()) {
        message = "No desktop here (neither WAYLAND_DISPLAY nor DISPLAY is set)";
        return nullptr;
    }
    if (!sdl_lib_load(message)) {
        return nullptr;
    }
    // The editor keeps its own signal handlers: they save the text on the way out.
    sdl_fn.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl_fn.SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (sdl_fn.Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        message = std::string("The desktop window could not start: ") + sdl_fn.GetError();
        return nullptr;
    }
    auto backend = std::make_unique<SdlBackend>(pixels);
    if (!backend->open(font, columns, rows, message)) {
        return nullptr;
    }
    keep_text_when_the_display_goes();
    return backend;
}

}  // namespace quill
