#include "ex/system.h"

#include "ex/cmd1.h"
#include "term/tio.h"

namespace quill {

// Each of these says plainly that it is not part of this build yet.
void cmd_shell(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_if(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_then(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}

int filter(LINEPOS, LINEPOS, char *, bool) {
    msg("Running other programs is not available yet");
    return -1;
}

}  // namespace quill
