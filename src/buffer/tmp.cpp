#include "buffer/tmp.h"

#include <cstdlib>

namespace quill {

int tmpnum = 0;
char tmpname[80];

int tmpstart(const char *) {
    return 0;
}
bool tmpsave(const char *, bool) {
    return false;
}
bool tmpabort(bool) {
    return true;
}
bool tmpend(bool) {
    return true;
}
void storename(const char *) {}
void deathtrap(int status) {
    std::exit(status);
}

}  // namespace quill
