// Where the terminal feeds its receive log: a character shown, the port opened at a
// speed, reception stopped, a key taken, and the receive loop's waits. Each does
// nothing when the terminal has no log.
#pragma once

#include <cstdint>

#include "shell/receive_log.hpp"
#include "shell/terminal.hpp"

namespace shell {

// A log failure not told yet goes on the prompt line.
void tellLogFailure(Terminal& t);

inline void logShown(Terminal& t, std::uint8_t ch) {
    if (!t.log) return;
    t.log->shown(ch);
    if (t.log->hasFailure()) tellLogFailure(t);
}

// The port has just been opened at the current speed.
void logReceiving(Terminal& t);
// Reception has stopped (F10, the end of the program).
void logStopped(Terminal& t);
// A key leaves the receive loop: what is waiting is written before its action.
void logFlush(Terminal& t);
// The receive loop has nothing to do: wait, but not beyond the log's next write.
void waitLogged(Terminal& t);
// The receive loop is busy: every so often, write what has waited a second.
void tickLogBusy(Terminal& t);

}  // namespace shell
