// Asks the terminfo database about a terminal type, apart from the backend (the database's own
// header defines macros with common names).
#pragma once

namespace quill {

// Whether the terminfo database describes the terminal type.
bool term_type_known(const char *type);

}  // namespace quill
