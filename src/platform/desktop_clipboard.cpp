/*
 * Connects the in-process clipboard to the desktop through one of two backends. One runs a helper
 * program for each copy and paste, the other writes an escape sequence to the terminal and cannot
 * read back. find_clipboard_tool picks the program and its arguments, and the make functions wrap
 * the choice as a ClipboardBackend. Text loses its carriage returns before newlines on the way
 * out, and the tool backend puts them back on the way in.
 */
#include "platform/desktop_clipboard.h"

#include <cstdlib>
#include <unistd.h>

#include "platform/files.h"
#include "platform/helper_program.h"

namespace quill {

namespace {

bool set_in_environment(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The full path of the program name on PATH; false when it is not there.
bool tool_program(const std::string &name, std::string *path) {
    *path = find_on_path(name);
    return !path->empty();
}

class ToolClipboard : public ClipboardBackend {
public:
    ToolClipboard(ClipboardTool tool, int timeout_ms)
        : tool_(std::move(tool)), timeout_(timeout_ms) {}

    void publish_text(const std::string &text) override {
        std::string desktop = crlf_to_lf(text);
        // Remembered even when the tool is no longer used, and in the desktop's form, since that
        // is what a later paste is compared with.
        last_seen_ = desktop;
        if (usable_) {
            settle(run_helper(tool_.copy_path, tool_.copy_args, desktop, nullptr, timeout_));
        }
    }

    bool take_outside_text(std::string &text) override {
        if (!usable_) {
            return false;
        }
        std::string desktop;
        // The text counts as coming from outside only if the tool succeeded, gave something, and
        // gave something other than what was last published or taken. Without the last test the
        // editor's own copy would come back as new outside text.
        if (settle(run_helper(tool_.paste_path, tool_.paste_args, "", &desktop, timeout_)) !=
                HelperResult::ok ||
            desktop.empty() || desktop == last_seen_) {
            return false;
        }
        last_seen_ = desktop;
        text = lf_to_crlf(desktop);
        return true;
    }

private:
    // A tool that hangs once is not asked again: the editor must not stall at every paste.
    HelperResult settle(HelperResult result) {
        // Other failures leave the tool in use; after a timeout both publish_text and
        // take_outside_text stop running it.
        if (result == HelperResult::timed_out) {
            usable_ = false;
        }
        return result;
    }

    ClipboardTool tool_;
    int timeout_;            // milliseconds a run of the tool may take
    bool usable_ = true;     // false once the tool has timed out
    std::string last_seen_;  // the desktop text last published or taken
};

class Osc52Clipboard : public ClipboardBackend {
public:
    explicit Osc52Clipboard(int fd) : fd_(fd) {}

    void publish_text(const std::string &text) override {
        std::string desktop = crlf_to_lf(text);
        // The limit is checked on the text after conversion and before base64 makes it longer. A
        // larger text is not sent, so the terminal keeps what it had.
        if (desktop.size() <= OSC52_TEXT_MAX) {
            std::string sequence = osc52_sequence(desktop);
            write_all(fd_, sequence.data(), sequence.size());
        }
    }

    bool take_outside_text(std::string &) override { return false; }
    std::size_t outside_limit() const override { return OSC52_TEXT_MAX; }

private:
    int fd_;  // the terminal
};

const char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string &bytes) {
    std::string out;
    // Four digits for each group of three bytes, counting a partial group as whole: 4 bytes need 8
    // digits.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char keep bytes from 0x80 up from being sign-extended over their
        // neighbours. "abc" makes 0x616263, whose four groups of six bits are 24, 22, 9 and 35,
        // giving "YWJj".
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                         static_cast<unsigned char>(bytes[i + 1]) << 8 |
                         static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            out += base64_digits[(value >> shift) & 63];
        }
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, padded with zero bits to a full group and with '=' to four
        // digits: "a" gives "YQ==" and "ab" gives "YWI=".
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += base64_digits[(value >> 18) & 63];
        out += base64_digits[(value >> 12) & 63];
        out += rest == 2 ? base64_digits[(value >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

std::string crlf_to_lf(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i++) {
        // Only a carriage return directly before a newline is dropped; a lone one is kept as text.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            out += text[i];
        }
    }
    return out;
}

std::string lf_to_crlf(const std::string &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); i++) {
        // The look back at the input keeps a pair that is already complete from gaining a second
        // carriage return.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

std::string osc52_sequence(const std::string &text) {
    return "\033]52;c;" + base64(text) + "\a";
}

bool find_clipboard_tool(ClipboardTool *tool) {
    *tool = ClipboardTool{};
    std::string path;
    std::string other;
    // Both programs must be present, as copying and pasting are separate here. If either is absent
    // the search goes on to the X11 tools, which need DISPLAY.
    if (set_in_environment("WAYLAND_DISPLAY") && tool_program("wl-copy", &path) &&
        tool_program("wl-paste", &other)) {
        *tool = {path,
                 {"wl-copy", "--type", "text/plain;charset=utf-8"},
                 other,
                 {"wl-paste", "--no-newline", "--type", "text/plain;charset=utf-8"}};
        return true;
    }
    if (!set_in_environment("DISPLAY")) {
        return false;
    }
    if (tool_program("xclip", &path)) {
        *tool = {path,
                 {"xclip", "-selection", "clipboard", "-t", "UTF8_STRING", "-in"},
                 path,
                 {"xclip", "-selection", "clipboard", "-t", "UTF8_STRING", "-out"}};
        return true;
    }
    if (tool_program("xsel", &path)) {
        *tool = {
            path, {"xsel", "--clipboard", "--input"}, path, {"xsel", "--clipboard", "--output"}};
        return true;
    }
    return false;
}

std::unique_ptr<ClipboardBackend> make_tool_clipboard(const ClipboardTool &tool, int timeout_ms) {
    return std::make_unique<ToolClipboard>(tool, timeout_ms);
}

std::unique_ptr<ClipboardBackend> make_osc52_clipboard(int terminal_fd) {
    return std::make_unique<Osc52Clipboard>(terminal_fd);
}

}  // namespace quill
