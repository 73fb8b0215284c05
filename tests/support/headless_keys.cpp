/*
 * Parses the whole script into a local list first, so the desktop receives its events, in script
 * order, only after parsing has succeeded.
 */
#include "support/headless_keys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quill::test {

void push_keys(HeadlessBackend &desktop, std::string_view keys) {
    std::vector<BackendEvent> events;
    std::string error;
    if (!parse_headless_keys(keys, events, error)) {
        ADD_FAILURE() << "bad keys \"" << keys << "\": " << error;
        return;
    }
    for (const BackendEvent &event : events) {
        desktop.push_event(event);
    }
}

}  // namespace quill::test
