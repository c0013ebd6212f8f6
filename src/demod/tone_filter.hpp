// The matched filter of one tone: the baseband turned down by the tone's frequency and
// summed over one signalling element (a running sum, so each sample costs the same
// whatever the length). Its output's magnitude is the tone's amplitude over the element.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace demod {

class ToneFilter {
  public:
    ToneFilter(double hz, double sampleRate, std::size_t length)
        : step_(std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate)),
          ring_(length, std::complex<double>{}),
          scale_(1.0 / static_cast<double>(length)) {}

    // The filter output after sample x (the mean over the last element).
    std::complex<double> push(std::complex<float> x) {
        const std::complex<double> v = std::complex<double>(x) * phasor_;
        last_ = phasor_;
        phasor_ *= step_;
        if (++renorm_ == 1024) {
            renorm_ = 0;
            phasor_ /= std::abs(phasor_);
            // The running sum is made again from its parts now and then, so that
            // rounding never builds up.
            sum_ = {};
            for (const auto& r : ring_) sum_ += r;
        }
        sum_ += v - ring_[pos_];
        ring_[pos_] = v;
        pos_ = pos_ + 1 == ring_.size() ? 0 : pos_ + 1;
        return sum_ * scale_;
    }

    // The turn applied to the newest sample, e^(-j w k).
    std::complex<double> phasor() const { return last_; }

  private:
    std::complex<double> phasor_{1, 0};
    std::complex<double> last_{1, 0};
    std::complex<double> step_;
    std::vector<std::complex<double>> ring_;
    std::complex<double> sum_{};
    std::size_t pos_ = 0;
    int renorm_ = 0;
    double scale_;
};

}  // namespace demod
