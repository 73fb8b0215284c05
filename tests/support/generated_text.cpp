#include "support/generated_text.h"

namespace quill::test {

std::string generated_text(int lines, unsigned seed) {
    std::string text;
    unsigned state = seed;
    for (int l = 0; l < lines; l++) {
        state = state * 1103515245u + 12345u;
        // Mostly 20 to 99 characters, one line in six up to 120: about 1.9 MB in 30,000 lines.
        unsigned r = state >> 16;
        int length = 20 + static_cast<int>(r % 6 == 0 ? (r / 6) % 101 : (r / 6) % 80);
        for (int c = 0; c < length; c++) {
            state = state * 1103515245u + 12345u;
            unsigned r = (state >> 16) % 28;
            text += r < 26 ? static_cast<char>('a' + r) : ' ';
        }
        text += '\n';
    }
    return text;
}

}  // namespace quill::test
