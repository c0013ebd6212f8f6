// Every RTTY signal of a span of the audio, found and decoded at once: the spectrum's
// pairs of peaks become channels, each with demodulators of its own. A new channel
// tries each Baudot rate side by side for a few seconds and keeps the one that
// decodes; a channel whose pair is no longer seen, and that no longer decodes, is
// dropped after a while. Pure: samples in, channels and their codes out.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "demod/band/pair_finder.hpp"
#include "demod/band/power_frames.hpp"
#include "demod/demodulator.hpp"
#include "line/ita2_decoder.hpp"

namespace demod::band {

struct BandSettings {
    double sampleRate = 48000;
    double lowHz = 200, highHz = 3000;
    bool unshiftOnSpace = false;  // the texts: a blank goes back to letters
    double dropSeconds = 15;      // unseen and silent this long: dropped
    FinderSettings finder;
};

struct Channel {
    int id = 0;        // in order of finding, from 1
    double mark = 0;   // Hz, the lower tone, where the spectrum last showed it
    double shift = 0;  // Hz
    bool crowded = false;
    double foundAt = 0, seenAt = 0;  // seconds into the audio
    int sightings = 0;
    double snrDb = 0;  // in 3 kHz, from the spectrum where it was last seen
    // Its tones' power in the newest frames over the floor, dB: while they are not
    // there, what the demodulators make of the noise is let go.
    double presenceDb = 0;
    bool present() const;
    bool settled = false;                              // the rate is chosen
    std::vector<std::unique_ptr<Demodulator>> trials;  // one a rate; one once settled
    std::vector<std::vector<std::uint8_t>> pending;    // each trial's codes until settled
    std::vector<std::uint8_t> fresh;                   // codes of the last push
    std::string text;                                  // all it decoded, as shown
    line::Ita2Decoder decoder;

    const Demodulator& demodulator() const { return *trials[best()]; }  // chosen or best so far
    std::size_t best() const;
    bool agrees(std::size_t trial) const;
    Status status() const { return demodulator().status(); }
    double baud() const { return demodulator().settings().format.baud; }
    double space() const { return mark + shift; }
};

class Band {
  public:
    explicit Band(const BandSettings& settings);

    // Samples in [-1, 1]; each channel's new codes land in its `fresh`.
    void push(std::span<const float> samples);

    // The channels held, in order of frequency.
    const std::vector<std::unique_ptr<Channel>>& channels() const { return channels_; }
    // The end of the audio: every channel keeps the rate that decoded best so far.
    void finish();
    // The channels dropped since the last call, which had decoded something; handed over.
    std::vector<std::unique_ptr<Channel>> takeDropped();
    const PowerFrames& spectrum() const { return spectrum_; }
    double seconds() const { return double(samples_) / settings_.sampleRate; }
    const BandSettings& settings() const { return settings_; }

  private:
    void find();
    void decode(Channel& c, std::span<const float> samples);
    void settle(Channel& c);
    std::unique_ptr<Channel> open(const Pair& p);
    double snrOf(double mark, double space) const;
    void updatePresence(Channel& c, float floor) const;

    BandSettings settings_;
    PowerFrames spectrum_;
    std::vector<std::unique_ptr<Channel>> channels_;
    std::vector<std::unique_ptr<Channel>> dropped_;
    std::int64_t samples_ = 0;
    std::size_t framesAtFind_ = 0;
    int nextId_ = 1;
    std::vector<Received> received_;
    std::vector<std::pair<double, double>> candidates_;  // pairs of the last look, no channel yet
    // The last seconds of audio, a ring: a new channel's demodulators start on it, so
    // that what was sent while the finder looked is decoded too.
    std::vector<float> history_;
    std::size_t historyPos_ = 0, historyFilled_ = 0;
};

}  // namespace demod::band
