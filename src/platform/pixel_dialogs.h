// The dialog manager's own layouts on a pixel desktop: the message box with its icon, its text
// wrapped in the system font and its buttons of the usual size, in dialog units.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace quill {

struct MessageBoxButton {
    int id;             // IDOK, IDCANCEL, IDYES, IDNO
    const char *label;  // with '&' before its mnemonic
};

// The template of a message box: the icon the type names (MB_ICON*), text wrapped to lines no
// wider than a good part of the desktop, the buttons centred in a row under them.
DialogTemplate pixel_message_box_template(const std::string &text, const std::string &caption,
                                          UINT type, const std::vector<MessageBoxButton> &buttons);

// Splits text at its line breaks and wraps each line wider than room at blanks (or, in a word
// wider than room, between characters), widths measured by width_of.
std::vector<std::string> wrap_text_lines(const std::string &text, int room,
                                         const std::function<int(const std::string &)> &width_of);

// The name an SS_ICON static is given for a message box's icon (empty for none), and the icon
// type (MB_ICON*) a name stands for (0: the program's own icon).
std::string message_box_icon_name(UINT type);
UINT message_box_icon_of(const std::string &name);

}  // namespace quill
