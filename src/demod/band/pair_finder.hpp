// RTTY signals in a power spectrum: the peaks of the smoothed spectrum that stand well
// above the noise floor (its first decile), paired into mark and space. Pairs at the usual
// shifts (170, 425, 450 and 850 Hz) are taken first, the strongest first; the peaks left over pair
// at any shift they show, when the two are of like strength and nothing stands between them. Each
// peak belongs to one pair at most; pairs whose tones overlap another pair's are marked crowded.
// Pure: powers in, pairs out.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace demod::band {

inline constexpr std::array<double, 4> kUsualShifts = {170, 425, 450, 850};

struct Peak {
    double hz = 0;
    double db = 0;  // over the noise floor
};

struct Pair {
    double mark = 0;                 // the lower tone, Hz
    double space = 0;                // the upper one
    double markDb = 0, spaceDb = 0;  // over the noise floor
    bool usualShift = false;
    bool crowded = false;  // within another pair's tones
    double shift() const { return space - mark; }
};

struct FinderSettings {
    double thresholdDb = 10;  // a peak's least height over the floor
    double smoothHz = 30;     // the half width of the triangle the spectrum is smoothed by
    double peakWidthHz = 25;  // a peak is the highest within this either side
    double lowestShift = 80, highestShift = 1000;
    double balanceDb = 10;  // the most the tones of a pair differ
};

// How far from a usual shift a pair's distance may be to count as that shift, in Hz:
// the finder's bins and the sender's own error.
double usualShiftTolerance(double shift);

// The noise floor of a spectrum: its bin at the quantile, by default the first decile,
// so that the skirts of many signals do not lift it (noise averaged over seconds is
// steady within a dB; a single frame's is not, and takes the median).
double noiseFloor(std::span<const float> power, double quantile = 0.1);

// The SNR in 3 kHz of the tones at mark and space: the power within widthHz of either
// above the floor, over the floor's power in 3 kHz.
double pairSnrDb(std::span<const float> power, double firstHz, double binHz, double mark,
                 double space, double widthHz = 60);

// The peaks of power (linear, one value per bin from firstHz, binHz apart).
std::vector<Peak> findPeaks(std::span<const float> power, double firstHz, double binHz,
                            const FinderSettings& settings = {});

// The peaks paired, in order of frequency.
std::vector<Pair> pairPeaks(std::span<const Peak> peaks, const FinderSettings& settings = {});

}  // namespace demod::band
