#include "buffer/modify.h"

namespace quill {

std::int32_t rptlines = 0;
const char *rptlabel = "";

void del(LINEPOS, LINEPOS) {}
void add(LINEPOS, const char *) {}
void change(LINEPOS, LINEPOS, const char *) {}

}  // namespace quill
