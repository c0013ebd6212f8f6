// The squelch on the reliability of each character, not on the level: a character's
// quality is its on-tone over off-tone energy across the frame. The squelch opens when
// the recent characters are good, and then lets out the ones that opened it, so that
// noise alone prints (almost) nothing and a signal loses none of its first characters.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "demod/framer.hpp"

namespace demod {

class Squelch {
  public:
    struct Thresholds {
        double openDb = 8.5;     // the mean quality of the held characters that opens it
        double closeDb = 5.0;    // the running quality under which it closes
        std::size_t held = 5;    // characters held while it is closed
        double strongDb = 14.0;  // the mean quality of the last two that opens it at once
    };
    Squelch() : Squelch(Thresholds{}) {}
    explicit Squelch(Thresholds t) : t_(t) {}

    // One framed character; what may be shown goes to out.
    void push(const Character& c, std::vector<Character>& out);
    bool open() const { return open_; }
    // The running quality of all characters, shown or not, in dB.
    double recentDb() const { return recent_; }
    // Close and forget (the line or the rate changed).
    void reset();

  private:
    bool opens(std::size_t first, double threshold) const;

    Thresholds t_;
    bool open_ = false;
    double running_ = 0;
    double recent_ = 0;
    std::deque<Character> held_;
};

}  // namespace demod
