// The keyboard, the speaker and waiting: the one seam between the programs and
// the user's terminal. The platform's wait wakes the serial port as well, so that its
// buffer fills while the program waits, and the program's own timer at its moment.
#pragma once

#include <optional>

#include "platform/keys.hpp"

namespace platform {

// Something of the program's own that its wait wakes at a moment (the receive log's
// next write).
class Timer {
  public:
    virtual ~Timer() = default;
    // The milliseconds until it is due (0: now), or none when nothing waits for the clock.
    virtual std::optional<int> dueIn() = 0;
    // Its moment has come.
    virtual void due() = 0;
};

class Console {
  public:
    virtual ~Console() = default;

    // One key without waiting: "" when none is waiting.
    virtual Key readKey() = 0;
    // Wait for one key, without echo. The screen is shown first.
    virtual Key waitKey() = 0;
    // Nothing to do: show the screen and block until a key or serial input may be
    // there (or the renderer needs a pass). Never spins.
    virtual void idle() = 0;
    // The timer idle() also wakes for, until it is set again (null: none).
    virtual void setTimer(Timer* timer) = 0;
    // The standard beep.
    virtual void beep() = 0;
};

}  // namespace platform
