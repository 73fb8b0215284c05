/*
 * Shows a plain text help file in a modal, full-frame viewer with a list of topics, scrolling and
 * a text search. WinHelp reads the file, wraps it to the frame's width, creates the window and
 * runs its own message loop until the viewer is done. The window procedure finds its state through
 * one static pointer to a Viewer on WinHelp's stack, so that pointer is set before the window is
 * created and put back before WinHelp returns. Key, character and mouse handlers change the mark
 * or the top line, then keep_in_range corrects both and asks for a repaint. Lines starting with "#
 * " are the topics.
 */
#include "platform/help.h"
#include "platform/cell_text.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/dialogs.h"
#include "platform/gdi.h"

namespace quill {

namespace {

constexpr const char *VIEWER_CLASS = "QuillHelpViewer";
constexpr COLORREF PAPER = RGB(255, 255, 255);
constexpr COLORREF INK = RGB(0, 0, 0);
constexpr COLORREF HILITE_FACE = RGB(0, 0, 128);
constexpr COLORREF HILITE_INK = RGB(255, 255, 255);
constexpr COLORREF STATUS_FACE = RGB(192, 192, 192);

// State of one run of the viewer. topics holds indices into lines, so the two must be rebuilt
// together; chosen is an index into topics, not a line number.
struct Viewer {
    std::vector<std::string> lines;
    std::vector<std::size_t> topics;
    bool contents = true;  // showing the list of topics
    int chosen = 0;        // the topic marked in the contents
    // Both views share this one number, so after a switch between them it has to go through
    // keep_in_range.
    int top = 0;           // first line shown of the text (or of the contents)
    bool asking = false;   // the search prompt is open
    std::string typed;     // the text being typed after "/"
    // Kept after the prompt closes, for "n" and for Enter on an empty prompt.
    std::string last_search;
    std::string note;  // shown on the bottom row until the next key
    // Ends the loop in WinHelp; the handlers set it and leave destroying the window to WinHelp.
    bool done = false;
    std::vector<std::string> unwrapped;  // the file's lines, before wrapping to the width
    HWND frame = nullptr;                // the window the viewer covers
};

Viewer *viewer = nullptr;  // the one running (the viewer is modal)

// Measures the window in character cells. The lower bounds keep the divisions here and in the
// callers away from zero, and leave at least one row of text above the status row.
void cell_size(HWND window, int *width, int *height, int *columns, int *rows) {
    HDC dc = GetDC(window);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(window, dc);
    *width = std::max(tm.tmAveCharWidth, 1);
    *height = std::max(tm.tmHeight, 1);
    RECT client;
    GetClientRect(window, &client);
    *columns = std::max(client.right / *width, 1);
    *rows = std::max(client.bottom / *height, 2);
}

int text_rows(HWND window) {
    int w, h, columns, rows;
    cell_size(window, &w, &h, &columns, &rows);
    return rows - 1;  // the bottom row is the status row
}

// Drops the "# " that help_topics found at the start of the line, so the line has at least two
// characters. topic must be a valid index into topics.
std::string topic_title(const Viewer &v, std::size_t topic) {
    return v.lines[v.topics[topic]].substr(2);
}

int item_count(const Viewer &v) {
    return v.contents ? static_cast<int>(v.topics.size()) : static_cast<int>(v.lines.size());
}

// To be called after any change to chosen, top or the view: handlers may step past either end and
// rely on this to pull the values back. It also requests the repaint.
void keep_in_range(HWND window, Viewer &v) {
    int rows = text_rows(window);
    if (v.contents) {
        v.chosen = std::clamp(v.chosen, 0, std::max(static_cast<int>(v.topics.size()) - 1, 0));
        if (v.chosen < v.top) {
            v.top = v.chosen;
        }
        // The contents view loses two more rows to its title and the blank row under it. With 24
        // text rows 22 topics fit, so moving the mark to 30 from top 0 gives top 30 - 22 + 1 = 9,
        // and topics 9 to 30 show.
        if (v.chosen >= v.top + rows - 2) {
            v.top = v.chosen - (rows - 2) + 1;
        }
    }
    // The last page stays full: 100 lines in 24 rows allow a top of at most 76. A text shorter
    // than the window gives 0.
    v.top = std::clamp(v.top, 0, std::max(item_count(v) - (v.contents ? rows - 2 : rows), 0));
    InvalidateRect(window, nullptr, FALSE);
}

void paint_viewer(HWND window) {
    Viewer &v = *viewer;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    int cw, ch, columns, rows;
    cell_size(window, &cw, &ch, &columns, &rows);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(PAPER);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    // Draws one row from the left edge. A lit row takes the highlight colours and ignores face.
    auto put = [&](int row, std::string text, bool lit, COLORREF face) {
        text = fit_cells(text, columns);
        SetTextColor(dc, lit ? HILITE_INK : INK);
        SetBkColor(dc, lit ? HILITE_FACE : face);
        TextOut(dc, 0, row * ch, text.c_str(), static_cast<int>(text.size()));
    };
    int body = rows - 1;
    if (v.contents) {
        put(0, " Contents", false, PAPER);
        for (int row = 2; row < body; ++row) {
            // Topics start on row 2, so with top 9 that row shows topic 9. The mouse handler uses
            // the same sum to turn a click back into a topic.
            int topic = v.top + row - 2;
            if (topic >= static_cast<int>(v.topics.size())) {
                break;
            }
            put(row, "   " + topic_title(v, static_cast<std::size_t>(topic)), topic == v.chosen,
                PAPER);
        }
    } else {
        for (int row = 0; row < body; ++row) {
            int line = v.top + row;
            if (line >= static_cast<int>(v.lines.size())) {
                break;
            }
            const std::string &text = v.lines[static_cast<std::size_t>(line)];
            bool heading = text.rfind("# ", 0) == 0;
            put(row, heading ? text.substr(2) : text, heading, PAPER);
        }
    }
    // The bottom row shows one thing at a time: an open prompt comes before a note, and a note
    // before the key hints.
    std::string status;
    if (v.asking) {
        status = "/" + v.typed;
    } else if (!v.note.empty()) {
        status = v.note;
    } else if (v.contents) {
        status = " Enter: read the topic   /: search   Esc: close";
    } else {
        status = " Arrows, PgUp, PgDn, Space: scroll  /: search  n: again  c: contents  Esc: back";
    }
    put(rows - 1, status, false, STATUS_FACE);
    EndPaint(window, &paint);
}

// Compares byte by byte. The casts matter because tolower is undefined for negative char values,
// which bytes above 127 can be. An empty wanted would match every line; search turns that away
// first.
bool contains_without_case(const std::string &text, const std::string &wanted) {
    auto it =
        std::search(text.begin(), text.end(), wanted.begin(), wanted.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    return it != text.end();
}

// Searches the text for wanted after the top line, wrapping around; shows the line found.
void search(HWND window, Viewer &v, const std::string &wanted) {
    if (wanted.empty()) {
        v.note = " No previous search";
        return;
    }
    v.last_search = wanted;
    int count = static_cast<int>(v.lines.size());
    int start = v.contents ? -1 : v.top;
    for (int n = 1; n <= count; ++n) {
        int line = (start + n) % count;
        if (contains_without_case(v.lines[static_cast<std::size_t>(line)], wanted)) {
            v.contents = false;
            v.top = line;
            keep_in_range(window, v);
            return;
        }
    }
    v.note = " Not found: " + wanted;
}

void open_topic(HWND window, Viewer &v, int topic) {
    if (topic < 0 || topic >= static_cast<int>(v.topics.size())) {
        return;
    }
    v.contents = false;
    v.top = static_cast<int>(v.topics[static_cast<std::size_t>(topic)]);
    keep_in_range(window, v);
}

// Handles the keys that move; other keys return without a repaint, as their characters arrive
// separately in viewer_char.
void viewer_key(HWND window, Viewer &v, WPARAM key) {
    int rows = text_rows(window);
    int step = v.contents ? 1 : 0;
    switch (key) {
    case VK_UP:
        v.contents ? --v.chosen : --v.top;
        break;
    case VK_DOWN:
        v.contents ? ++v.chosen : ++v.top;
        break;
    case VK_PRIOR:
        // A page of text is one line less than the window shows, so the last line read stays in
        // view. The contents move by a full page of topics.
        v.contents ? v.chosen -= rows - 2 : v.top -= rows - 1;
        break;
    case VK_NEXT:
        v.contents ? v.chosen += rows - 2 : v.top += rows - 1;
        break;
    case VK_HOME:
        v.chosen = v.top = 0;
        break;
    case VK_END:
        // One past the last line is deliberate here: keep_in_range brings it back to the last full
        // page.
        v.contents ? v.chosen = item_count(v) - 1 : v.top = item_count(v);
        break;
    default:
        (void)step;
        return;
    }
    keep_in_range(window, v);
}

void viewer_char(HWND window, Viewer &v, unsigned char c) {
    // While the prompt is open it takes every character, so "q", "n" or "c" are typed and do not
    // act as commands.
    if (v.asking) {
        if (c == 13) {
            v.asking = false;
            // Enter on an empty prompt repeats the last search; if there was none, search leaves a
            // note saying so.
            search(window, v, v.typed.empty() ? v.last_search : v.typed);
        } else if (c == 27) {
            v.asking = false;
        } else if (c == 8) {
            // Backspace with nothing left to delete closes the prompt.
            if (v.typed.empty()) {
                v.asking = false;
            } else {
                v.typed.pop_back();
            }
        } else if (c >= 32 && v.typed.size() < 80) {
            v.typed += static_cast<char>(c);
        }
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    switch (c) {
    case 27:
        // Esc goes back one level: from the text to the contents, and from there out of the
        // viewer.
        if (v.contents) {
            v.done = true;
        } else {
            v.contents = true;
        }
        break;
    case 13:
        if (v.contents) {
            open_topic(window, v, v.chosen);
        } else {
            ++v.top;
        }
        break;
    case '/':
        v.asking = true;
        v.typed.clear();
        break;
    case 'n':
        search(window, v, v.last_search);
        break;
    case 'c':
    case 8:
        v.contents = true;
        break;
    case ' ':
        if (!v.contents) {
            v.top += text_rows(window) - 1;
        }
        break;
    case 'q':
        v.done = true;
        break;
    default:
        break;
    }
    keep_in_range(window, v);
}

// The viewer covers its frame (or the desktop): the text is wrapped at blanks to that width (a
// frame and a scroll-free column); returns the area.
RECT fit_to_frame(Viewer &v) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (v.frame != nullptr && IsWindow(v.frame)) {
        GetWindowRect(v.frame, &area);
    }
    // The screen's device context is used because on the first call the viewer's window does not
    // exist yet.
    HDC dc = GetDC(nullptr);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(nullptr, dc);
    // Two columns are held back and at least 20 are kept, so a frame 80 cells wide wraps at 78.
    int columns = std::max((area.right - area.left) / std::max(tm.tmAveCharWidth, 1) - 2, 20);
    std::vector<std::string> wrapped;
    // Wrapping starts from the unwrapped lines each time, so a wider frame joins again what a
    // narrower one had split.
    for (std::string line : v.unwrapped) {
        while (text_cell_count(line) > columns) {
            std::size_t fits = cells_prefix(line, columns);
            // The search for a blank includes the position just after the part that fits, so a
            // word ending exactly at the edge is not pushed to the next line.
            std::size_t cut = line.rfind(' ', fits);
            if (cut == std::string::npos || cut == 0) {
                // With no blank to cut at, or just one at the very start, the line is cut in
                // mid-word. At least one byte is taken, or the loop would never end.
                cut = std::max<std::size_t>(fits, 1);
            }
            wrapped.push_back(line.substr(0, cut));
            line.erase(0, cut);
            while (!line.empty() && line.front() == ' ') {
                line.erase(0, 1);
            }
        }
        wrapped.push_back(line);
    }
    v.lines.swap(wrapped);
    // Wrapping moves the headings to other line numbers, so the topic indices are found again.
    v.topics = help_topics(v.lines);
    return area;
}

LRESULT viewer_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (viewer == nullptr) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    Viewer &v = *viewer;
    switch (message) {
    case WM_PAINT:
        paint_viewer(window);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, since paint_viewer fills the whole client area itself.
        return 1;
    case WM_KEYDOWN:
        v.note.clear();
        if (!v.asking) {
            viewer_key(window, v, wParam);
        }
        return 0;
    case WM_CHAR:
        v.note.clear();
        // Characters above 0xFF become 0, which viewer_char ignores both in the prompt and as a
        // command.
        viewer_char(window, v, wParam < 0x100 ? static_cast<unsigned char>(wParam) : 0);
        return 0;
    case WM_LBUTTONDOWN: {
        int cw, ch, columns, rows;
        cell_size(window, &cw, &ch, &columns, &rows);
        int row = MAKEPOINT(lParam).y / ch;
        if (v.contents && row >= 2 && row < rows - 1) {
            v.chosen = v.top + row - 2;
            if (v.chosen < static_cast<int>(v.topics.size())) {
                open_topic(window, v, v.chosen);
            }
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // The high word is signed: positive values move towards the start. A value of 2 moves the
        // mark up two topics or the text up six lines.
        int steps = static_cast<std::int16_t>(HIWORD(wParam));
        v.contents ? v.chosen -= steps : v.top -= 3 * steps;
        keep_in_range(window, v);
        return 0;
    }
    case WM_CLOSE:
        v.done = true;
        return 0;
    case WM_DISPLAYCHANGE: {
        // The desktop changed size: the viewer covers its frame again, the text wrapped anew.
        RECT area = fit_to_frame(v);
        // Moved before keep_in_range, which measures the window to learn how many rows there are
        // now.
        MoveWindow(window, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   TRUE);
        keep_in_range(window, v);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void register_viewer_class() {
    WNDCLASS existing;
    // WinHelp calls this each time; a class registered by an earlier call is kept.
    if (GetClassInfo(nullptr, VIEWER_CLASS, &existing)) {
        return;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = viewer_procedure;
    wc.lpszClassName = VIEWER_CLASS;
    RegisterClass(&wc);
}

HWND top_level_of(HWND window) {
    while (window != nullptr && GetParent(window) != nullptr) {
        window = GetParent(window);
    }
    return window;
}

}  // namespace

// Looks for "# " at the very start of a line, so "## Keys" and "#Keys" are ordinary text.
std::vector<std::size_t> help_topics(const std::vector<std::string> &lines) {
    std::vector<std::size_t> topics;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("# ", 0) == 0) {
            topics.push_back(i);
        }
    }
    return topics;
}

BOOL WinHelp(HWND owner, const char *help_file, UINT command, DWORD) {
    // The viewer is modal and has closed by the time WinHelp returns, so a quit request has
    // nothing to do.
    if (command == HELP_QUIT) {
        return TRUE;
    }
    Viewer v;
    std::ifstream in(help_file != nullptr ? help_file : "");
    if (!in) {
        std::string text = std::string("Cannot open the help file ") +
                           (help_file != nullptr ? help_file : "") + ".";
        MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        for (char &c : line) {
            if (c == '\t') {
                c = ' ';
            }
        }
        v.lines.push_back(line);
    }
    if (v.lines.empty()) {
        v.lines.push_back("");
    }
    v.topics = help_topics(v.lines);
    // Without topics the contents would be an empty list, so the viewer opens straight on the
    // text.
    if (v.topics.empty()) {
        v.contents = false;
    }
    register_viewer_class();
    v.frame = top_level_of(owner);
    v.unwrapped = v.lines;
    RECT area = fit_to_frame(v);
    // Remembers a viewer that is already running, so a nested call can hand the pointer back. It
    // is set before CreateWindow so that messages sent during creation already find their state.
    Viewer *outer = viewer;
    viewer = &v;
    HWND window = CreateWindow(VIEWER_CLASS, "Help", WS_POPUP | WS_CAPTION | WS_BORDER, area.left,
                               area.top, area.right - area.left, area.bottom - area.top, nullptr,
                               nullptr, nullptr, nullptr);
    if (window == nullptr) {
        viewer = outer;
        return FALSE;
    }
    HWND frame = v.frame;
    HWND previous_focus = GetFocus();
    // Remembers whether this call disabled the frame: one that was disabled before must stay so
    // afterwards.
    bool owner_enabled = frame != nullptr && IsWindowEnabled(frame);
    if (owner_enabled) {
        EnableWindow(frame, FALSE);
    }
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    MSG message;
    while (!v.done && IsWindow(window)) {
        if (!GetMessage(&message, nullptr, 0, 0)) {
            // A quit message ends this inner loop but is meant for the program's own loop, so it
            // is posted again with the same exit code.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (message.message == WM_CLOSE && message.hwnd != window) {
            // The desktop is closing: the viewer goes first, the request stays.
            PostMessage(message.hwnd, message.message, message.wParam, message.lParam);
            break;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    if (owner_enabled && IsWindow(frame)) {
        EnableWindow(frame, TRUE);
    }
    if (IsWindow(window)) {
        DestroyWindow(window);
    }
    // Restored after the window is destroyed, so messages sent during destruction still find v,
    // and before v goes out of scope.
    viewer = outer;
    // The window that had the focus may have been destroyed while the viewer ran.
    if (IsWindow(previous_focus)) {
        SetFocus(previous_focus);
    }
    return TRUE;
}

}  // namespace quill
