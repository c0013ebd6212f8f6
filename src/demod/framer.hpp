// Characters from the per-sample soft values: the start of each frame is the most
// likely one over the whole start-to-stop frame (the element before the start, the
// start, the data bits and the stop, each read where its matched filter has seen the
// whole element), searched one element wide; after a character the next start is
// looked for where the character rate puts it (the flywheel), and the element length
// follows the spacing of back-to-back characters within +-3 %.
#pragma once

#include <cstdint>
#include <vector>

#include "demod/line_format.hpp"

namespace demod {

struct Character {
    std::uint8_t code = 0;     // the data bits, first received = bit 0
    double qualityDb = 0;      // on-tone over off-tone energy across the frame
    bool framed = false;       // start read as space and stop as mark
    std::int64_t start = 0;    // sample index of the start edge
    std::int64_t stopEnd = 0;  // sample index where the stop element ends
};

class Framer {
  public:
    Framer(const LineFormat& format, double sampleRate);

    // One sample's filter magnitudes and soft value; finished characters go to out.
    void push(float m, float s, float d, std::vector<Character>& out);

    // Whether the flywheel may carry on from the last character (the squelch is open).
    void setFlywheel(bool on) { flywheel_ = on; }
    // Element length found over the nominal one.
    double timingRatio() const { return ratio_; }
    std::int64_t now() const { return k_; }

  private:
    struct Sample {
        float m = 0, s = 0, d = 0;
    };
    const Sample& at(std::int64_t i) const { return ring_[static_cast<std::size_t>(i) & mask_]; }
    std::int64_t elementEnd(std::int64_t t, int i) const;  // i = -1: the element before
    double score(std::int64_t t, double& polarity) const;
    Character decode(std::int64_t t) const;
    void finish(std::vector<Character>& out);

    LineFormat format_;
    double nominal_;  // samples per element
    double ratio_ = 1;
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
};

}  // namespace demod
