#include "demod/baseband.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demod {

Baseband::Baseband(double sampleRate, double lowestRate)
    : sampleRate_(sampleRate),
      factor_(static_cast<std::size_t>(std::max(1.0, std::floor(sampleRate / lowestRate)))) {
    // Weights 1 .. D over the period before the output and D .. 1 over its own, summing
    // to one: nulls at every multiple of the output rate, where the aliases come from.
    const double d = static_cast<double>(factor_);
    const double scale = 1 / (d * (d + 1));
    for (std::size_t j = 0; j < factor_; ++j) {
        up_.push_back(static_cast<float>((double(j) + 1) * scale));
        down_.push_back(static_cast<float>((d - double(j)) * scale));
    }
}

void Baseband::process(std::span<const float> samples, std::vector<std::complex<float>>& out,
                       float& squares, float& peak) {
    // The state in locals, and the complex products written out, so that the loop runs
    // in registers.
    float pr = phasor_.real(), pi = phasor_.imag();
    const float sr = step_.real(), si = step_.imag();
    float ur = rising_.real(), ui = rising_.imag(), fr = falling_.real(), fi = falling_.imag();
    std::size_t phase = phase_;
    const float* up = up_.data();
    const float* down = down_.data();
    float sum = 0, most = 0;
    for (float x : samples) {
        if (!std::isfinite(x)) x = 0;
        sum += x * x;
        most = std::max(most, std::fabs(x));
        const float vr = pr * x, vi = pi * x;
        const float nr = pr * sr - pi * si;
        pi = pr * si + pi * sr;
        pr = nr;
        ur += vr * up[phase];
        ui += vi * up[phase];
        fr += vr * down[phase];
        fi += vi * down[phase];
        if (++phase < factor_) continue;
        phase = 0;
        out.emplace_back(earlier_.real() + fr, earlier_.imag() + fi);
        earlier_ = {ur, ui};
        ur = ui = fr = fi = 0;
        if (++renorm_ == 256) {  // the oscillator kept on the unit circle
            renorm_ = 0;
            const float m = 1 / std::sqrt(pr * pr + pi * pi);
            pr *= m;
            pi *= m;
        }
    }
    squares += sum;
    peak = std::max(peak, most);
    phasor_ = {pr, pi};
    rising_ = {ur, ui};
    falling_ = {fr, fi};
    phase_ = phase;
}

void Baseband::tune(double hz) {
    centre_ = hz;
    step_ = std::complex<float>(std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate_));
}

}  // namespace demod
