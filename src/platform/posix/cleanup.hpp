// What must be undone on every way out, signals and crashes included: the terminal
// modes, the serial port's custom divisor and its lock file, the log's pending text. Each part
// registers an async-signal-safe function; the handlers run them all, once, then re-raise.
#pragma once

#include <signal.h>

namespace platform::posix {

using CleanupFn = void (*)();

// Register a cleanup (at most 8), once: a function registered already is not added
// again, so each part may register at every use. Run in reverse order of registration.
void addCleanup(CleanupFn fn);
// Run every registered cleanup that has not run yet. Async-signal-safe.
void runCleanups();
// Handlers for SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals, which run the
// cleanups and end the program by the signal; SIGPIPE and SIGXFSZ are ignored so that
// failing writes come back as errors.
void installSignalHandlers();

// While one lives, the signals sent to end the program (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT) wait: a step that a cleanup must see either undone or done runs inside.
class StopSignalsHeld {
  public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace platform::posix
