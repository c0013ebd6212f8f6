// The RTTY demodulator's pure core: audio samples in, received character codes out,
// no I/O and no clock. A complex mix to baseband, one matched filter per tone, the
// fading-proof decision, frame alignment with a flywheel, a squelch on each
// character's reliability, and the AFC (acquisition by FFT, then a frequency-locked
// loop) that keeps the tones centred in their filters.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "demod/baseband.hpp"
#include "demod/framer.hpp"
#include "demod/line_format.hpp"
#include "demod/squelch.hpp"
#include "demod/tone_decision.hpp"
#include "demod/tone_filter.hpp"
#include "demod/tone_search.hpp"

namespace demod {

struct Settings {
    double sampleRate = 48000;
    LineFormat format;
    double mark = 2125;    // Hz
    double shift = 170;    // Hz; space = mark + shift
    bool reverse = false;  // mark and space swapped
    bool afc = true;
    double afcRange = 200;  // Hz either side of the set tones
    bool findRate = false;  // the rate found from the signal (--baud auto)
};

struct Received {
    std::uint8_t code = 0;
    std::int64_t stopEnd = 0;  // input sample index at which its stop element ended
};

struct Status {
    double levelDb = -120;  // RMS, dB of full scale
    bool clipping = false;
    double snrDb = 0;     // estimated, in 3 kHz
    double offsetHz = 0;  // of the tones from where they were set
    bool locked = false;  // the squelch is open
    // What the signal shows, 0 until seen: its element rate, its shift and its stop.
    double signalBaud = 0;
    double signalShiftHz = 0;
    double signalStop = 0;
    bool wrongRate = false;  // the signal's rate differs from the one set by more than 3 %
};

class Demodulator {
  public:
    explicit Demodulator(const Settings& settings);
    ~Demodulator();
    Demodulator(const Demodulator&) = delete;
    Demodulator& operator=(const Demodulator&) = delete;

    // Samples in [-1, 1]; the characters they complete go to out.
    void process(std::span<const float> samples, std::vector<Received>& out);
    Status status() const { return status_; }
    // A new line rate or frame: the filters and framing start again, the tuning stays.
    void setFormat(const LineFormat& format);
    const Settings& settings() const { return settings_; }

  private:
    struct Chain;  // what depends on the rate: filters, decision, framing
    void pushBaseband(std::complex<float> x, std::vector<Received>& out);
    void replay(double hz, std::vector<Received>& out);
    // One baseband sample through the filters, the decision, the framing and the
    // squelch; `live`: not a replay, so the loop may steer.
    void runChain(std::complex<float> x, bool live, std::vector<Received>& out);
    void runOne(Chain& c, bool active, std::complex<float> x, bool live,
                std::vector<Received>& out);
    void makeChains(std::int64_t first);
    void score(Chain& c, const Character& ch);
    void chooseRate();
    void retune(double centre);
    void updateStatus();
    double nominalCentre() const { return settings_.mark + settings_.shift / 2; }

    Settings settings_;
    Baseband baseband_;
    double rate_;              // baseband samples per second
    std::size_t loopBlock_;    // baseband samples the loop sums before it steers
    double inputPerBaseband_;  // input samples per baseband sample
    std::vector<std::unique_ptr<Chain>> chains_;
    std::size_t active_ = 0;   // the chain whose characters go out
    std::size_t pending_ = 0;  // the chain the rate is about to move to, and how sure
    int pendingCount_ = 0;
    bool rateSure_ = false;   // the chain in use frames among the best
    bool shiftSure_ = false;  // the search has seen the pair at the shift in use
    Squelch squelch_;
    ToneSearch search_;
    std::vector<Character> framed_, shown_;
    std::int64_t inputIndex_ = 0;
    std::vector<std::complex<float>> basebandBlock_;   // of the block at hand
    std::int64_t basebandIndex_ = 0;                   // baseband samples so far
    std::int64_t lastOut_ = -(std::int64_t(1) << 40);  // where the last one shown ended
    std::vector<std::complex<float>> history_;         // the last baseband samples, a ring
    std::size_t historyPos_ = 0, historyFilled_ = 0;

    // the frequency-locked loop
    std::complex<float> loopMark_{}, loopSpace_{};
    double shiftSeen_ = 0;  // the shift the loop measures while locked, 0 until then
    std::size_t loopCount_ = 0;

    // the level over the last quarter second
    double sumSquares_ = 0;
    float peak_ = 0;
    std::size_t levelCount_ = 0;
    Status status_;
};

}  // namespace demod
