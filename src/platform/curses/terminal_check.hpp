// Whether the user's terminal can carry the screen, looked up in terminfo before
// curses takes it over.
#pragma once

#include "platform/result.hpp"

namespace platform::tui {

// The terminal named by TERM, for output on `fd`: known, and able to place the cursor
// (the screen is drawn by moving about it). The reason, in Italian, when it is not.
Result checkTerminal(int fd);

}  // namespace platform::tui
