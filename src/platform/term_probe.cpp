/*
 * Tests a terminal type by loading its terminfo entry and then putting the current terminal back.
 */
#include "platform/term_probe.h"

#include <curses.h>
#include <term.h>

namespace quill {

bool term_type_known(const char *type) {
    TERMINAL *saved = cur_term;
    int error = 0;
    // With an error pointer given, setupterm returns a failure instead of ending the program.
    bool known = setupterm(type, 1, &error) == OK;
    if (known) {
        del_curterm(cur_term);
    }
    set_curterm(saved);
    return known;
}

}  // namespace quill
