// The clock: the local date and time that saved files carry, and the UTC time of
// the receive log.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

struct DateTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const DateTime&) const = default;
};

std::string formatDate(const DateTime& t);  // MM-DD-YYYY
std::string formatTime(const DateTime& t);  // HH:MM:SS

// A moment of the monotonic clock, from any origin: what the deadlines and pauses of
// the platform are reckoned in.
using Moment = std::chrono::milliseconds;

// Milliseconds since 1970-01-01T00:00:00Z, leap seconds not counted.
using UtcMilliseconds = std::int64_t;

// The UTC calendar date and time of a moment (the milliseconds dropped).
DateTime utcDateTime(UtcMilliseconds moment);
// The days since 1970-01-01 of a moment: equal for two moments of the same UTC day.
std::int64_t utcDay(UtcMilliseconds moment);

class Clock {
  public:
    virtual ~Clock() = default;
    // The local date and time.
    virtual DateTime now() = 0;
    virtual UtcMilliseconds utcNow() = 0;
};

}  // namespace platform
