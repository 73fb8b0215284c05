#include "buffer/misc.h"

namespace quill {

namespace {
char empty_line[1] = {'\0'};
}

char *ptext = empty_line;
int plen = 0;
std::int32_t pline = 0;

char *fetchline(std::int32_t) {
    return empty_line;
}
void pfetch(std::int32_t) {}

}  // namespace quill
