// Keys in the headless script syntax ("ab<Tab><C-Home>") queued as a headless desktop's next
// events, for the tests of the window system.
#pragma once

#include <string_view>

#include "platform/headless.h"

namespace quill::test {

// Queues the keys on desktop; a malformed script fails the test that gave it and queues nothing.
void push_keys(HeadlessBackend &desktop, std::string_view keys);

}  // namespace quill::test
