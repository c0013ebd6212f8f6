/*
 * Reads the system's clocks with clock_gettime and converts the result: wall time to local
 * calendar fields rounded to a second, or either clock to whole milliseconds with the rest cut
 * off.
 */
#include "platform/posix/clock.hpp"

#include <time.h>

namespace platform::posix {

DateTime localDateTime(const std::timespec& moment) {
    // Half a second or more carries into the seconds before the conversion, so 23:59:59.500
    // becomes 00:00:00 with the next day's date.
    std::time_t seconds = moment.tv_sec + (moment.tv_nsec >= 500'000'000 ? 1 : 0);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return DateTime{};
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

Moment monotonicNow() {
    std::timespec moment{};
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return Moment(static_cast<Moment::rep>(moment.tv_sec) * 1000 + moment.tv_nsec / 1'000'000);
}

DateTime SystemClock::now() {
    std::timespec moment{};
    clock_gettime(CLOCK_REALTIME, &moment);
    return localDateTime(moment);
}

UtcMilliseconds SystemClock::utcNow() {
    std::timespec moment{};
    clock_gettime(CLOCK_REALTIME, &moment);
    return static_cast<UtcMilliseconds>(moment.tv_sec) * 1000 + moment.tv_nsec / 1'000'000;
}

}  // namespace platform::posix
