// The spectrum reads a tone's mean square in its bin, half a frame apart, whatever the
// blocks the audio comes in.
#include "demod/band/power_frames.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

TEST(PowerFrames, ReadsAToneInItsBin) {
    struct Case {
        double rate, hz, amplitude;
    };
    for (const Case c : {Case{8000, 1000, 0.5}, Case{48000, 2125, 0.1}, Case{11025, 700, 1}}) {
        SCOPED_TRACE(c.rate);
        demod::band::PowerFrames s(c.rate, 200, 3000);
        std::vector<float> audio(static_cast<std::size_t>(2 * c.rate));
        for (std::size_t i = 0; i < audio.size(); ++i)
            audio[i] = static_cast<float>(
                c.amplitude * std::sin(2 * std::numbers::pi * c.hz * double(i) / c.rate));
        int frames = 0;
        for (std::size_t i = 0; i < audio.size(); i += 333)
            frames +=
                s.push(std::span(audio).subspan(i, std::min<std::size_t>(333, audio.size() - i)));
        EXPECT_EQ(std::size_t(frames), s.frames());
        EXPECT_NEAR(frames, 2 / s.frameSeconds() - 1, 1);
        EXPECT_LE(s.binHz(), 4.0);
        const auto f = s.frame();
        const auto top = std::max_element(f.begin(), f.end());
        EXPECT_NEAR(s.firstHz() + double(top - f.begin()) * s.binHz(), c.hz, s.binHz());
        // the bin's power and its neighbours' hold the tone's mean square
        const auto k = static_cast<std::size_t>(top - f.begin());
        const double held = f[k] + (k > 0 ? f[k - 1] : 0) + (k + 1 < f.size() ? f[k + 1] : 0);
        EXPECT_NEAR(held / (c.amplitude * c.amplitude / 2), 1.5, 0.2);
    }
}

}  // namespace
