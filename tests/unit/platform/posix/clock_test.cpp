/*
 * Checks the conversion of a time stamp to calendar fields and the system clock built on this
 * platform, with the time zone set to UTC so that the expected fields are the same on every
 * machine.
 */
#include "platform/posix/clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::posix {
namespace {

class UtcClock : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        // An unset TZ differs from an empty one, so it is removed again rather than set to "".
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> saved_;
};

TEST_F(UtcClock, RoundsToTheNearestSecond) {
    // 2026-12-31 23:59:59 UTC
    const std::time_t t = 1798761599;
    EXPECT_EQ(localDateTime({t, 499'999'999}), (DateTime{2026, 12, 31, 23, 59, 59}));
    // Half a second rounds up, and the carry runs through every field into the new year.
    EXPECT_EQ(localDateTime({t, 500'000'000}), (DateTime{2027, 1, 1, 0, 0, 0}));
    EXPECT_EQ(localDateTime({t - 59, 0}), (DateTime{2026, 12, 31, 23, 59, 0}));
}

TEST_F(UtcClock, SystemClockAgreesWithTime) {
    const std::time_t before = std::time(nullptr);
    const DateTime now = SystemClock{}.now();
    // Rounding can show the next second, so the upper bound is one second later.
    const std::time_t after = std::time(nullptr) + 1;
    std::tm tm{};
    tm.tm_year = now.year - 1900;
    tm.tm_mon = now.month - 1;
    tm.tm_mday = now.day;
    tm.tm_hour = now.hour;
    tm.tm_min = now.minute;
    tm.tm_sec = now.second;
    const std::time_t shown = timegm(&tm);
    EXPECT_GE(shown, before);
    EXPECT_LE(shown, after);
}

}  // namespace
}  // namespace platform::posix
