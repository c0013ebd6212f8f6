/*
 * Formats dates and times, and converts UTC milliseconds to a calendar date by integer arithmetic
 * alone, with no time zone involved.
 */
#include "platform/clock.hpp"

#include <cstdio>

namespace platform {

std::string formatDate(const DateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
    return buf;
}

std::string formatTime(const DateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

// Integer division truncates toward zero, so a negative moment is lowered first to round down: -1
// gives day -1, not 0. That keeps secondOfDay from going negative in utcDateTime.
std::int64_t utcDay(UtcMilliseconds moment) {
    constexpr std::int64_t kDay = 86'400'000;
    return moment >= 0 ? moment / kDay : (moment - kDay + 1) / kDay;
}

DateTime utcDateTime(UtcMilliseconds moment) {
    const std::int64_t days = utcDay(moment);
    const std::int64_t secondOfDay = (moment - days * 86'400'000) / 1000;
    // The civil date of a day count, in eras of 400 years from 0000-03-01.
    const std::int64_t z = days + 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t dayOfEra = z - era * 146'097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March, which puts the leap day last in the year. For 1970-01-01, dayOfYear
    // is 306, so mp is 10, day 1 and month 1; January and February then add one to the year.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return DateTime{static_cast<int>(year),
                    static_cast<int>(month),
                    static_cast<int>(day),
                    static_cast<int>(secondOfDay / 3600),
                    static_cast<int>(secondOfDay / 60 % 60),
                    static_cast<int>(secondOfDay % 60)};
}

}  // namespace platform
