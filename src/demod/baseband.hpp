// Real audio to complex baseband, decimated at once: a mix with a tunable oscillator at
// the centre of the tone pair, then a triangular window two output periods long (two
// running sums of one period, as a second-order CIC filter) evaluated only at the kept
// samples. Per input sample: one complex multiply for the oscillator and two
// multiply-adds; everything after runs at the low output rate.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace demod {

class Baseband {
  public:
    // The output rate is the input's divided by a whole factor, at least `lowestRate`.
    Baseband(double sampleRate, double lowestRate);

    double outputRate() const { return sampleRate_ / static_cast<double>(factor_); }
    std::size_t factor() const { return factor_; }  // input samples per output sample
    void tune(double hz);
    double tuned() const { return centre_; }

    // A block of audio samples (a non-finite one taken as silence); the baseband
    // samples they complete are appended to out, and the block's sum of squares and
    // peak magnitude added to `squares` and `peak`.
    void process(std::span<const float> samples, std::vector<std::complex<float>>& out,
                 float& squares, float& peak);

  private:
    double sampleRate_;
    std::size_t factor_;
    double centre_ = 0;
    std::complex<float> phasor_{1, 0};
    std::complex<float> step_{1, 0};
    int renorm_ = 0;
    std::vector<float> up_, down_;  // the window's rising and falling halves, scaled
    std::complex<float> rising_{}, falling_{}, earlier_{};
    std::size_t phase_ = 0;
};

}  // namespace demod
