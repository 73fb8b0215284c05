#include "visual/move3.h"

namespace quill {

FindCharMove lastfch_fn = nullptr;
FindCharMove lastfch_rev = nullptr;
int lastfch_char = 0;

LINEPOS m_fch(LINEPOS, long, int) {
    return 0;
}

LINEPOS m__Fch(LINEPOS, long, int) {
    return 0;
}

LINEPOS m_tch(LINEPOS, long, int) {
    return 0;
}

LINEPOS m__Tch(LINEPOS, long, int) {
    return 0;
}

LINEPOS m__ch(LINEPOS, long, int) {
    return 0;
}

void move3_reset() {
    lastfch_fn = nullptr;
    lastfch_rev = nullptr;
    lastfch_char = 0;
}

}  // namespace quill
