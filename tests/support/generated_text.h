// Generated text for tests that need large files.
#pragma once

#include <string>

namespace quill::test {

// Text of n lines built from a seed: deterministic, 20 to 120 characters each (62 on average).
std::string generated_text(int lines, unsigned seed);

}  // namespace quill::test
