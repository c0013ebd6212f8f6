// Audio of a line of characters, as a receiver would give it: phase-continuous FSK,
// with white noise of an exact Eb/N0, a tuning offset, a baud-rate error, selective
// fading (mark and space fading independently), idle mark between characters, keying
// bias and a weaker space tone. Pure: codes in, samples out.
//
// The noise is defined by its one-sided density N0 against the energy of one element,
// Eb = (A^2 / 2) / baud for tones of amplitude A: white Gaussian noise of variance
// N0 * fs / 2 per sample. The SNR in 3 kHz is then Eb/N0 + 10 log10(baud / 3000)
// (Eb/N0 - 18.2 dB at 45.45 baud).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "line/speed_table.hpp"

namespace sim {

struct FskSettings {
    double sampleRate = 48000;
    double baud = line::kBaudotSpeeds[0].baud;
    int dataBits = line::kIta2Frame.dataBits;  // a parity bit counts as one more
    double stopElements = line::kIta2Frame.stopElements;
    double mark = 2125;
    double shift = 170;            // space = mark + shift
    std::optional<double> ebn0Db;  // no noise when empty
    bool noiseOnly = false;        // the noise of ebn0Db (10 dB when empty), no tones
    double offsetHz = 0;
    double baudErrorPercent = 0;      // the sent rate is baud * (1 + percent / 100)
    double fadingHz = 0;              // selective fading of this rate; 0 for none
    double leadSeconds = 1.0;         // mark before the first character and after the last
    double idleMin = 0, idleMax = 0;  // seconds of mark after each character, random in range
    double biasPercent = 0;           // marks longer than spaces by this percent of an element
    double toneRatioDb = 0;           // the space tone this much weaker than the mark
    std::uint64_t seed = 1;
};

struct FskAudio {
    std::vector<float> samples;          // within [-1, 1], about -20 dB of full scale
    std::vector<std::int64_t> stopEnds;  // sample index where each character's stop ends
};

FskAudio makeFskAudio(std::span<const std::uint8_t> codes, const FskSettings& settings);

// The noise's standard deviation per sample for tones of amplitude 1.
double noiseSigma(const FskSettings& settings);

}  // namespace sim
