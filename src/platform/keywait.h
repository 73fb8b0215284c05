// How long a desktop waits for the rest of a key that arrives as several bytes (a terminal's
// Escape sequences) before it takes what came as it stands: a lone Escape is then the Escape key.
// The editor sets it from its keytime option; a desktop that needs it reads it at every wait.
#pragma once

namespace quill {

// Sets the wait in tenths of a second (keytime); 0 or less gives the shortest wait, 50 ms.
void desktop_set_key_wait(int tenths);

// The wait in milliseconds (200 until set).
int desktop_key_wait_ms();

}  // namespace quill
