#include "win/winqueue.h"

namespace quill {

int win_ex_insert = 0;

namespace {
int prev_key = 0;  // the visual loop's pending operator
}  // namespace

void win_queue_set_prevkey(int key) {
    prev_key = key;
}

}  // namespace quill
