// Digraphs: two typed characters that compose one character beyond ASCII.
#pragma once

namespace quill {

// The character for the pair when the option digraph is on and the pair is known, else second.
int digraph(int first, int second);

// The body of :digraph (bang: list all, or define a built-in entry) and the loader's step.
void do_digraph(int bang, const char *text);

// Loads the built-in digraph table (at start-up).
void load_builtin_digraphs();

// Writes the user-defined digraphs as commands to an open start-up file.
void savedigs(int fd);

}  // namespace quill
