#include "demod/band/pair_finder.hpp"

#include <algorithm>
#include <cmath>

namespace demod::band {

namespace {
constexpr double kSilence = 1e-13;     // mean square: about -130 dB of full scale
constexpr double kLeastPower = 1e-11;  // below a 16-bit sample's step: no signal
constexpr double kNoiseBandHz = 3000;  // the SNR's noise bandwidth

double db(double power) { return 10 * std::log10(std::max(power, kSilence)); }

// How far a pair's distance is from the nearest usual shift, in Hz.
double shiftError(double shift) {
    double e = 1e9;
    for (double s : kUsualShifts) e = std::min(e, std::fabs(shift - s));
    return e;
}
}  // namespace

double usualShiftTolerance(double shift) { return std::max(10.0, 0.025 * shift); }

double noiseFloor(std::span<const float> power, double quantile) {
    if (power.empty()) return 0;
    std::vector<float> sorted(power.begin(), power.end());
    const auto at = sorted.begin() + long(double(sorted.size() - 1) * quantile);
    std::nth_element(sorted.begin(), at, sorted.end());
    return *at;
}

double pairSnrDb(std::span<const float> power, double firstHz, double binHz, double mark,
                 double space, double widthHz) {
    const double floor = noiseFloor(power);
    double signal = 0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double hz = firstHz + double(k) * binHz;
        if (std::fabs(hz - mark) <= widthHz || std::fabs(hz - space) <= widthHz)
            signal += std::max(0.0, double(power[k]) - floor);
    }
    return db(signal) - db(floor * kNoiseBandHz / binHz);
}

std::vector<Peak> findPeaks(std::span<const float> raw, double firstHz, double binHz,
                            const FinderSettings& settings) {
    std::vector<Peak> peaks;
    if (raw.size() < 3) return peaks;
    // Smoothed by a triangle: the two humps a keyed tone may show either side of its
    // frequency (at some shifts and rates) are one peak, and the noise is steadier.
    const auto half = static_cast<std::ptrdiff_t>(std::max(1.0, settings.smoothHz / binHz));
    const auto n = static_cast<std::ptrdiff_t>(raw.size());
    std::vector<float> power(raw.size());
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        double sum = 0, weights = 0;
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, k - half);
             j <= std::min(n - 1, k + half); ++j) {
            const double w = double(half + 1 - std::abs(j - k));
            sum += w * raw[std::size_t(j)];
            weights += w;
        }
        power[std::size_t(k)] = static_cast<float>(sum / weights);
    }
    const double floor = db(noiseFloor(power));
    const auto width = static_cast<std::ptrdiff_t>(std::max(1.0, settings.peakWidthHz / binHz));
    for (std::ptrdiff_t k = 1; k + 1 < n; ++k) {
        const float p = power[std::size_t(k)];
        if (p < kLeastPower || db(p) - floor < settings.thresholdDb) continue;
        bool highest = true;
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, k - width);
             highest && j <= std::min(n - 1, k + width); ++j)
            // the first of equal bins stands for them
            highest = j == k || power[std::size_t(j)] < p || (power[std::size_t(j)] == p && j > k);
        if (!highest) continue;
        // Between bins: the vertex of the parabola through the three in dB.
        const double a = db(power[std::size_t(k - 1)]), b = db(p),
                     c = db(power[std::size_t(k + 1)]);
        const double bend = a - 2 * b + c;
        const double delta = bend < 0 ? std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : 0;
        peaks.push_back({firstHz + (double(k) + delta) * binHz, b - floor});
    }
    return peaks;
}

std::vector<Pair> pairPeaks(std::span<const Peak> peaks, const FinderSettings& settings) {
    struct Candidate {
        std::size_t low, high;
        bool usual;
        double weaker;  // dB, less a penalty for the distance from the usual shift
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < peaks.size(); ++i)
        for (std::size_t j = i + 1; j < peaks.size(); ++j) {
            const double shift = peaks[j].hz - peaks[i].hz;
            if (shift < settings.lowestShift || shift > settings.highestShift) continue;
            if (std::fabs(peaks[i].db - peaks[j].db) > settings.balanceDb) continue;
            // Senders keep their shift within a few hertz: a pair farther off is more
            // likely two signals' tones, and ranks lower the farther it is.
            const double error = shiftError(shift);
            const bool isUsual = error <= usualShiftTolerance(shift);
            candidates.push_back(
                {i, j, isUsual, std::min(peaks[i].db, peaks[j].db) - (isUsual ? 0.5 * error : 0)});
        }
    // Usual shifts first, then the pairs whose weaker tone is the stronger.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (a.usual != b.usual) return a.usual;
                         return a.weaker > b.weaker;
                     });
    std::vector<bool> used(peaks.size(), false);
    std::vector<Pair> pairs;
    for (const Candidate& c : candidates) {
        if (used[c.low] || used[c.high]) continue;
        // Any other shift only for two peaks with nothing between them.
        if (!c.usual && c.high - c.low > 1) continue;
        used[c.low] = used[c.high] = true;
        pairs.push_back(
            {peaks[c.low].hz, peaks[c.high].hz, peaks[c.low].db, peaks[c.high].db, c.usual, false});
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const Pair& a, const Pair& b) { return a.mark < b.mark; });
    for (std::size_t i = 0; i < pairs.size(); ++i)
        for (std::size_t j = i + 1; j < pairs.size(); ++j)
            if (pairs[j].mark < pairs[i].space + settings.peakWidthHz)
                pairs[i].crowded = pairs[j].crowded = true;
    return pairs;
}

}  // namespace demod::band
