#include "sim/fsk_audio.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace sim {

namespace {

// A complex Gaussian gain whose spectrum is about fadingHz wide (two one-pole low-pass
// stages), with a mean power of 1 over the whole run.
std::vector<std::complex<float>> fadingGain(std::size_t n, double fadingHz, double rate,
                                            std::mt19937_64& random) {
    std::vector<std::complex<float>> g(n);
    std::normal_distribution<double> normal;
    const double a = 1 - std::exp(-2 * std::numbers::pi * fadingHz / rate);
    std::complex<double> y1{}, y2{};
    // Start the filters settled: run them for a few time constants first.
    const std::size_t settle = static_cast<std::size_t>(3 * rate / fadingHz);
    double power = 0;
    for (std::size_t i = 0; i < n + settle; ++i) {
        y1 += a * (std::complex<double>(normal(random), normal(random)) - y1);
        y2 += a * (y1 - y2);
        if (i >= settle) {
            g[i - settle] = std::complex<float>(y2);
            power += std::norm(y2);
        }
    }
    const double scale = n ? 1 / std::sqrt(power / static_cast<double>(n)) : 1;
    for (auto& v : g) v *= static_cast<float>(scale);
    return g;
}

}  // namespace

double noiseSigma(const FskSettings& s) {
    const double db = s.ebn0Db.value_or(10.0);
    const double ebn0 = std::pow(10.0, db / 10);
    // Eb = T / 2 with T = 1 / baud; N0 = Eb / ebn0; variance = N0 * fs / 2.
    return std::sqrt(s.sampleRate / (4 * s.baud * ebn0));
}

FskAudio makeFskAudio(std::span<const std::uint8_t> codes, const FskSettings& s) {
    FskAudio out;
    const double element = s.sampleRate / (s.baud * (1 + s.baudErrorPercent / 100));
    const double frame = 1 + s.dataBits + s.stopElements;
    const double lead = s.leadSeconds * s.sampleRate;
    const double body = static_cast<double>(codes.size()) * frame * element;
    const auto total = static_cast<std::size_t>(std::ceil(2 * lead + body));
    out.samples.resize(total);
    out.stopEnds.reserve(codes.size());
    for (std::size_t c = 0; c < codes.size(); ++c)
        out.stopEnds.push_back(static_cast<std::int64_t>(
            std::llround(lead + static_cast<double>(c + 1) * frame * element)));

    std::mt19937_64 random(s.seed);
    std::vector<std::complex<float>> markGain, spaceGain;
    if (s.fadingHz > 0) {
        markGain = fadingGain(total, s.fadingHz, s.sampleRate, random);
        spaceGain = fadingGain(total, s.fadingHz, s.sampleRate, random);
    }
    const bool noise = s.ebn0Db.has_value() || s.noiseOnly;
    const double sigma = noise ? noiseSigma(s) : 0;
    const double amplitude = s.noiseOnly ? 0 : 1;
    // About -20 dB of full scale in all, so that noise peaks stay far from clipping.
    const double scale = 0.1 / std::sqrt(0.5 + sigma * sigma);
    std::normal_distribution<double> normal;

    double phase = 0;
    const double twoPi = 2 * std::numbers::pi;
    for (std::size_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) - lead;
        bool mark = true;
        if (t >= 0 && t < body) {
            const double frames = t / (frame * element);
            const auto index = static_cast<std::size_t>(frames);
            const double inFrame = (frames - static_cast<double>(index)) * frame;  // in elements
            if (inFrame < 1) {
                mark = false;  // start
            } else if (inFrame < 1 + s.dataBits) {
                const int bit = static_cast<int>(inFrame - 1);
                mark = (codes[index] >> bit) & 1;
            }
        }
        const double hz = (mark ? s.mark : s.mark + s.shift) + s.offsetHz;
        std::complex<double> tone = std::polar(1.0, phase);
        if (s.fadingHz > 0) tone *= std::complex<double>(mark ? markGain[i] : spaceGain[i]);
        double v = amplitude * tone.real();
        if (noise) v += sigma * normal(random);
        out.samples[i] = static_cast<float>(std::clamp(v * scale, -1.0, 1.0));
        phase += twoPi * hz / s.sampleRate;
        if (phase > twoPi) phase -= twoPi;
    }
    return out;
}

}  // namespace sim
