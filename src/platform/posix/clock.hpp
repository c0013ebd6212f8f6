// The system clock: local time for saved files, UTC for the receive log.
#pragma once

#include <ctime>

#include "platform/clock.hpp"

namespace platform::posix {

// The local date and time of a moment, rounded to the nearest second.
DateTime localDateTime(const std::timespec& moment);

// Now on the monotonic clock (CLOCK_MONOTONIC, which timer descriptors share).
Moment monotonicNow();

class SystemClock : public Clock {
  public:
    DateTime now() override;
    UtcMilliseconds utcNow() override;
};

}  // namespace platform::posix
