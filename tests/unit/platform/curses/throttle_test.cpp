#include "platform/curses/throttle.hpp"

#include <gtest/gtest.h>

namespace platform::tui {
namespace {

using namespace std::chrono_literals;

TEST(Throttle, RunsFirstThenOncePerInterval) {
    Throttle flush(15ms);
    const TimePoint t0 = TimePoint{} + 1h;
    EXPECT_TRUE(flush.due(t0));
    flush.ran(t0);
    EXPECT_FALSE(flush.due(t0));
    EXPECT_FALSE(flush.due(t0 + 14ms + 999us));
    EXPECT_TRUE(flush.due(t0 + 15ms));
    // The interval counts from the last run, not from the first.
    flush.ran(t0 + 40ms);
    EXPECT_FALSE(flush.due(t0 + 54ms));
    EXPECT_TRUE(flush.due(t0 + 55ms));
}

}  // namespace
}  // namespace platform::tui
