// The squelch on the reliability of each character, not on the level: a character's
// quality is its on-tone over off-tone energy across the frame. While it is closed, a
// character after a steady idle mark is decided at once on the quality of the frame
// and the mark before it; any other is decided when the next one has been framed, on
// the qualities of the back-to-back characters around it (up to three before it and
// the one after): so noise alone prints (almost) nothing, and a character is never
// held back longer than one character. Once open, each character goes out as soon as
// it is framed.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <vector>

#include "demod/framer.hpp"

namespace demod {

class Squelch {
  public:
    struct Thresholds {
        // The mean quality that opens it over the last 2, 3, 4 and 5 back-to-back
        // characters: the fewer, the stronger they must be.
        std::array<double, 4> openDb{14.0, 11.0, 9.5, 8.5};
        double closeDb = 5.0;  // the running quality under which it closes
        // A lone character opens it when the frame and at least loneLead elements of
        // the idle mark before it reach loneDb together, and its start is a clear space
        // (not a dip of the idle mark in the noise).
        double loneDb = 10.0;
        int loneLead = 4;
        double loneStartDb = 6.0;
    };
    Squelch() : Squelch(Thresholds{}) {}
    explicit Squelch(Thresholds t) : t_(t) {}

    // One framed character; what may be shown goes to out: this one, and while the
    // squelch opens, the one before it.
    void push(const Character& c, std::vector<Character>& out);
    bool open() const { return open_; }
    // The running quality of all characters, shown or not, in dB.
    double recentDb() const { return recent_; }
    // Close and forget (the line or the rate changed).
    void reset();

  private:
    bool opens(std::size_t first, double threshold) const;
    // Whether a character after idle mark is sure enough alone.
    bool lone(const Character& c) const;

    Thresholds t_;
    bool open_ = false;
    double running_ = 0;
    double recent_ = 0;
    std::deque<Character> held_;  // the last characters while closed, newest last
    Character last_;              // the last one framed
};

}  // namespace demod
