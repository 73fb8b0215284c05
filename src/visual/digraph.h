// Digraphs: two typed characters that compose one character beyond ASCII.
#pragma once

namespace quill {

// The character for the pair when the option digraph is on and the pair is known, else second.
int digraph(int first, int second);

}  // namespace quill
