// Whether the user's terminal can carry the screen, looked up in terminfo before
// curses takes it over.
#pragma once

#include <string>

#include "platform/result.hpp"

namespace platform::tui {

// The terminal named by TERM, for output on `fd`: known, and able to place the cursor
// (the screen is drawn by moving about it). The reason, in Italian, when it is not.
Result checkTerminal(int fd);

// A terminfo string as the terminal is to receive it: through tputs, which turns its
// padding ("$<5>" in vt100's cup) into what the line needs (nothing on a terminal with
// flow control), so that it never reaches the screen as text. Needs the terminal set up.
std::string terminalString(const char* capability);

}  // namespace platform::tui
