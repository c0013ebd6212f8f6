#include "demod/baseband.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demod {

Baseband::Baseband(double sampleRate)
    : sampleRate_(sampleRate),
      factor_(static_cast<std::size_t>(std::max(1.0, std::floor(sampleRate / 4800.0)))) {
    if (factor_ > 1) {
        // Pass band to 0.38 of the output rate, Blackman window: the aliases that fold
        // into the band where the tones lie are 70 dB down.
        const std::size_t n = 16 * factor_ + 1;
        taps_.resize(n);
        const double cutoff = 0.42 / static_cast<double>(factor_);  // of the input rate
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) - static_cast<double>(n - 1) / 2;
            const double x = 2 * std::numbers::pi * cutoff * t;
            const double sinc = t == 0 ? 1.0 : std::sin(x) / x;
            const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1)) +
                             0.08 * std::cos(4 * std::numbers::pi * i / (n - 1));
            taps_[i] = static_cast<float>(sinc * w);
            sum += sinc * w;
        }
        for (float& t : taps_) t = static_cast<float>(t / sum);
        history_.assign(2 * n, {});
    }
}

void Baseband::tune(double hz) {
    centre_ = hz;
    step_ = std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate_);
}

}  // namespace demod
