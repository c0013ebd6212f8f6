// Start-up and the main loop: the status area, the key loop, the receive loop and
// the dispatch of Esc and the function keys.
#pragma once

#include "platform/keys.hpp"
#include "shell/terminal.hpp"

namespace shell {

// Reset the state, read the colour file and draw the start screen.
void startUp(Terminal& t);

// Run the main loop until the user confirms the exit; returns the exit code (0).
int runMainLoop(Terminal& t);

// Start-up then the main loop.
int runTerminal(Terminal& t);

enum class Next { KeyLoop, RedrawStatus, Exit };
Next handleKey(Terminal& t, const platform::Key& key);

// The receive loop's pass: a key ends it and is returned.
platform::Key receiveLoop(Terminal& t);
// Move one waiting serial character into the buffer.
void readOneRaw(platform::SerialPort& serial, ReceiveBuffer& buffer);

// F8: clear the buffer (and, on "S", the screen).
void clearBuffer(Canvas c, platform::Console& console, ReceiveBuffer& buffer, ReceiveCursor& cursor,
                 std::string_view title);
// Compact the buffer before review mode, with its message on row 24. The buffer loses
// nothing either way; a failure is the scratch file's (a wrapped ring is copied there).
platform::Result reorderBuffer(Canvas c, ReceiveBuffer& buffer);

}  // namespace shell
