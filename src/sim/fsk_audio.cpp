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

    // The keying as a list of changes of tone: where each character starts (after the
    // idle drawn for the one before), each edge moved by the bias (a change to space
    // comes late, a change to mark early, so that marks are longer).
    std::mt19937_64 idleRandom(s.seed * 7919 + 17);
    std::uniform_real_distribution<double> idle(s.idleMin, std::max(s.idleMin, s.idleMax));
    struct Edge {
        double at;  // samples
        bool mark;  // the tone from here on
    };
    std::vector<Edge> edges;
    const double bias = s.biasPercent / 100 * element / 2;
    bool tone = true;
    auto change = [&](double at, bool mark) {
        if (mark == tone) return;
        tone = mark;
        edges.push_back({at + (mark ? -bias : bias), mark});
    };
    double at = lead;
    out.stopEnds.reserve(codes.size());
    for (std::size_t c = 0; c < codes.size(); ++c) {
        change(at, false);
        for (int bit = 0; bit < s.dataBits; ++bit)
            change(at + (1 + bit) * element, ((codes[c] >> bit) & 1) != 0);
        change(at + (1 + s.dataBits) * element, true);
        at += frame * element;
        out.stopEnds.push_back(std::llround(at));
        if (s.idleMax > 0) at += idle(idleRandom) * s.sampleRate;
    }
    const auto total = static_cast<std::size_t>(std::ceil(at + lead));
    out.samples.resize(total);

    std::mt19937_64 random(s.seed);
    std::vector<std::complex<float>> markGain, spaceGain;
    if (s.fadingHz > 0) {
        markGain = fadingGain(total, s.fadingHz, s.sampleRate, random);
        spaceGain = fadingGain(total, s.fadingHz, s.sampleRate, random);
    }
    const bool noise = s.ebn0Db.has_value() || s.noiseOnly;
    const double sigma = noise ? noiseSigma(s) : 0;
    const double amplitude = s.noiseOnly ? 0 : 1;
    const double spaceAmplitude = amplitude * std::pow(10.0, -s.toneRatioDb / 20);
    // About -20 dB of full scale in all, so that noise peaks stay far from clipping.
    const double scale = 0.1 / std::sqrt(0.5 + sigma * sigma);
    std::normal_distribution<double> normal;

    double phase = 0;
    const double twoPi = 2 * std::numbers::pi;
    bool mark = true;
    std::size_t next = 0;
    for (std::size_t i = 0; i < total; ++i) {
        while (next < edges.size() && edges[next].at <= static_cast<double>(i))
            mark = edges[next++].mark;
        const double hz = (mark ? s.mark : s.mark + s.shift) + s.offsetHz;
        std::complex<double> wave = std::polar(mark ? amplitude : spaceAmplitude, phase);
        if (s.fadingHz > 0) wave *= std::complex<double>(mark ? markGain[i] : spaceGain[i]);
        double v = wave.real();
        if (noise) v += sigma * normal(random);
        out.samples[i] = static_cast<float>(std::clamp(v * scale, -1.0, 1.0));
        phase += twoPi * hz / s.sampleRate;
        if (phase > twoPi) phase -= twoPi;
    }
    return out;
}

}  // namespace sim
