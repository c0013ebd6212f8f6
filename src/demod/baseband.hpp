// Real audio to complex baseband: a mix with a tunable oscillator at the centre of the
// tone pair, then a low-pass windowed-sinc filter evaluated only at the kept samples
// (a decimation to about 4.8 kHz or more, so that every rate has 16 or more samples
// per element).
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace demod {

class Baseband {
  public:
    explicit Baseband(double sampleRate);

    double outputRate() const { return sampleRate_ / static_cast<double>(factor_); }
    void tune(double hz);
    double tuned() const { return centre_; }

    // Feed one audio sample; true and the baseband sample in out when one is due.
    bool push(float x, std::complex<float>& out) {
        const std::complex<double> mixed = phasor_ * static_cast<double>(x);
        phasor_ *= step_;
        if (++renorm_ == 1024) {
            renorm_ = 0;
            phasor_ /= std::abs(phasor_);
        }
        if (factor_ == 1) {
            out = std::complex<float>(mixed);
            return true;
        }
        history_[pos_] = std::complex<float>(mixed);
        history_[pos_ + taps_.size()] = history_[pos_];
        pos_ = pos_ + 1 == taps_.size() ? 0 : pos_ + 1;
        if (++phase_ < factor_) return false;
        phase_ = 0;
        std::complex<float> acc{};
        const std::complex<float>* h = &history_[pos_];  // oldest first
        for (std::size_t i = 0; i < taps_.size(); ++i) acc += h[i] * taps_[i];
        out = acc;
        return true;
    }

  private:
    double sampleRate_;
    std::size_t factor_;
    double centre_ = 0;
    std::complex<double> phasor_{1, 0};
    std::complex<double> step_{1, 0};
    int renorm_ = 0;
    std::vector<float> taps_;
    std::vector<std::complex<float>> history_;  // twice the taps, for one straight read
    std::size_t pos_ = 0;
    std::size_t phase_ = 0;
};

}  // namespace demod
