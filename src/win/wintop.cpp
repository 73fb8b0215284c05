/*
 * Creates the frame window, runs the editor inside it and keeps the frame's size matched to the
 * character grid. WinMain creates the frame; on_create then measures the font's cell, fits the
 * frame and creates the two child windows. Later sizes pass through on_size, which derives the
 * grid from the client area and then fits the frame back to that grid. The globals below carry
 * this state, and in_resize and in_sizemove keep the program's own resizing and a drag in progress
 * from starting another round. A font change takes the same path with a size of zero.
 */
#include "win/wintop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "buffer/desktop_text.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/main.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "term/pcwin.h"
#include "term/tio.h"
#include "win/winbar.h"
#include "win/winchr.h"
#include "win/windefer.h"
#include "win/winpaint.h"
#include "win/wmenus.h"
#include "win/wqlset.h"

namespace quill {

HINSTANCE ghInstance = nullptr;
HINSTANCE ghPrevInstance = nullptr;
int gnCmdShow = 0;
HWND top_hWnd = nullptr;
HWND ghWnd = nullptr;
int char_space = 1;
int line_space = 1;
LOGFONT display_logfont{};
bool use_stock_font = false;
bool in_sizemove = false;
bool in_resize = false;
int frame_border = 0;
SIZE last_client_size{0, 0};
RECT sizemove_rect{0, 0, 0, 0};
// A starting value; on_create replaces it with the real status bar height before the frame is
// first fitted.
int bar_margin = 25;

namespace {

constexpr char FRAME_CLASS[] = "WinTopChrClass";
constexpr char WINDOW_TITLE[] = "Character Window";
constexpr int DROPPED_NAME_SIZE = 255;  // room for a dropped file's name
constexpr char FONT_SECTION[] = "DefaultFont";

// The client size that holds the grid, the scroll bar and the status bar.
int grid_client_width() {
    // With 80 columns of 8 pixels, a scroll bar of 16 and a border of 1 this gives 640 + 16 + 4 =
    // 660.
    return v_cols() * char_space + GetSystemMetrics(SM_CXVSCROLL) +
           4 * GetSystemMetrics(SM_CXBORDER);
}

int grid_client_height() {
    return v_rows() * line_space + bar_margin;
}

// Sets char_space and line_space from the extent of one "W", which stands for each character
// because the font has a fixed pitch. An extent of 0 becomes 1, so neither cell size is ever set
// to zero here.
void measure_cell(HWND window) {
    HDC hdc = GetDC(window);
    HFONT font = get_display_font();
    SelectObject(hdc, font);
    SIZE extent{0, 0};
    GetTextExtentPoint(hdc, "W", 1, &extent);
    char_space = extent.cx > 0 ? extent.cx : 1;
    line_space = extent.cy > 0 ? extent.cy : 1;
    // The display font has to be out of the device context before it is deleted, so a stock font
    // takes its place.
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    ReleaseDC(window, hdc);
    delete_display_font(font);
}

void read_frame_border() {
    int multiplier = 0;
    SystemParametersInfo(SPI_GETBORDER, 0, &multiplier, 0);
    frame_border = GetSystemMetrics(SM_CXBORDER) * multiplier;
}

// Passes a frame size on to the character window and the status bar. SendMessage returns after the
// receiver has handled the message, so both are done while the caller's in_resize is still set.
void resize_children(LPARAM size) {
    SendMessage(ghWnd, WM_SIZE, 0, size);
    SendMessage(bar_hWnd, WM_SIZE, 0, size);
}

LRESULT on_create(HWND window) {
    // Set here, since CreateWindow has not returned yet and fit_frame_to_grid does nothing while
    // top_hWnd is null.
    top_hWnd = window;
    last_client_size = {0, 0};  // a new frame: its first size always sizes the grid
    bar_margin = status_bar_height();
    load_logfont();
    apply_display_font();
    // The cell depends on the font loaded above, and the fit below depends on the cell and on
    // bar_margin, so these steps keep their order.
    measure_cell(window);
    // SetWindowPos sends WM_SIZE back to this window before it returns; the flag makes on_size
    // drop it.
    in_resize = true;
    fit_frame_to_grid();
    in_resize = false;
    create_char_window(ghInstance, SW_SHOW);
    create_bar_window(ghPrevInstance, ghInstance, SW_SHOW);
    DragAcceptFiles(window, TRUE);
    win_init_file_history();
    return 0;
}

LRESULT on_size(HWND window, WPARAM type, LPARAM size) {
    // A minimized frame has no useful client size, so the grid and last_client_size stay as they
    // are.
    if (type == SIZE_MINIMIZED) {
        return DefWindowProc(window, WM_SIZE, type, size);
    }
    // Sizes during a drag are skipped as well; on_exit_sizemove sends one WM_SIZE for the final
    // size.
    if ((type != SIZE_RESTORED && type != SIZE_MAXIMIZED) || in_resize || in_sizemove) {
        return 0;
    }
    SIZE client{LOWORD(static_cast<std::uintptr_t>(size)),
                HIWORD(static_cast<std::uintptr_t>(size))};
    if (size != 0 && client.cx == last_client_size.cx && client.cy == last_client_size.cy &&
        !GetSystemMetrics(SM_GRIDFILLSFRAME)) {
        // The same client size again (a frame that fills the desktop keeps its size): the grid
        // stays as it is, also when the options set it smaller. On a terminal the grid always
        // settles back to the terminal's size.
        return 0;
    }
    in_resize = true;
    // A size of 0 asks for a new fit to the last known client size, as win_display_font_changed
    // does after the cell has changed.
    if (size != 0) {
        last_client_size = client;
    }
    // The grid comes first, because fit_frame_to_grid reads v_cols and v_rows to work out the
    // frame. Room left over beyond whole cells is then trimmed: a grid area 645 pixels wide with
    // cells of 8 holds 80 columns and gives 5 pixels back.
    win_set_size(last_client_size.cx, last_client_size.cy);
    read_frame_border();
    fit_frame_to_grid();
    resize_children(size);
    in_resize = false;
    return 0;
}

void on_exit_sizemove(HWND window) {
    // Cleared before the WM_SIZE below, which on_size would otherwise ignore.
    in_sizemove = false;
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height. A drag that
    // only moved the frame leaves them equal and causes no resizing.
    if (client.right != sizemove_rect.right || client.bottom != sizemove_rect.bottom) {
        SendMessage(window, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(client.right - client.left, client.bottom - client.top));
    }
}

// Takes the first dropped file and ignores further ones. The name is copied out before DragFinish
// releases the handle; the zeroed buffer has a spare byte, so the name stays terminated and is
// empty when nothing was copied.
void on_drop(HDROP drop) {
    char name[DROPPED_NAME_SIZE + 1] = {};
    DragQueryFile(drop, 0, name, DROPPED_NAME_SIZE);
    DragFinish(drop);
    if (name[0] != '\0') {
        wmenu_drag_file(name);
    }
}

void on_command(WPARAM id) {
    wmenu_command(LOWORD(id));
}

void on_destroy() {
    free_screen_mem();
    free_label_font();
    free_pcwin_memory();
    Ctl3dUnregister(ghInstance);
    // Puts WM_QUIT in the queue, which ends the message loop in WinMain with code 0.
    PostQuitMessage(0);
}

}  // namespace

// Returns null when the class or the window cannot be created. WM_CREATE is handled inside
// CreateWindow, so on success top_hWnd is set and the children have been created before the frame
// is shown.
HWND create_top_window(HINSTANCE previous, HINSTANCE instance, int show) {
    if (previous == nullptr) {
        WNDCLASS frame_class{};
        frame_class.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        frame_class.lpfnWndProc = TOPWNDPROC;
        frame_class.hInstance = instance;
        frame_class.hbrBackground = GetStockObject(WHITE_BRUSH);
        frame_class.lpszClassName = FRAME_CLASS;
        if (!RegisterClass(&frame_class)) {
            return nullptr;
        }
    }
    HWND frame = CreateWindow(FRAME_CLASS, WINDOW_TITLE, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                              win_load_main_menu(), instance, nullptr);
    if (frame != nullptr) {
        ShowWindow(frame, show);
        UpdateWindow(frame);
    }
    return frame;
}

LRESULT TOPWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        return on_create(window);
    case WM_SIZE:
        return on_size(window, wparam, lparam);
    case WM_ENTERSIZEMOVE:
        // A minimized frame can be moved but has no grid to refit, so the flag stays clear for it.
        if (!IsIconic(window)) {
            in_sizemove = true;
        }
        GetClientRect(window, &sizemove_rect);
        return 0;
    case WM_EXITSIZEMOVE:
        on_exit_sizemove(window);
        return 0;
    // The frame may hold the focus, but typing and pasting belong to the character window.
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_PASTE:
        return SendMessage(ghWnd, message, wparam, lparam);
    case WM_COMMAND:
        // A true result means the command was put off, so it must not run here too.
        if (!win_defer_while_typing(window, message, wparam, lparam)) {
            on_command(wparam);
        }
        return 0;
    case WM_MENUSELECT:
        // Opening a popup refreshes the Paste item, since another program may have changed the
        // clipboard in the meantime.
        if (LOWORD(static_cast<std::uintptr_t>(lparam)) & MF_POPUP) {
            win_set_menu_status();
        }
        return 0;
    case WM_CLOSE:
        // Closing takes the same way as the Exit item, with its question about unsaved text. The
        // frame is not destroyed here: WinMain does that once win_api_main has returned.
        SendMessage(window, WM_COMMAND, IDM_FILE_EXIT, 0);
        return 0;
    case WM_DROPFILES:
        // A drop that was put off keeps its handle: DragFinish is called in on_drop and not here.
        if (!win_defer_while_typing(window, message, wparam, lparam)) {
            on_drop(reinterpret_cast<HDROP>(wparam));
        }
        return 0;
    case WM_DESTROY:
        on_destroy();
        return 0;
    default:
        return DefWindowProc(window, message, wparam, lparam);
    }
}

int WinMain(HINSTANCE instance, HINSTANCE previous, int argc, char **argv, int show) {
    ghInstance = instance;
    ghPrevInstance = previous;
    gnCmdShow = show;
    Ctl3dRegister(instance);
    Ctl3dAutoSubclass(instance);
    if (previous == nullptr && !register_char_class(instance)) {
        return 0;
    }
    create_top_window(previous, instance, show);
    // The windows have sized themselves: every later size change redraws the text.
    resize_count = std::max<std::int16_t>(resize_count, 2);
    win_api_main(argc, argv);
    // Leads to on_destroy, whose quit message ends the loop below. Messages queued before it are
    // still dispatched.
    DestroyWindow(top_hWnd);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}

// Fills display_logfont from the settings, or selects the stock font when no face name is stored.
// "NONE" is the default returned for a missing key, so it doubles as the mark for no font.
void load_logfont() {
    char face[LF_FACESIZE] = {};
    GetPrivateProfileString(FONT_SECTION, "FaceName", "NONE", face, sizeof face, SETTINGS_FILE);
    if (std::strcmp(face, "NONE") == 0) {
        use_stock_font = true;
        return;
    }
    use_stock_font = false;
    display_logfont = LOGFONT{};
    std::memcpy(display_logfont.lfFaceName, face, sizeof face);
    auto number = [](const char *key) {
        return GetPrivateProfileInt(FONT_SECTION, key, 0, SETTINGS_FILE);
    };
    auto byte = [&](const char *key) { return static_cast<BYTE>(number(key)); };
    display_logfont.lfHeight = number("Height");
    display_logfont.lfWidth = number("Width");
    display_logfont.lfEscapement = number("Escapement");
    display_logfont.lfOrientation = number("Orientation");
    display_logfont.lfWeight = number("Weight");
    display_logfont.lfCharSet = byte("CharSet");
    display_logfont.lfOutPrecision = byte("OutPrecision");
    display_logfont.lfClipPrecision = byte("ClipPrecision");
    display_logfont.lfQuality = byte("Quality");
    display_logfont.lfPitchAndFamily = byte("PitchAndFamily");
    display_logfont.lfItalic = display_logfont.lfUnderline = display_logfont.lfStrikeOut = 0;
    // A missing PitchAndFamily key reads as 0, which lacks the FIXED_PITCH bit and so falls back
    // to the stock font as well. The grid relies on cells of equal width.
    if (!(display_logfont.lfPitchAndFamily & FIXED_PITCH)) {
        MessageBox(
            nullptr,
            "Only fixed pitch fonts can\nbe used with QUILL.\nSetting to default fixed font.",
            "Error in QUILL.INI", MB_OK | MB_ICONEXCLAMATION);
        use_stock_font = true;
    }
}

// Writes the settings but leaves display_logfont alone; load_logfont has to follow for the running
// program to use the font.
void save_logfont(const LOGFONT &font) {
    struct Key {
        const char *name;
        int value;
    };
    const Key keys[] = {{"Height", font.lfHeight},
                        {"Width", font.lfWidth},
                        {"Escapement", font.lfEscapement},
                        {"Orientation", font.lfOrientation},
                        {"Weight", font.lfWeight},
                        {"CharSet", font.lfCharSet},
                        {"OutPrecision", font.lfOutPrecision},
                        {"ClipPrecision", font.lfClipPrecision},
                        {"Quality", font.lfQuality},
                        {"PitchAndFamily", font.lfPitchAndFamily}};
    use_stock_font = false;
    WritePrivateProfileString(FONT_SECTION, "FaceName", font.lfFaceName, SETTINGS_FILE);
    for (const Key &key : keys) {
        // Enough for a 32-bit value: "-2147483648" takes 11 characters and the terminator.
        char value[16];
        std::snprintf(value, sizeof value, "%d", key.value);
        WritePrivateProfileString(FONT_SECTION, key.name, value, SETTINGS_FILE);
    }
}

void apply_display_font() {
    if (!use_stock_font) {
        desktop_use_cell_font(display_logfont.lfFaceName, display_logfont.lfHeight);
    }
}

void win_display_font_changed() {
    apply_display_font();
    if (top_hWnd == nullptr) {
        return;
    }
    // Without a new measurement the WM_SIZE below would divide the client area by the old font's
    // cell.
    measure_cell(top_hWnd);
    SendMessage(top_hWnd, WM_SIZE, SIZE_RESTORED, 0);  // the grid again from the client's size
}

// Gives a font to be returned through delete_display_font. use_stock_font must not change between
// the two calls, because it decides there whether the font is the caller's to delete.
HFONT get_display_font() {
    if (use_stock_font) {
        return GetStockObject(ANSI_FIXED_FONT);
    }
    return CreateFontIndirect(&display_logfont);
}

void delete_display_font(HFONT font) {
    if (!use_stock_font && font != nullptr) {
        DeleteObject(font);
    }
}

// Works in two passes. The first sets a size estimated from the system metrics; the second
// measures the client area that came out and adds the difference. If the grid needs 660 pixels and
// the client has 656, the error of 4 widens the frame by 4. The top left corner stays in place.
// Callers set in_resize around it, or the WM_SIZE messages it causes would compute the grid anew.
void fit_frame_to_grid() {
    if (top_hWnd == nullptr) {
        return;
    }
    int border = GetSystemMetrics(SM_CXBORDER);
    int width = v_cols() * char_space + (2 * border + frame_border) +
                (2 * border + frame_border + GetSystemMetrics(SM_CXVSCROLL));
    int height = v_rows() * line_space +
                 (GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION) + frame_border) +
                 (frame_border + bar_margin);
    RECT frame;
    GetWindowRect(top_hWnd, &frame);
    SetWindowPos(top_hWnd, nullptr, frame.left, frame.top, width, height, SWP_NOZORDER);
    RECT client;
    GetClientRect(top_hWnd, &client);
    int width_error = grid_client_width() - (client.right - client.left);
    int height_error = grid_client_height() - (client.bottom - client.top);
    SetWindowPos(top_hWnd, nullptr, frame.left, frame.top, width + width_error,
                 height + height_error, SWP_NOZORDER);
}

void win_char_resize() {
    in_resize = true;
    fit_frame_to_grid();
    // No client size is at hand here, so the children get 0.
    resize_children(0);
    in_resize = false;
}

void set_win_title() {
    if (top_hWnd == nullptr) {
        return;
    }
    // Either name may be null or empty; both cases end up as "[NO FILE]".
    const char *chosen = win_quill_settings.full_path ? origname.fullpath : origname.file;
    const char *title = chosen != nullptr ? chosen : "";
    SetWindowText(top_hWnd, title[0] != '\0' ? title : "[NO FILE]");
}

void win_show_messages(const char *text) {
    // The messages hold the text's bytes; the box shows UTF-8.
    MessageBox(top_hWnd, text_to_desktop(text).c_str(), "vi", MB_OK | MB_ICONINFORMATION);
}

void wintop_reset() {
    ghInstance = ghPrevInstance = nullptr;
    gnCmdShow = 0;
    top_hWnd = ghWnd = nullptr;
    char_space = line_space = 1;
    display_logfont = LOGFONT{};
    use_stock_font = false;
    in_sizemove = in_resize = false;
    frame_border = 0;
    last_client_size = {0, 0};
    sizemove_rect = {0, 0, 0, 0};
    bar_margin = 25;
}

}  // namespace quill
