// The signal finder on spectra made to show each case: tones as bumps a few bins wide on
// a flat floor, paired at the usual shifts first, at any shift only as lone neighbours,
// each peak in one pair at most, pairs within another's tones marked crowded.
#include "demod/band/pair_finder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kFirstHz = 200, kBinHz = 4;

struct Tone {
    double hz, db;  // over the floor
};

// A floor of 1e-6 from 200 to 3000 Hz, each tone a bump as wide as a keyed tone's.
std::vector<float> spectrumOf(const std::vector<Tone>& tones) {
    std::vector<float> p(700, 1e-6f);
    for (const Tone& t : tones)
        for (std::size_t k = 0; k < p.size(); ++k) {
            const double d = (kFirstHz + double(k) * kBinHz - t.hz) / kBinHz;
            if (std::fabs(d) <= 10)
                p[k] += static_cast<float>(1e-6 * std::pow(10, t.db / 10) * std::exp(-d * d / 18));
        }
    return p;
}

std::string describe(const std::vector<demod::band::Pair>& pairs) {
    std::string out;
    for (const auto& p : pairs) {
        char row[64];
        std::snprintf(row, sizeof row, "%.0f-%.0f%s%s;", p.mark, p.space,
                      p.usualShift ? "" : " any", p.crowded ? " crowded" : "");
        out += row;
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<Tone> tones;
    const char* pairs;
};

const Case kCases[] = {
    {"a 170 Hz pair", {{1000, 30}, {1170, 28}}, "1000-1170;"},
    {"425 and 850 side by side",
     {{600, 25}, {1025, 25}, {1400, 20}, {2250, 22}},
     "600-1025;1400-2250;"},
    {"a 450 Hz pair", {{1500, 20}, {1950, 20}}, "1500-1950;"},
    // The usual shift wins over the closer neighbours, each peak in one pair.
    {"a 170 pair inside an 850 pair",
     {{1000, 30}, {1300, 25}, {1470, 25}, {1850, 30}},
     "1000-1850 crowded;1300-1470 crowded;"},
    {"two signals closer than their shift",
     {{1000, 30}, {1100, 30}, {1170, 30}, {1270, 30}},
     "1000-1170 crowded;1100-1270 crowded;"},
    {"lone neighbours at any shift", {{800, 25}, {1100, 24}}, "800-1100 any;"},
    {"neighbours of unlike strength", {{800, 30}, {1100, 12}}, ""},
    {"a lone tone (a carrier, idle mark)", {{1500, 30}}, ""},
    {"tones too close to be a pair", {{1500, 30}, {1550, 30}}, ""},
    {"tones below the threshold", {{1000, 8}, {1170, 8}}, ""},
    {"a flat floor", {}, ""},
};

TEST(PairFinder, PairsThePeaksOfEachCase) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto p = spectrumOf(c.tones);
        const auto peaks = demod::band::findPeaks(p, kFirstHz, kBinHz);
        EXPECT_EQ(describe(demod::band::pairPeaks(peaks)), c.pairs);
    }
}

// Peaks between bins are placed between them, within a tenth of a bin.
TEST(PairFinder, PlacesAPeakBetweenBins) {
    for (double hz : {1001.0, 1002.0, 1003.0}) {
        SCOPED_TRACE(hz);
        const auto peaks = demod::band::findPeaks(spectrumOf({{hz, 30}}), kFirstHz, kBinHz);
        ASSERT_EQ(peaks.size(), 1u);
        EXPECT_NEAR(peaks[0].hz, hz, 0.4);
        EXPECT_NEAR(peaks[0].db, 30, 2.5);  // the smoothing takes a little off
    }
}

// The SNR in 3 kHz: a tone pair whose bumps peak at 100 times the floor's bin, over a
// floor of 750 bins (3 kHz at 4 Hz), is at 10 log10(2 * 100 * sum of the bump / 750).
TEST(PairFinder, SnrOfAPairAgainstTheFloor) {
    const auto p = spectrumOf({{1000, 20}, {1170, 20}});
    double bump = 0;
    for (int d = -10; d <= 10; ++d) bump += std::exp(-d * d / 18.0);
    EXPECT_NEAR(demod::band::pairSnrDb(p, kFirstHz, kBinHz, 1000, 1170),
                10 * std::log10(2 * 100 * bump / 750), 0.2);
}

}  // namespace
