// The clipboard's connection to the desktop: a clipboard tool of the display server (Wayland's
// wl-copy and wl-paste, X11's xclip or xsel) run directly as a helper program, or, in a terminal
// with none of those, the terminal's own clipboard through the OSC 52 sequence (write only).
// Text is in the clipboard's form (lines ending in carriage return and newline) on the editor's
// side and in the desktop's form (newlines) on the tool's side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace quill {

// How long a clipboard tool may take before it is killed and the in-process copy serves alone.
constexpr int CLIPBOARD_TOOL_TIMEOUT_MS = 500;

// The OSC 52 sequences are sent for texts up to this size (terminals refuse larger ones).
constexpr std::size_t OSC52_TEXT_MAX = 74994;

// A clipboard tool: the programs that copy and paste, with their arguments.
struct ClipboardTool {
    std::string copy_path;                // full path of the program reading the text on stdin
    std::vector<std::string> copy_args;   // its argv, argv[0] first
    std::string paste_path;               // full path of the program writing it on stdout
    std::vector<std::string> paste_args;  // its argv, argv[0] first
};

// The tool for this desktop from the environment (WAYLAND_DISPLAY, DISPLAY) and PATH; false
// when there is none.
bool find_clipboard_tool(ClipboardTool *tool);

// A backend that hands the text to a tool and reads it back from it.
std::unique_ptr<ClipboardBackend> make_tool_clipboard(const ClipboardTool &tool, int timeout_ms);

// A backend that writes every published text to terminal_fd as an OSC 52 sequence; pasting
// then comes from the in-process copy.
std::unique_ptr<ClipboardBackend> make_osc52_clipboard(int terminal_fd);

// The OSC 52 sequence that puts text (the desktop's form) on the terminal's clipboard.
std::string osc52_sequence(const std::string &text);

// Conversions between the clipboard's line ends and the desktop's.
std::string crlf_to_lf(const std::string &text);
std::string lf_to_crlf(const std::string &text);

}  // namespace quill
