// The system clock in local time.
#pragma once

#include <ctime>

#include "platform/clock.hpp"

namespace platform::posix {

// The local date and time of a moment, rounded to the nearest second.
DateTime localDateTime(const std::timespec& moment);

class SystemClock : public Clock {
public:
    DateTime now() override;
};

}  // namespace platform::posix
