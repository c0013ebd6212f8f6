#include "demod/demodulator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demod {

namespace {
constexpr double kHistory = 0.6;  // seconds of baseband kept to frame again after a jump
constexpr double kLatest = 0.25;  // seconds after its stop a replayed character may go out

// |z| without the care for overflow that std::abs takes (the values are near 1).
float magnitude(std::complex<float> z) { return std::sqrt(std::norm(z)); }

// The lowest baseband rate: the AFC's whole range (where the search must see the pair)
// within the band, the tones five times their distance from the centre away from the
// aliases (the mixer keeps them there), and 10 samples an element at the fastest rate
// the line may be set to.
double lowestRate(const Settings& s) {
    const double fastest = s.format.dataBits > 5 ? 300 : s.findRate ? 100 : 75;
    const double half = std::fabs(s.shift) / 2;
    return std::max({2 * (half + s.afcRange) + 100, 5 * half, 10 * fastest});
}
}  // namespace

struct Demodulator::Chain {
    Chain(const Settings& s, const LineFormat& f, double rate, std::int64_t first)
        : length(static_cast<std::size_t>(std::lround(rate / f.baud))),
          tones(s.shift / 2, rate, length),
          reverse(s.reverse),
          decision(rate / f.baud),
          framer(f, rate, first),
          lag(std::max<std::size_t>(1, length / 2)),
          pastMark(lag),
          pastSpace(lag) {
        // How much of the other tone each filter lets through (tones closer than the
        // rate, as 170 Hz at 300 baud, are far from orthogonal): the mean of
        // e^(-j d i) over the element, d the tones' difference in radians per sample.
        const double markHz = s.reverse ? s.shift / 2 : -s.shift / 2;
        const double delta = 2 * std::numbers::pi * (-2 * markHz) / rate;
        std::complex<double> sum{};
        for (std::size_t i = 0; i < length; ++i) sum += std::polar(1.0, -delta * double(i));
        leak = std::complex<float>(sum / double(length));
        unleak = static_cast<float>(1 / (1 - std::norm(sum / double(length))));
    }
    // The tones' amplitudes from the two filter outputs, without the leak.
    void separate(std::complex<float>& zm, std::complex<float>& zs) const {
        // The mark filter's turn over the space filter's: the upper tone's squared, or
        // its conjugate, as the mark is the upper or the lower tone.
        const std::complex<float> p = tones.phasor();
        const std::complex<float> c = leak * (reverse ? p * p : std::conj(p * p));
        const std::complex<float> am = (zm - c * zs) * unleak;
        zs = (zs - std::conj(c) * zm) * unleak;
        zm = am;
    }
    float unleak = 1;  // 1 / (1 - |leak|^2)
    std::complex<float> leak{};
    std::size_t length;
    TonePair tones;
    bool reverse;  // the mark is the upper tone
    ToneDecision decision;
    Framer framer;
    std::size_t lag;  // samples between the two outputs the loop compares
    std::vector<std::complex<float>> pastMark, pastSpace;
    std::size_t pos = 0;
};

Demodulator::Demodulator(const Settings& settings)
    : settings_(settings),
      baseband_(settings.sampleRate, lowestRate(settings)),
      rate_(baseband_.outputRate()),
      loopBlock_(static_cast<std::size_t>(rate_ / 10)),
      inputPerBaseband_(settings.sampleRate / rate_),
      search_(rate_, settings.shift),
      history_(static_cast<std::size_t>(kHistory * rate_)) {
    baseband_.tune(nominalCentre());
    setFormat(settings.format);
}

Demodulator::~Demodulator() = default;

void Demodulator::setFormat(const LineFormat& format) {
    settings_.format = format;
    chain_ = std::make_unique<Chain>(settings_, format, rate_, basebandIndex_);
    squelch_.reset();
}

void Demodulator::retune(double centre) {
    const double lo = nominalCentre() - settings_.afcRange;
    const double hi = nominalCentre() + settings_.afcRange;
    baseband_.tune(std::clamp(centre, lo, hi));
}

void Demodulator::process(std::span<const float> samples, std::vector<Received>& out) {
    inputIndex_ += static_cast<std::int64_t>(samples.size());
    // In short blocks, so that a retune soon takes effect; what a block mixed before a
    // retune within it is turned by the difference, its phase running on from there.
    const std::size_t chunk = 32 * baseband_.factor();
    const std::size_t quarter = static_cast<std::size_t>(settings_.sampleRate / 4);
    bool pushed = false;
    for (std::size_t i = 0; i < samples.size(); i += chunk) {
        basebandBlock_.clear();
        const double mixed = baseband_.tuned();
        const auto part = samples.subspan(i, std::min(chunk, samples.size() - i));
        float squares = 0, peak = 0;
        baseband_.process(part, basebandBlock_, squares, peak);
        // The level over each quarter second (to a block).
        sumSquares_ += squares;
        peak_ = std::max(peak_, peak);
        levelCount_ += part.size();
        if (levelCount_ >= quarter) {
            status_.levelDb = 10 * std::log10(sumSquares_ / double(levelCount_) + 1e-12);
            status_.clipping = peak_ >= 0.999f;
            sumSquares_ = 0;
            peak_ = 0;
            levelCount_ = 0;
        }
        double applied = mixed;
        std::complex<float> turn{1, 0}, step{1, 0};
        for (const std::complex<float> b : basebandBlock_) {
            if (baseband_.tuned() != applied) {
                applied = baseband_.tuned();
                step = std::polar(1.0f, float(-2 * std::numbers::pi * (applied - mixed) / rate_));
            }
            pushBaseband(b * turn, out);
            turn *= step;
            pushed = true;
        }
    }
    // The status is read between calls: worked out once a call, not per sample.
    if (pushed) updateStatus();
}

void Demodulator::pushBaseband(std::complex<float> x, std::vector<Received>& out) {
    history_[historyPos_] = x;
    historyPos_ = historyPos_ + 1 == history_.size() ? 0 : historyPos_ + 1;
    ++basebandIndex_;
    if (historyFilled_ < history_.size()) ++historyFilled_;

    // The search goes on while locked, too: a pair found well away from where the
    // filters sit (locked onto one tone of it, say) moves them there.
    if (settings_.afc) {
        const double offset = baseband_.tuned() - nominalCentre();
        if (auto found = search_.push(x, -settings_.afcRange - offset, settings_.afcRange - offset,
                                      squelch_.open() ? 10.0 : 2.5, !squelch_.open())) {
            const double before = baseband_.tuned();
            retune(before + *found);
            search_.reset();
            replay(baseband_.tuned() - before, out);
            return;
        }
    }
    runChain(x, true, out);
}

// After a jump of the tuning: the chain starts again on the recent baseband, turned by
// the jump, so that the characters the search needed to find the signal are framed as
// they would have been (those still in time go out), and the framing starts from the
// signal's own first edge.
void Demodulator::replay(double hz, std::vector<Received>& out) {
    const std::size_t n = historyFilled_;
    const std::int64_t first = basebandIndex_ - static_cast<std::int64_t>(n);
    chain_ = std::make_unique<Chain>(settings_, settings_.format, rate_, first);
    squelch_.reset();
    loopMark_ = loopSpace_ = {};
    loopCount_ = 0;
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * hz / rate_);
    std::complex<double> turn{1, 0};
    std::size_t at = (historyPos_ + history_.size() - n) % history_.size();
    for (std::size_t i = 0; i < n; ++i) {
        runChain(std::complex<float>(std::complex<double>(history_[at]) * turn), i + 1 == n, out);
        history_[at] = std::complex<float>(std::complex<double>(history_[at]) * turn);
        turn *= step;
        at = at + 1 == history_.size() ? 0 : at + 1;
    }
}

void Demodulator::runChain(std::complex<float> x, bool live, std::vector<Received>& out) {
    Chain& c = *chain_;
    std::complex<float> zm, zs;
    if (c.reverse)
        c.tones.push(x, zm, zs);
    else
        c.tones.push(x, zs, zm);
    const float d = c.decision.push(magnitude(zm), magnitude(zs));
    // From here on the tones' own amplitudes, each without the other's leak.
    c.separate(zm, zs);

    // The loop: how far each tone's filter output turns over `lag` samples, weighted
    // by its power, is the tones' frequency error.
    // Each tone's turn apart tells the shift the signal has.
    loopMark_ += zm * std::conj(c.pastMark[c.pos]);
    loopSpace_ += zs * std::conj(c.pastSpace[c.pos]);
    c.pastMark[c.pos] = zm;
    c.pastSpace[c.pos] = zs;
    c.pos = c.pos + 1 == c.lag ? 0 : c.pos + 1;
    if (live && ++loopCount_ >= loopBlock_) {
        const std::complex<double> both = std::complex<double>(loopMark_ + loopSpace_);
        const double hz = rate_ / (2 * std::numbers::pi * double(c.lag));
        if (squelch_.open() && std::abs(loopMark_) > 0 && std::abs(loopSpace_) > 0) {
            if (settings_.afc) retune(baseband_.tuned() + 0.4 * std::arg(both) * hz);
            const double shift =
                std::fabs(settings_.shift) +
                (std::arg(loopSpace_) - std::arg(loopMark_)) * hz * (settings_.reverse ? -1 : 1);
            shiftSeen_ = shiftSeen_ > 0 ? shiftSeen_ + 0.2 * (shift - shiftSeen_) : shift;
        }
        loopMark_ = loopSpace_ = {};
        loopCount_ = 0;
    }

    framed_.clear();
    c.framer.setFlywheel(squelch_.open());
    c.framer.push(magnitude(zm), magnitude(zs), d, framed_);
    for (const Character& ch : framed_) {
        shown_.clear();
        squelch_.push(ch, shown_);
        for (const Character& sh : shown_) {
            // What a replay frames too late to be of use, or again, is left out.
            if (double(basebandIndex_ - sh.stopEnd) > kLatest * rate_) continue;
            if (sh.stopEnd < lastOut_ + std::llround(sh.element)) continue;
            lastOut_ = sh.stopEnd;
            out.push_back({sh.code, static_cast<std::int64_t>(
                                        std::llround(double(sh.stopEnd) * inputPerBaseband_))});
        }
    }
}

void Demodulator::updateStatus() {
    status_.offsetHz = baseband_.tuned() - nominalCentre();
    status_.locked = squelch_.open();
    // On-tone over off-tone energy is about Eb/N0 + 1.
    const double ebn0 = std::max(std::pow(10.0, squelch_.recentDb() / 10) - 1, 1e-3);
    status_.snrDb = 10 * std::log10(ebn0 * settings_.format.baud / 3000);
    const double ratio = chain_->framer.measuredRatio();
    status_.signalBaud = ratio > 0 ? settings_.format.baud / ratio : 0;
    status_.signalShiftHz = shiftSeen_ > 0 ? shiftSeen_ : search_.measuredShift();
    status_.signalStop = chain_->framer.measuredStop();
    status_.wrongRate =
        ratio > 0 && std::fabs(status_.signalBaud / settings_.format.baud - 1) > 0.03;
}

}  // namespace demod
