// The clock, as the date and time that saved files carry.
#pragma once

#include <string>

namespace platform {

struct DateTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const DateTime&) const = default;
};

std::string formatDate(const DateTime& t);  // MM-DD-YYYY
std::string formatTime(const DateTime& t);  // HH:MM:SS

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
};

}  // namespace platform
