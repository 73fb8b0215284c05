#include "ex/cmd2.h"

#include "ex/cmd1.h"

namespace quill {

// Each of these commands says plainly that it is not part of this build yet.
void cmd_print(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_append(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_delete(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_join(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_move(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_read(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_substitute(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_undo(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_put(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_shift(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_source(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_at(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_global(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_map(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_digraph(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}
void cmd_color(LINEPOS, LINEPOS, int id, int, char *) {
    cmd_not_available(id);
}

// No colour has been set while the colour command is not built: nothing to save.
void savecolor(int) {}

}  // namespace quill
