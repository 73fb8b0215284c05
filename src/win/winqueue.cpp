#include "win/winqueue.h"

namespace quill {

int win_ex_insert = 0;

}  // namespace quill
