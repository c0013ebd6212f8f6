// The keyboard, the speaker and waiting: the one seam between the programs and
// the user's terminal. The platform's wait wakes the serial port as well, so that its
// buffer fills while the program waits.
#pragma once

#include "platform/keys.hpp"

namespace platform {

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
    // As idle(), but back after `milliseconds` at the latest.
    virtual void idleFor(int milliseconds) = 0;
    // The standard beep.
    virtual void beep() = 0;
};

}  // namespace platform
