/*
 * Offers Windows-style drawing calls on top of the desktop backend. Fonts, pens, brushes and
 * device contexts sit in two maps of one shared state, and a handle is just a map key cast to a
 * pointer, so a null or freed handle is not found and the call fails. A context lives from GetDC,
 * GetWindowDC or BeginPaint to ReleaseDC or EndPaint, and the objects selected into it cannot be
 * deleted meanwhile. Drawing turns client into desktop coordinates and calls the backend once for
 * each visible piece of the window.
 */
#include "platform/gdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/pixel_metrics.h"
#include "platform/printer.h"
#include "platform/windows.h"
#include "platform/wsys_internal.h"

namespace quill {

namespace {

enum class ObjectKind { Font, Pen, Brush };

// One record serves all three kinds: the font field matters for fonts, the colour and style for
// pens and brushes. Only select_into may change the selected count, or DeleteObject would judge
// wrongly.
struct Object {
    ObjectKind kind = ObjectKind::Brush;
    bool stock = false;
    LOGFONT font{};
    COLORREF colour = 0;
    int style = PS_SOLID;  // a pen's style; PS_NULL (and a null brush) draws nothing
    int selected = 0;      // device contexts it is selected into
};

struct DeviceContext {
    HWND window = nullptr;      // null: the whole desktop
    bool whole_window = false;  // the window's non-client parts too (GetWindowDC)
    bool painting = false;      // made by BeginPaint: clipped to the paint rectangle
    RECT paint{};               // client coordinates
    // The selected objects are held as map keys, not pointers, with 0 for none. They are looked up
    // again at each use.
    std::uintptr_t font = 0;
    std::uintptr_t pen = 0;
    std::uintptr_t brush = 0;
    COLORREF text_colour = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    int background_mode = OPAQUE;
    int raster = R2_COPYPEN;
    POINT position{0, 0};
    // When this differs from the window system's present number, pieces and origin are out of date
    // and pieces_of works them out anew.
    std::uint64_t generation = 0;     // the geometry the pieces were made for
    std::vector<BackendRect> pieces;  // where drawing shows, desktop coordinates
    POINT origin{0, 0};               // the client area's corner on the desktop
};

// Entries of a std::map keep their address while others come and go, so pointers from object_of
// and context_of stay good until that very entry is erased or the state is reset.
struct GdiState {
    std::map<std::uintptr_t, Object> objects;
    std::map<std::uintptr_t, DeviceContext> contexts;
    std::uintptr_t next_object = 100;  // below: the stock objects (index + 1)
    std::uintptr_t next_context = 1;
};

GdiState &gdi() {
    static GdiState instance;
    return instance;
}

// Bounds the indexes GetStockObject accepts. Not every index below it has an object, so that
// function also looks the object up.
constexpr int STOCK_COUNT = 17;

void make_stock(GdiState &g) {
    auto add = [&g](int index, ObjectKind kind, COLORREF colour, int style) {
        Object o;
        o.kind = kind;
        o.stock = true;
        o.colour = colour;
        o.style = style;
        o.font.lfHeight = 1;
        o.font.lfWeight = FW_NORMAL;
        o.font.lfPitchAndFamily = FIXED_PITCH;
        std::strcpy(o.font.lfFaceName, index == ANSI_VAR_FONT ? "System" : "Fixedsys");
        // The key is the index plus one, because index 0 (WHITE_BRUSH) would otherwise become a
        // null handle.
        g.objects[static_cast<std::uintptr_t>(index) + 1] = o;
    };
    add(WHITE_BRUSH, ObjectKind::Brush, RGB(255, 255, 255), PS_SOLID);
    add(LTGRAY_BRUSH, ObjectKind::Brush, RGB(192, 192, 192), PS_SOLID);
    add(GRAY_BRUSH, ObjectKind::Brush, RGB(128, 128, 128), PS_SOLID);
    add(DKGRAY_BRUSH, ObjectKind::Brush, RGB(64, 64, 64), PS_SOLID);
    add(BLACK_BRUSH, ObjectKind::Brush, RGB(0, 0, 0), PS_SOLID);
    // Brushes borrow the pen style PS_NULL to say that they paint nothing.
    add(NULL_BRUSH, ObjectKind::Brush, 0, PS_NULL);
    add(WHITE_PEN, ObjectKind::Pen, RGB(255, 255, 255), PS_SOLID);
    add(BLACK_PEN, ObjectKind::Pen, RGB(0, 0, 0), PS_SOLID);
    add(NULL_PEN, ObjectKind::Pen, 0, PS_NULL);
    for (int font : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
                     DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT}) {
        add(font, ObjectKind::Font, 0, PS_SOLID);
    }
}

// The way to the state for code that needs objects or contexts: it fills in the stock objects on
// first use and again after gdi_reset. Stock objects are never erased, so an empty map can only
// mean that they have not been made yet.
GdiState &ready() {
    GdiState &g = gdi();
    if (g.objects.empty()) {
        make_stock(g);
    }
    return g;
}

// Handles are numbers in the shape of pointers; key and handle convert between the two, and
// nothing may dereference them.
std::uintptr_t key(HGDIOBJ object) {
    return reinterpret_cast<std::uintptr_t>(object);
}
HGDIOBJ handle(std::uintptr_t id) {
    return reinterpret_cast<HGDIOBJ>(id);
}

Object *object_of(std::uintptr_t id) {
    auto &objects = ready().objects;
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

DeviceContext *context_of(HDC dc) {
    auto &contexts = ready().contexts;
    auto it = contexts.find(reinterpret_cast<std::uintptr_t>(dc));
    return it == contexts.end() ? nullptr : &it->second;
}

// Moves a context's slot from one object to another and keeps both counts right. An id of 0 finds
// no object, so the same call serves to fill an empty slot and to clear one. Selecting the same
// object again takes one off and puts one back.
void select_into(std::uintptr_t &slot, std::uintptr_t id) {
    if (Object *old = object_of(slot)) {
        --old->selected;
    }
    slot = id;
    if (Object *now = object_of(id)) {
        ++now->selected;
    }
}

HDC make_context(HWND window, bool painting, const RECT &paint) {
    GdiState &g = ready();
    std::uintptr_t id = g.next_context++;
    DeviceContext dc;
    dc.window = window;
    dc.painting = painting;
    dc.paint = paint;
    g.contexts[id] = dc;
    // The selections must go into the copy in the map, not into the local one, since that is the
    // copy free_context later clears. A new context starts with the system font, a black pen and a
    // white brush.
    DeviceContext &made = g.contexts[id];
    select_into(made.font, static_cast<std::uintptr_t>(SYSTEM_FONT) + 1);
    select_into(made.pen, static_cast<std::uintptr_t>(BLACK_PEN) + 1);
    select_into(made.brush, static_cast<std::uintptr_t>(WHITE_BRUSH) + 1);
    return reinterpret_cast<HDC>(id);
}

void free_context(HDC handle_of_dc) {
    DeviceContext *dc = context_of(handle_of_dc);
    if (dc == nullptr) {
        return;
    }
    // Gives back the counts before the context goes; otherwise its objects would count as selected
    // for good and DeleteObject would keep refusing them.
    select_into(dc->font, 0);
    select_into(dc->pen, 0);
    select_into(dc->brush, 0);
    ready().contexts.erase(reinterpret_cast<std::uintptr_t>(handle_of_dc));
}

// Where drawing through dc shows, in desktop coordinates; empty when nowhere.
const std::vector<BackendRect> &pieces_of(DeviceContext &dc) {
    // The list is kept between drawing calls and built again only after the window geometry has
    // changed.
    if (dc.generation == wsys_geometry_generation()) {
        return dc.pieces;
    }
    dc.generation = wsys_geometry_generation();
    dc.pieces.clear();
    // Without a window the context covers the whole desktop, and client and desktop coordinates
    // are the same.
    if (dc.window == nullptr) {
        DesktopMetrics m = desktop_backend().metrics();
        dc.pieces.push_back(BackendRect{0, 0, m.width, m.height});
        dc.origin = POINT{0, 0};
        return dc.pieces;
    }
    if (!wsys_visible_pieces(dc.window, !dc.whole_window, dc.pieces, &dc.origin)) {
        return dc.pieces;
    }
    if (dc.painting) {
        // The paint rectangle is in client coordinates and the pieces are not, so it is shifted
        // first. With the origin at (100, 50), a rectangle from (10, 0) to (40, 20) becomes (110,
        // 50) to (140, 70). Pieces wholly outside it are dropped.
        BackendRect limit{dc.origin.x + dc.paint.left, dc.origin.y + dc.paint.top,
                          dc.origin.x + dc.paint.right, dc.origin.y + dc.paint.bottom};
        std::vector<BackendRect> kept;
        for (const BackendRect &p : dc.pieces) {
            if (BackendRect i = wsys_intersect(p, limit); !i.empty()) {
                kept.push_back(i);
            }
        }
        dc.pieces.swap(kept);
    }
    return dc.pieces;
}

bool is_proportional_stock(std::uintptr_t id) {
    return id == static_cast<std::uintptr_t>(SYSTEM_FONT) + 1 ||
           id == static_cast<std::uintptr_t>(ANSI_VAR_FONT) + 1 ||
           id == static_cast<std::uintptr_t>(DEVICE_DEFAULT_FONT) + 1;
}

// On a pixel desktop the system font is the proportional stand-in face; every fixed stock font
// is the desktop's cell font.
BackendFont backend_font(const Object *font, std::uintptr_t id = 0) {
    BackendFont f;
    DesktopMetrics m = desktop_backend().metrics();
    // Stock fonts are told apart by id, not by face name. No font at all counts as the system font
    // on a pixel desktop and as the cell font on a character desktop.
    if (font == nullptr || font->stock) {
        if (!m.character_cells && (font == nullptr || is_proportional_stock(id))) {
            return system_font(m);
        }
        return f;
    }
    if (!m.character_cells && names_system_font(font->font.lfFaceName)) {
        BackendFont system = system_font(m);
        if (font->font.lfHeight != 0) {
            system.height = std::abs(font->font.lfHeight);
        }
        system.weight = font->font.lfWeight != 0 ? font->font.lfWeight : FW_NORMAL;
        system.italic = font->font.lfItalic != 0;
        return system;
    }
    f.face = font->font.lfFaceName;
    // The sign of a LOGFONT height tells cell height from character height; here both are taken as
    // the same size in pixels.
    f.height = std::abs(font->font.lfHeight);
    f.weight = font->font.lfWeight != 0 ? font->font.lfWeight : FW_NORMAL;
    f.italic = font->font.lfItalic != 0;
    f.fixed_pitch = (font->font.lfPitchAndFamily & FIXED_PITCH) != 0;
    return f;
}

BackendRect desktop_rect(DeviceContext &dc, int left, int top, int right, int bottom) {
    // This must come before the origin is read, which would otherwise be unset or from before the
    // window moved. The corners may come in either order: with the origin at x = 10, left 30 and
    // right 5 give 15 to 40.
    pieces_of(dc);  // a new context learns where its window's corner is
    return BackendRect{dc.origin.x + std::min(left, right), dc.origin.y + std::min(top, bottom),
                       dc.origin.x + std::max(left, right), dc.origin.y + std::max(top, bottom)};
}

// Fills rect (client coordinates) with colour as the raster operation says.
void fill_with(DeviceContext &dc, const BackendRect &area, COLORREF colour) {
    DesktopBackend &backend = desktop_backend();
    // The area is already in desktop coordinates, as desktop_rect returns it, and so can be cut
    // with the pieces directly. The backend gets the full area along with the part of it that may
    // be touched.
    for (const BackendRect &piece : pieces_of(dc)) {
        BackendRect clip = wsys_intersect(piece, area);
        if (clip.empty()) {
            continue;
        }
        switch (dc.raster) {
        // Exclusive-or drawing undoes itself: the same fill a second time restores what was there.
        case R2_XORPEN:
            backend.xor_rect(area, wsys_colour(colour), clip);
            break;
        case R2_NOT:
            // Exclusive-or with white flips every bit, which is what R2_NOT asks for, so the
            // colour passed in plays no part.
            backend.xor_rect(area, BackendColour{255, 255, 255}, clip);
            break;
        case R2_BLACK:
            backend.fill_rect(area, BackendColour{0, 0, 0}, clip);
            break;
        case R2_WHITE:
            backend.fill_rect(area, BackendColour{255, 255, 255}, clip);
            break;
        // Raster modes without a case of their own draw as a plain copy.
        default:
            backend.fill_rect(area, wsys_colour(colour), clip);
            break;
        }
    }
}

void line_with(DeviceContext &dc, int x0, int y0, int x1, int y1) {
    Object *pen = object_of(dc.pen);
    if (pen == nullptr || pen->style == PS_NULL) {
        return;
    }
    // Each end coordinate is pulled back one step towards the start: a line from (0, 0) to (10, 0)
    // ends at x = 9, and one from (10, 0) to (0, 0) at x = 1. Lines joined end to start therefore
    // do not draw the shared point twice.
    DesktopBackend &backend = desktop_backend();
    // The end point itself is not drawn.
    int end_x = x1 == x0 ? x1 : (x1 > x0 ? x1 - 1 : x1 + 1);
    int end_y = y1 == y0 ? y1 : (y1 > y0 ? y1 - 1 : y1 + 1);
    for (const BackendRect &piece : pieces_of(dc)) {
        backend.draw_line(dc.origin.x + x0, dc.origin.y + y0, dc.origin.x + end_x,
                          dc.origin.y + end_y, wsys_colour(pen->colour), piece);
    }
}

// Describes a font whose characters all have the same width; font_metrics corrects the fields that
// differ for a proportional one. The ascent is the full height, which leaves no descent.
TEXTMETRIC cell_metrics(int cell_width, int cell_height) {
    TEXTMETRIC tm{};
    tm.tmHeight = cell_height;
    tm.tmAscent = cell_height;
    tm.tmAveCharWidth = cell_width;
    tm.tmMaxCharWidth = cell_width;
    tm.tmWeight = FW_NORMAL;
    tm.tmFirstChar = 32;
    tm.tmLastChar = 255;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmPitchAndFamily = 0;  // a clear bit 0: fixed pitch
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmDigitizedAspectX = 1;
    tm.tmDigitizedAspectY = 1;
    return tm;
}

TEXTMETRIC font_metrics(const Object *font, std::uintptr_t id = 0) {
    DesktopMetrics m = desktop_backend().metrics();
    // On a character desktop every font has the size of a cell, whatever was selected.
    if (m.character_cells) {
        return cell_metrics(m.cell_width, m.cell_height);
    }
    BackendFont f = backend_font(font, id);
    FontMeasure measure = measure_font(desktop_backend(), f);
    TEXTMETRIC tm = cell_metrics(measure.max_width, measure.height);
    if (!f.fixed_pitch) {
        tm.tmAveCharWidth = measure.average_width;
        // Despite its name, this bit is set for fonts of variable pitch.
        tm.tmPitchAndFamily = TMPF_FIXED_PITCH;
    }
    tm.tmWeight = f.weight;
    return tm;
}

// The system font under the name it was asked for, at its own size (a negative height: the
// character height in pixels).
int enum_system_font(const char *face, FONTENUMPROC procedure, LPARAM data) {
    BackendFont system = system_font(desktop_backend().metrics());
    LOGFONT lf{};
    lf.lfHeight = -system.height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    // The structure starts out zeroed and at most LF_FACESIZE - 1 characters are copied, so the
    // name always ends in a NUL.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    // The probe never enters the object map. As it is not a stock object, font_metrics goes by its
    // face name, which the caller has already checked to be one for the system font.
    Object probe;
    probe.kind = ObjectKind::Font;
    probe.font = lf;
    TEXTMETRIC tm = font_metrics(&probe);
    return procedure(&lf, &tm, SCREEN_FONTTYPE, data);
}

}  // namespace

// Drops every object and context, so handles from before must not be used again: the ids start
// over and may come to mean something else. The stock objects return with the next call that needs
// them.
void gdi_reset() {
    gdi() = GdiState{};
}

HGDIOBJ GetStockObject(int object) {
    if (object < 0 || object >= STOCK_COUNT ||
        object_of(static_cast<std::uintptr_t>(object) + 1) == nullptr) {
        return nullptr;
    }
    return handle(static_cast<std::uintptr_t>(object) + 1);
}

// A null window means the whole desktop, while a window that no longer exists fails. Each call
// makes a new context with default settings, which stays in the map until ReleaseDC.
HDC GetDC(HWND window) {
    if (window != nullptr && !IsWindow(window)) {
        return nullptr;
    }
    return make_context(window, false, RECT{0, 0, 0, 0});
}

HDC GetWindowDC(HWND window) {
    if (!IsWindow(window)) {
        return nullptr;
    }
    HDC dc = make_context(window, false, RECT{0, 0, 0, 0});
    // Setting this after the context is made is early enough, because the visible pieces are not
    // worked out before the first drawing.
    context_of(dc)->whole_window = true;
    return dc;
}

// The context is found by its handle alone; the window plays no part.
int ReleaseDC(HWND, HDC dc) {
    if (context_of(dc) == nullptr) {
        return 0;
    }
    free_context(dc);
    return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT *paint) {
    if (!IsWindow(window) || paint == nullptr) {
        return nullptr;
    }
    // The order matters: the frame is painted first, then the update rectangle is fetched, because
    // the context is clipped to it, and the context must exist before WM_ERASEBKGND, which carries
    // its handle.
    wsys_paint_nonclient(window);
    RECT update;
    bool erase = false;
    wsys_take_update(window, &update, &erase);
    HDC dc = make_context(window, true, update);
    *paint = PAINTSTRUCT{dc, FALSE, update, FALSE, FALSE};
    if (erase) {
        // A result of 0 means the window did not erase its background, and fErase then tells the
        // painting code to do it.
        paint->fErase =
            SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0 ? TRUE : FALSE;
    }
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT *paint) {
    if (paint == nullptr || context_of(paint->hdc) == nullptr) {
        return FALSE;
    }
    free_context(paint->hdc);
    return TRUE;
}

HFONT CreateFontIndirect(const LOGFONT *font) {
    if (font == nullptr) {
        return nullptr;
    }
    GdiState &g = ready();
    Object o;
    o.kind = ObjectKind::Font;
    o.font = *font;
    // The caller's name may fill the whole array; later code reads it as a C string and needs the
    // NUL.
    o.font.lfFaceName[LF_FACESIZE - 1] = '\0';
    std::uintptr_t id = g.next_object++;
    g.objects[id] = o;
    return handle(id);
}

// The width is ignored, and every style but PS_NULL becomes a solid line.
HPEN CreatePen(int style, int, COLORREF colour) {
    GdiState &g = ready();
    Object o;
    o.kind = ObjectKind::Pen;
    o.colour = colour;
    o.style = style == PS_NULL ? PS_NULL : PS_SOLID;
    std::uintptr_t id = g.next_object++;
    g.objects[id] = o;
    return handle(id);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    GdiState &g = ready();
    Object o;
    o.kind = ObjectKind::Brush;
    o.colour = colour;
    std::uintptr_t id = g.next_object++;
    g.objects[id] = o;
    return handle(id);
}

// Puts the object into the slot for its kind and returns the one it replaces, so that the caller
// can select that one again later. A null result means that nothing was changed.
HGDIOBJ SelectObject(HDC dc_handle, HGDIOBJ object) {
    DeviceContext *dc = context_of(dc_handle);
    Object *o = object_of(key(object));
    if (dc == nullptr || o == nullptr) {
        return nullptr;
    }
    std::uintptr_t *slot = o->kind == ObjectKind::Font  ? &dc->font
                           : o->kind == ObjectKind::Pen ? &dc->pen
                                                        : &dc->brush;
    std::uintptr_t old = *slot;
    select_into(*slot, key(object));
    return handle(old);
}

// Refuses while any context still has the object selected: a pen in two contexts has a count of 2,
// and both must select another pen or be freed first. An unselected stock object reports success
// but stays, as others share it.
BOOL DeleteObject(HGDIOBJ object) {
    Object *o = object_of(key(object));
    if (o == nullptr || o->selected > 0) {
        return FALSE;
    }
    if (!o->stock) {
        ready().objects.erase(key(object));
    }
    return TRUE;
}

// Answers for fonts only. A null buffer asks for the size needed, and a small one gets just the
// first room bytes of the LOGFONT.
int GetObject(HGDIOBJ object, int room, void *buffer) {
    Object *o = object_of(key(object));
    if (o == nullptr || o->kind != ObjectKind::Font) {
        return 0;
    }
    if (buffer == nullptr) {
        return static_cast<int>(sizeof(LOGFONT));
    }
    int length = std::min(room, static_cast<int>(sizeof(LOGFONT)));
    if (length <= 0) {
        return 0;
    }
    std::memcpy(buffer, &o->font, static_cast<std::size_t>(length));
    return length;
}

int EnumFonts(HDC, const char *face, FONTENUMPROC procedure, LPARAM data) {
    if (procedure == nullptr) {
        return 0;
    }
    DesktopMetrics m = desktop_backend().metrics();
    std::vector<std::string> faces;
    for (const std::string &known : desktop_backend().font_faces()) {
        // A null face lists every font; a name must match exactly.
        if (face == nullptr || known == face) {
            faces.push_back(known);
        }
    }
    // A character desktop always offers a font: under the name asked for, or as Fixedsys when
    // there was none.
    if (m.character_cells && faces.empty()) {
        faces.push_back(face != nullptr && face[0] != '\0' ? face : "Fixedsys");
    }
    if (!m.character_cells && faces.empty() && face != nullptr && names_system_font(face)) {
        return enum_system_font(face, procedure, data);
    }
    int result = 0;
    for (const std::string &name : faces) {
        LOGFONT lf{};
        Object probe;
        probe.kind = ObjectKind::Font;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfPitchAndFamily = FIXED_PITCH;
        std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        // The probe takes its copy before the size is known. The measured height and average width
        // then go into lf, which is what the callback sees.
        probe.font = lf;
        TEXTMETRIC tm = font_metrics(&probe);
        lf.lfHeight = tm.tmHeight;
        lf.lfWidth = tm.tmAveCharWidth;
        result = procedure(&lf, &tm, RASTER_FONTTYPE | SCREEN_FONTTYPE, data);
        // A callback returns 0 to stop the listing. The last answer is also the result, and it
        // stays 0 when there was no font to list.
        if (result == 0) {
            break;
        }
    }
    return result;
}

BOOL GetTextMetrics(HDC dc_handle, TEXTMETRIC *metrics) {
    // Printer contexts are handled entirely by the printer code, so they are sorted out before the
    // lookup among the screen's own.
    if (printer_dc(dc_handle)) {
        return printer_text_metrics(dc_handle, metrics);
    }
    DeviceContext *dc = context_of(dc_handle);
    if (dc == nullptr || metrics == nullptr) {
        return FALSE;
    }
    *metrics = font_metrics(object_of(dc->font), dc->font);
    return TRUE;
}

BOOL GetTextExtentPoint(HDC dc_handle, const char *text, int length, SIZE *size) {
    DeviceContext *dc = context_of(dc_handle);
    // A null text is accepted as long as no length is claimed for it; a negative length counts as
    // 0.
    if (dc == nullptr || size == nullptr || (text == nullptr && length > 0)) {
        return FALSE;
    }
    int width = 0;
    int height = 0;
    std::string_view bytes(text != nullptr ? text : "",
                           static_cast<std::size_t>(std::max(length, 0)));
    DesktopMetrics m = desktop_backend().metrics();
    if (m.character_cells) {
        width = static_cast<int>(bytes.size()) * m.cell_width;
        height = m.cell_height;
    } else {
        desktop_backend().measure_text(bytes, backend_font(object_of(dc->font), dc->font), &width,
                                       &height);
    }
    *size = SIZE{width, height};
    return TRUE;
}

// The size starts at zero and a failed measurement leaves it so, which makes the result 0. The low
// word is the width and the high word the height.
DWORD GetTextExtent(HDC dc, const char *text, int length) {
    SIZE size{0, 0};
    GetTextExtentPoint(dc, text, length, &size);
    return static_cast<DWORD>(MAKELONG(size.cx, size.cy));
}

BOOL TextOut(HDC dc_handle, int x, int y, const char *text, int length) {
    if (printer_dc(dc_handle)) {
        return printer_text_out(dc_handle, x, y, text, length);
    }
    DeviceContext *dc = context_of(dc_handle);
    if (dc == nullptr || (text == nullptr && length > 0)) {
        return FALSE;
    }
    if (length <= 0) {
        return TRUE;
    }
    std::string_view bytes(text, static_cast<std::size_t>(length));
    BackendFont font = backend_font(object_of(dc->font), dc->font);
    BackendColour fg = wsys_colour(dc->text_colour);
    BackendColour bg = wsys_colour(dc->background);
    bool opaque = dc->background_mode != TRANSPARENT;
    DesktopBackend &backend = desktop_backend();
    // The whole text goes out for each piece from the same starting point and is only clipped
    // differently, so the parts join up across pieces.
    for (const BackendRect &piece : pieces_of(*dc)) {
        backend.draw_text(dc->origin.x + x, dc->origin.y + y, bytes, font, fg, bg, opaque, piece);
    }
    return TRUE;
}

COLORREF SetTextColor(HDC dc_handle, COLORREF colour) {
    DeviceContext *dc = context_of(dc_handle);
    if (dc == nullptr) {
        // 0 is also the value of black, so a caller cannot tell this failure from a black text
        // colour.
        return 0;
    }
    COLORREF old = dc->text_colour;
    dc->text_colour = colour;
    return old;
}

COLORREF SetBkColor(HDC dc_handle, COLORREF colour) {
    DeviceContext *dc = context_of(dc_handle);
    if (dc == nullptr) {
        return 0;
    }
    COLORREF old = dc->background;
    dc->background = colour;
    return old;
}

int SetBkMode(HDC dc_handle, int mode) {
    DeviceContext *dc = context_of(dc_handle);
    if (dc == nullptr) {
        return 0;
    }
    int old = dc->background_mode;
    // Only two modes are kept; anything other than TRANSPARENT is stored as OPAQUE.
    dc->background_mode = mode == TRANSPARENT ? TRANSPARENT : OPAQUE;
    return old;
}

COLORREF GetTextColor(HDC dc_handle) {
    DeviceContext *dc = context_of(dc_handle);
    return dc != nullptr ? dc->text_colour : 0;
}

COLORREF GetBkColor(HDC dc_handle) {
    DeviceContext *dc = context_of(dc_handle);
    return dc != nullptr ? dc->background : 0;
}

BOOL Rectangle(HDC dc_handle, int left, int top, int right, int bottom) {
    DeviceContext *dc = context_of(dc_handle);
    if (dc == nullptr) {
        return FALSE;
    }
    BackendRect area = desktop_rect(*dc, left, top, right, bottom);
    Object *brush = object_of(dc->brush);
    Object *pen = object_of(dc->pen);
    bool cells = desktop_backend().metrics().character_cells;
    // Filling and then outlining would touch the edge twice, and a second exclusive-or would turn
    // it back.
    if (dc->raster == R2_XORPEN || dc->raster == R2_NOT) {
        // The whole rectangle changes once, however the pen and brush are set.
        COLORREF colour = brush != nullptr && brush->style != PS_NULL ? brush->colour
                          : pen != nullptr                            ? pen->colour
                                                                      : 0;
        fill_with(*dc, area, colour);
        return TRUE;
    }
    if (brush != nullptr && brush->style != PS_NULL) {
        fill_with(*dc, area, brush->colour);
    }
    // On a character desktop a rectangle is just its fill, with no outline.
    if (!cells && pen != nullptr && pen->style != PS_NULL) {
        // Right and bottom lie outside the rectangle, hence the - 1. As a line leaves out its end
        // point, each corner is drawn by the line that starts there. For (0, 0) to (10, 5) the top
        // covers x 0 to 8, the right side y 0 to 3 at x = 9, the bottom x 9 to 1 at y = 4, and the
        // left side y 4 to 1.
        line_with(*dc, left, top, right - 1, top);
        line_with(*dc, right - 1, top, right - 1, bottom - 1);
        line_with(*dc, right - 1, bottom - 1, left, bottom - 1);
        line_with(*dc, left, bottom - 1, left, top);
    }
    return TRUE;
}

int FillRect(HDC dc_handle, const RECT *rect, HBRUSH brush_handle) {
    DeviceContext *dc = context_of(dc_handle);
    Object *brush = object_of(key(brush_handle));
    if (dc == nullptr || rect == nullptr || brush == nullptr || brush->kind != ObjectKind::Brush) {
        return 0;
    }
    // A null brush has nothing to paint, which counts as success.
    if (brush->style == PS_NULL) {
        return 1;
    }
    // This fill is a plain copy whatever SetROP2 has set, so the mode is put aside and restored
    // afterwards.
    int raster = dc->raster;
    dc->raster = R2_COPYPEN;
    fill_with(*dc, desktop_rect(*dc, rect->left, rect->top, rect->right, rect->bottom),
              brush->colour);
    dc->raster = raster;
    return 1;
}

int SetROP2(HDC dc_handle, int mode) {
    DeviceContext *dc = context_of(dc_handle);
    if (dc == nullptr) {
        return 0;
    }
    int old = dc->raster;
    dc->raster = mode;
    return old;
}

DWORD MoveTo(HDC dc_handle, int x, int y) {
    POINT previous{0, 0};
    MoveToEx(dc_handle, x, y, &previous);
    // The old position is packed into two 16-bit halves, x in the low one. For an unknown context
    // it is (0, 0).
    return static_cast<DWORD>(MAKELONG(previous.x, previous.y));
}

BOOL MoveToEx(HDC dc_handle, int x, int y, POINT *previous) {
    DeviceContext *dc = context_of(dc_handle);
    if (dc == nullptr) {
        return FALSE;
    }
    if (previous != nullptr) {
        *previous = dc->position;
    }
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc_handle, int x, int y) {
    DeviceContext *dc = context_of(dc_handle);
    if (dc == nullptr) {
        return FALSE;
    }
    line_with(*dc, dc->position.x, dc->position.y, x, y);
    // The end becomes the new position, even with a null pen, so a run of calls draws a connected
    // line; the point left out here is where the next one starts.
    dc->position = POINT{x, y};
    return TRUE;
}

COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
        return RGB(128, 128, 128);
    // Every other index, known or not, is black.
    default:
        return RGB(0, 0, 0);
    }
}

// Counts the fonts, pens and brushes that were created and not yet deleted. Stock objects are left
// out, so it is 0 once all of them have been cleaned up.
int gdi_live_objects() {
    int count = 0;
    for (const auto &[id, o] : ready().objects) {
        if (!o.stock) {
            ++count;
        }
    }
    return count;
}

}  // namespace quill
