// The help viewer: a modal window over a plain help text. Its lines starting with "# " are the
// topics. It opens on the contents (the list of topics: Up, Down and Enter, or a click, jump to
// one); the text scrolls with the arrows, Page Up, Page Down, Home, End, Space and the wheel;
// "/" asks for a text to search for (n searches again); "c" goes back to the contents; Escape
// closes the viewer (from a topic it first goes back to the contents).
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

namespace quill {

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_FORCEFILE = 0x0009;

// Shows the help file in the viewer until the user closes it. False (after a box saying so) when
// the file cannot be read; HELP_QUIT does nothing and succeeds.
BOOL WinHelp(HWND owner, const char *help_file, UINT command, DWORD data);

// The topics of a help text: the index of each "# " line, in order.
std::vector<std::size_t> help_topics(const std::vector<std::string> &lines);

}  // namespace quill
