/*
 * Lays out a message box as a DialogTemplate in dialog units. The text is wrapped to a share of
 * the desktop's width, each line and button label is measured in pixels in the system font, and
 * the sizes are turned into units, rounded up, by the dialog base units. Icon, text and button row
 * are then placed from those sizes. The two icon functions translate between the MB_ICON types and
 * the names that icon statics carry, through one table.
 */
#include "platform/pixel_dialogs.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/look3d.h"
#include "platform/pixel_metrics.h"

namespace quill {

namespace {

// Dialog units.
constexpr int MARGIN = 8;          // round the box's contents
constexpr int ICON_GAP = 8;        // between the icon and the text
constexpr int BUTTON_WIDTH = 40;   // at least
constexpr int BUTTON_HEIGHT = 14;  //
constexpr int BUTTON_GAP = 6;      // between two buttons
constexpr int LABEL_PADDING = 12;  // round a button's label, together

struct IconName {
    UINT type;
    const char *name;
};

constexpr IconName ICON_NAMES[] = {
    {MB_ICONSTOP, "IDI_HAND"},
    {MB_ICONQUESTION, "IDI_QUESTION"},
    {MB_ICONEXCLAMATION, "IDI_EXCLAMATION"},
    {MB_ICONINFORMATION, "IDI_ASTERISK"},
};

// Measures in the same system font the template asks for, so that the sizes worked out here fit
// what the dialog draws.
int text_width(const std::string &text) {
    int width = 0;
    int height = 0;
    desktop_backend().measure_text(text, system_font(desktop_backend().metrics()), &width, &height);
    return width;
}

// A horizontal dialog unit is a quarter of the base width. Rounding up keeps the last pixels: with
// base 8, 50 pixels give 207 / 8 = 25 units and 51 give 211 / 8 = 26.
int units_across(int pixels, int base) {
    return (pixels * 4 + base - 1) / base;
}

int units_down(int pixels, int base) {
    return (pixels * 8 + base - 1) / base;
}

// Drops the mnemonic marks, which take no room when drawn: "&Yes" gives "Yes", "A&&B" gives "A&B",
// and a lone '&' at the end stays.
std::string label_text(const char *label) {
    std::string shown;
    for (const char *c = label; *c != '\0'; ++c) {
        if (*c == '&' && c[1] != '\0') {
            ++c;
        }
        shown += *c;
    }
    return shown;
}

// The length of the longest start of line, cut between whole characters, at most room wide.
std::size_t fitting_prefix(const std::string &line, int room,
                           const std::function<int(const std::string &)> &width_of) {
    std::size_t fits = line.size();
    while (fits > 0 && width_of(line.substr(0, fits)) > room) {
        --fits;
        // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to that
        // character's first byte.
        while (fits > 0 && (static_cast<unsigned char>(line[fits]) & 0xC0) == 0x80) {
            --fits;
        }
    }
    return fits;
}

}  // namespace

std::vector<std::string> wrap_text_lines(const std::string &text, int room,
                                         const std::function<int(const std::string &)> &width_of) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With room at least 1, an empty line of width 0 is not too wide, which lets the inner loop
    // end.
    room = std::max(room, 1);
    // The test includes the end of the text, so empty text gives one empty line and a final line
    // break gives an empty last line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        while (width_of(line) > room) {
            std::size_t fits = fitting_prefix(line, room, width_of);
            // The search starts at the byte after the fitting part, since a blank there is not
            // printed. With room 7 and characters 1 wide, "one two three" is cut at 7 into "one
            // two" and, its blank removed, "three".
            std::size_t cut = line.rfind(' ', fits);
            if (cut == std::string::npos || cut == 0) {
                // No blank, or just a leading one, means a cut inside the word. At least one byte
                // is taken, so that the loop moves on even when nothing fits.
                cut = std::max<std::size_t>(fits, 1);
            }
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
            line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string message_box_icon_name(UINT type) {
    for (const IconName &icon : ICON_NAMES) {
        // The type also carries button and default flags, so only its icon bits are compared.
        if ((type & MB_ICONMASK) == icon.type) {
            return icon.name;
        }
    }
    return "";
}

UINT message_box_icon_of(const std::string &name) {
    for (const IconName &icon : ICON_NAMES) {
        if (name == icon.name) {
            return icon.type;
        }
    }
    return 0;
}

DialogTemplate pixel_message_box_template(const std::string &text, const std::string &caption,
                                          UINT type, const std::vector<MessageBoxButton> &buttons) {
    DesktopMetrics m = desktop_backend().metrics();
    LONG base = GetDialogBaseUnits();
    int across = std::max<int>(LOWORD(base), 1);
    int down = std::max<int>(HIWORD(base), 1);
    std::vector<std::string> lines =
        wrap_text_lines(text, std::max(m.width * 5 / 8, 8 * across), text_width);
    int line_pixels = 0;
    std::string shown;
    for (const std::string &line : lines) {
        line_pixels = std::max(line_pixels, text_width(line));
        shown += (shown.empty() ? "" : "\n") + line;
    }
    std::string icon = message_box_icon_name(type);
    int icon_across = icon.empty() ? 0 : units_across(look_icon_size(), across);
    int icon_down = icon.empty() ? 0 : units_down(look_icon_size(), down);
    int text_x = MARGIN + (icon.empty() ? 0 : icon_across + ICON_GAP);
    // Rounded up with a unit to spare, so the field is no narrower than the widest line.
    int text_across = units_across(line_pixels, across) + 1;
    int text_down = static_cast<int>(lines.size()) * 8;
    int body = std::max(text_down, icon_down);
    // A text shorter than the icon is centred beside it: 8 units of text by a 20-unit icon start
    // at 8 + (20 - 8) / 2 = 14.
    int text_y = MARGIN + (body - text_down) / 2;

    std::vector<int> widths;
    int row = 0;
    for (const MessageBoxButton &b : buttons) {
        int w = std::max(BUTTON_WIDTH,
                         units_across(text_width(label_text(b.label)), across) + LABEL_PADDING);
        widths.push_back(w);
        row += w;
    }
    row += BUTTON_GAP * (static_cast<int>(buttons.size()) - 1);
    int caption_across = units_across(text_width(caption), across) + 2 * MARGIN;
    int width = std::max({text_x + text_across + MARGIN, row + 2 * MARGIN, caption_across});

    DialogTemplate t;
    t.caption = caption;
    t.style = DS_MODALFRAME | DS_CENTER;
    t.width = width;
    t.height = MARGIN + body + MARGIN + BUTTON_HEIGHT + MARGIN;
    // This face and size must stay those of system_font, or the measured widths no longer match
    // the drawn text.
    t.font_face = "MS Sans Serif";
    t.font_points = 8;
    if (!icon.empty()) {
        t.items.push_back(DialogItemTemplate{"STATIC", icon, -1, MARGIN, MARGIN, icon_across,
                                             icon_down, SS_ICON});
    }
    // SS_NOPREFIX keeps an '&' in the message as a plain character.
    t.items.push_back(DialogItemTemplate{"STATIC", shown, -1, text_x, text_y, text_across,
                                         text_down, SS_LEFT | SS_NOPREFIX});
    int x = (width - row) / 2;
    int y = MARGIN + body + MARGIN;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        t.items.push_back(DialogItemTemplate{"BUTTON", buttons[i].label, buttons[i].id, x, y,
                                             widths[i], BUTTON_HEIGHT, WS_TABSTOP | BS_PUSHBUTTON});
        x += widths[i] + BUTTON_GAP;
    }
    return t;
}

}  // namespace quill
