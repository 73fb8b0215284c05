/*
 * Out-of-line parts of the two holders that release their value with free.
 */
#include "regex/sclass.h"

#include <cstdlib>
#include <cstring>

namespace quill {

PREVIOUS::~PREVIOUS() {
    std::free(value);
}

void PREVIOUS::set_value(const char *text) {
    // Copied before the old value is freed, so text may be that value.
    char *copy = text != nullptr ? strdup(text) : nullptr;
    std::free(value);
    value = copy;
}

OPREVPTR::~OPREVPTR() {
    std::free(value);
}

void OPREVPTR::set_value(void *block) {
    if (block != value) {
        std::free(value);
    }
    value = block;
}

}  // namespace quill
