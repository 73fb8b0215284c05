// How long the terminal backend waits for the rest of a key that arrives as several bytes (a
// terminal's Escape sequences: Alt+letter, the cursor and function keys) before it takes what
// came as it stands: a lone Escape is then the Escape key. Terminals send such a key in one burst,
// so the wait is short: the ESCDELAY environment variable in milliseconds, as ncurses users know
// it, else 25. The editor's keytime (the wait for the rest of a map) has nothing to do with it.
#pragma once

namespace quill {

constexpr int DEFAULT_ESCAPE_DELAY_MS = 25;
constexpr int MAX_ESCAPE_DELAY_MS = 10000;

// The wait in milliseconds: ESCDELAY when it is a number from 0 to MAX_ESCAPE_DELAY_MS, else the
// default. Read at every call, so a test may change the environment.
int desktop_key_wait_ms();

}  // namespace quill
