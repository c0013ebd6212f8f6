// Characters from the per-sample soft values, as a UART frames them: each character's
// start is the mark-to-space edge found after at least about one stop element, at any
// distance from the character before (back to back, or after idle mark of any length).
// The start is the most likely one over the whole start-to-stop frame (the element
// before the start, the start, the data bits and the first stop element, each read
// where its matched filter has seen the whole element), searched one element wide.
// Only where the sender's spacing has been measured steady does a flywheel look for
// the next start where that spacing puts it. The element length and the sender's stop
// length are measured from the edges of good characters.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "demod/line_format.hpp"

namespace demod {

struct Character {
    std::uint8_t code = 0;     // the data bits, first received = bit 0
    double qualityDb = 0;      // on-tone over off-tone energy across the frame
    double spanQualityDb = 0;  // the same over the frame and the idle mark before it
    int leadElements = 0;      // whole elements of mark read before the start
    double startDb = 0;        // space over mark energy in the start element
    bool framed = false;       // start read as space and stop as mark
    std::int64_t start = 0;    // sample index of the start edge
    std::int64_t stopEnd = 0;  // sample index where the first stop element ends
    double element = 0;        // samples per element it was read with
};

class Framer {
  public:
    // `first`: the index of the first sample it will be given.
    Framer(const LineFormat& format, double sampleRate, std::int64_t first = 0);

    // One sample's filter magnitudes and soft value; finished characters go to out.
    void push(float m, float s, float d, std::vector<Character>& out);

    // Whether the flywheel may carry on from the last character (the squelch is open);
    // it does only while the spacing of the characters is steady, too.
    void setFlywheel(bool on) { flywheel_ = on; }
    // Element length found over the nominal one, as the framing uses it (within 3 %).
    double timingRatio() const { return ratio_; }
    // Element length seen over the nominal one, on fair characters too and unbounded
    // (a rate far from the one set): 0 until seen.
    double measuredRatio() const { return seen_ > 0 ? seen_ / nominal_ : 0; }
    // The sender's stop in elements, from back-to-back characters: 0 until measured.
    double measuredStop() const { return stop_; }
    std::int64_t now() const { return k_; }

  private:
    struct Sample {
        float m = 0, s = 0, d = 0;
    };
    const Sample& at(std::int64_t i) const { return ring_[static_cast<std::size_t>(i) & mask_]; }
    std::int64_t elementEnd(std::int64_t t, int i) const;  // i = -1: the element before
    void setRatio(double ratio);
    double score(std::int64_t t, double& polarity) const;
    Character decode(std::int64_t t) const;
    void finish(std::vector<Character>& out);
    void measure(const Character& c);
    double crossing(double expected, double length) const;

    LineFormat format_;
    double nominal_;  // samples per element
    double ratio_ = 1;
    // Samples from a start to the end of element i, for i from -10 (the idle before) to 11.
    std::array<std::int64_t, 22> offsets_{};
    double measured_ = 0;  // measured samples per element, 0 until measured
    double seen_ = 0;      // the same on fair characters too
    double stop_ = 0;
    std::vector<Sample> ring_;
    std::size_t mask_;
    std::int64_t k_ = -1;  // index of the newest sample

    std::int64_t next_ = 0;  // next candidate start
    bool inWindow_ = false;
    bool forced_ = false;  // the window was set by the flywheel
    std::int64_t windowStart_ = 0, windowEnd_ = 0, best_ = 0;
    double bestScore_ = 0;
    bool flywheel_ = false;
    bool haveLast_ = false;
    int coasted_ = 0;
    std::int64_t lastStart_ = 0;
    std::int64_t lastStopStart_ = -(std::int64_t(1) << 40);  // where the last stop began
    // The last spacings from start to start, in samples, newest last; 0 for none.
    std::array<double, 3> spacings_{};
};

}  // namespace demod
