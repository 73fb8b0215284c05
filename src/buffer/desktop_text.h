// The text's bytes against the desktop's UTF-8 (the clipboard, the window system's strings). In
// UTF-8 text they are the same bytes; cp1252 text turns each byte into its Unicode character and
// back, and refuses a character the code page lacks instead of changing it.
#pragma once

#include <string>
#include <string_view>

namespace quill {

// The desktop's UTF-8 for text in the text's encoding (a byte the code page leaves unassigned
// stays as it is).
std::string text_to_desktop(std::string_view text);

// The text's encoding for UTF-8 from the desktop; false (out unchanged) when cp1252 text cannot
// hold one of its characters. A byte that is no part of a UTF-8 sequence stays as it is.
bool desktop_to_text(std::string_view desktop, std::string &out);

}  // namespace quill
