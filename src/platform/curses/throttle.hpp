// A rate limit on work that a burst would otherwise repeat for every character:
// terminal output, and looking at the keyboard. Time is passed in.
#pragma once

#include <chrono>

namespace platform::tui {

using TimePoint = std::chrono::steady_clock::time_point;

class Throttle {
  public:
    explicit Throttle(std::chrono::steady_clock::duration interval) : interval_(interval) {}

    // Whether the work may run again at `now`: the first time, and once the interval
    // has passed since the last run.
    bool due(TimePoint now) const { return !ran_ || now - last_ >= interval_; }
    void ran(TimePoint now) {
        last_ = now;
        ran_ = true;
    }

  private:
    std::chrono::steady_clock::duration interval_;
    TimePoint last_{};
    bool ran_ = false;
};

}  // namespace platform::tui
