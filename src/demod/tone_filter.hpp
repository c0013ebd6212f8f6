// The matched filters of the two tones, which lie even about the baseband's centre:
// the baseband turned down by each tone's frequency (one oscillator, e^(-j w k) for the
// tone at +w and its conjugate for the tone at -w) and summed over one signalling
// element (running sums, so each sample costs the same whatever the length). Each
// output's magnitude is its tone's amplitude over the element.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace demod {

class TonePair {
  public:
    // The upper tone at +hz, the lower at -hz.
    TonePair(double hz, double sampleRate, std::size_t length)
        : step_(std::complex<float>(std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate))),
          ring_(length, Sums{}),
          scale_(1.0f / static_cast<float>(length)) {}

    // The filter outputs after sample x (the means over the last element).
    void push(std::complex<float> x, std::complex<float>& upper, std::complex<float>& lower) {
        Sums v{x * phasor_, x * std::conj(phasor_)};
        last_ = phasor_;
        phasor_ *= step_;
        Sums& old = ring_[pos_];
        upper_ += v.upper - old.upper;
        lower_ += v.lower - old.lower;
        old = v;
        pos_ = pos_ + 1 == ring_.size() ? 0 : pos_ + 1;
        if (++renorm_ == 1024) {
            renorm_ = 0;
            phasor_ /= std::abs(phasor_);
            // The running sums are made again from their parts now and then, so that
            // rounding never builds up.
            upper_ = lower_ = {};
            for (const Sums& r : ring_) {
                upper_ += r.upper;
                lower_ += r.lower;
            }
        }
        upper = upper_ * scale_;
        lower = lower_ * scale_;
    }

    // The turn applied to the newest sample for the upper tone, e^(-j w k).
    std::complex<float> phasor() const { return last_; }

  private:
    struct Sums {
        std::complex<float> upper, lower;
    };
    std::complex<float> phasor_{1, 0};
    std::complex<float> last_{1, 0};
    std::complex<float> step_;
    std::vector<Sums> ring_;
    std::complex<float> upper_{}, lower_{};
    std::size_t pos_ = 0;
    int renorm_ = 0;
    float scale_;
};

}  // namespace demod
