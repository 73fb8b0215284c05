#include "platform/keywait.h"

namespace quill {

namespace {
int key_wait_ms = 200;  // desktop_set_key_wait, in milliseconds
}  // namespace

void desktop_set_key_wait(int tenths) {
    key_wait_ms = tenths > 0 ? tenths * 100 : 50;
}

int desktop_key_wait_ms() {
    return key_wait_ms;
}

}  // namespace quill
