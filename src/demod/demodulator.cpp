#include "demod/demodulator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demod {

namespace {
constexpr double kHistory = 0.6;  // seconds of baseband kept to frame again after a jump
constexpr double kLatest = 0.25;  // seconds after its stop a replayed character may go out
constexpr double kFastest = 100;  // the fastest rate sought, beside the terminals' own
constexpr double kUsualShifts[] = {170, 425, 850};  // Hz, sought with the rate
constexpr int kScoredEnough = 6;   // characters a chain frames before its score counts
constexpr double kNearlyDb = 1.5;  // a slower chain this close to the best is taken

// The shifts the search tries: the one set, or while the rate is sought, the usual ones.
std::vector<double> searchShifts(const Settings& s) {
    if (!s.findRate) return {std::fabs(s.shift)};
    std::vector<double> shifts{std::fabs(s.shift)};
    for (double usual : kUsualShifts)
        if (usual != shifts.front()) shifts.push_back(usual);
    return shifts;
}

// |z| without the care for overflow that std::abs takes (the values are near 1).
float magnitude(std::complex<float> z) { return std::sqrt(std::norm(z)); }

// The lowest baseband rate: the AFC's whole range (where the search must see the pair)
// within the band, the tones five times their distance from the centre away from the
// aliases (the mixer keeps them there), and 10 samples an element at the fastest rate
// the line may be set to.
double lowestRate(const Settings& s) {
    const double fastest = s.format.dataBits > 5 ? 300 : s.findRate ? kFastest : 75;
    const double half = (s.findRate ? std::max(std::fabs(s.shift), 850.0) : std::fabs(s.shift)) / 2;
    return std::max({2 * (half + s.afcRange) + 100, 5 * half, 10 * fastest});
}
}  // namespace

struct Demodulator::Chain {
    Chain(const Settings& s, const LineFormat& f, double rate, std::int64_t first)
        : format(f),
          length(static_cast<std::size_t>(std::lround(rate / f.baud))),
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
    LineFormat format;
    // While the rate is sought: the running quality of what this chain frames.
    double score = 0;
    int scored = 0;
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
      search_(rate_, searchShifts(settings), settings.shift < 0 ? -1 : 1),
      history_(static_cast<std::size_t>(kHistory * rate_)) {
    baseband_.tune(nominalCentre());
    setFormat(settings.format);
}

Demodulator::~Demodulator() = default;

void Demodulator::setFormat(const LineFormat& format) {
    settings_.format = format;
    makeChains(basebandIndex_);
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
            // A pair at another shift: the filters move to it.
            if (search_.shift() != std::fabs(settings_.shift)) {
                settings_.shift = settings_.shift < 0 ? -search_.shift() : search_.shift();
                shiftSure_ = false;
            }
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
    makeChains(first);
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

// One chain for the line set; while the rate is sought, one for each rate it may be,
// slowest first, the one set in use.
void Demodulator::makeChains(std::int64_t first) {
    chains_.clear();
    active_ = 0;
    std::vector<LineFormat> formats{settings_.format};
    if (settings_.findRate) {
        formats.clear();
        for (const line::Speed& speed : line::kBaudotSpeeds) formats.push_back(formatOf(speed));
        formats.push_back({kFastest, formats.front().dataBits, formats.front().stopElements});
    }
    for (const LineFormat& f : formats) {
        if (f == settings_.format) active_ = chains_.size();
        chains_.push_back(std::make_unique<Chain>(settings_, f, rate_, first));
    }
    pending_ = active_;
    pendingCount_ = 0;
    rateSure_ = false;
}

// The rate in use follows the chains that frame best: it stays while its own is among
// them, unless one of them is at half its rate or slower (a signal at half the rate
// frames as well with each element read twice); else it goes to the slowest of them.
void Demodulator::chooseRate() {
    double best = -1e9;
    for (const auto& c : chains_)
        if (c->scored >= kScoredEnough) best = std::max(best, c->score);
    auto good = [&](const Chain& c) {
        return c.scored >= kScoredEnough && c.score >= best - kNearlyDb;
    };
    std::size_t target = active_;
    for (std::size_t k = 0; k < chains_.size(); ++k) {
        if (!good(*chains_[k])) continue;
        const bool halfOrSlower = chains_[k]->format.baud * 1.9 <= chains_[active_]->format.baud;
        if (!good(*chains_[active_]) || halfOrSlower) target = k;
        break;
    }
    if (target == active_) {
        pendingCount_ = 0;
        rateSure_ = rateSure_ || good(*chains_[active_]);
        return;
    }
    pendingCount_ = target == pending_ ? pendingCount_ + 1 : 1;
    pending_ = target;
    if (pendingCount_ < 3) return;
    active_ = target;
    settings_.format = chains_[target]->format;
    squelch_.reset();
    pendingCount_ = 0;
    rateSure_ = false;
}

void Demodulator::runChain(std::complex<float> x, bool live, std::vector<Received>& out) {
    for (std::size_t k = 0; k < chains_.size(); ++k)
        runOne(*chains_[k], k == active_, x, live, out);
}

void Demodulator::runOne(Chain& c, bool active, std::complex<float> x, bool live,
                         std::vector<Received>& out) {
    std::complex<float> zm, zs;
    if (c.reverse)
        c.tones.push(x, zm, zs);
    else
        c.tones.push(x, zs, zm);
    const float d = c.decision.push(magnitude(zm), magnitude(zs));
    // From here on the tones' own amplitudes, each without the other's leak.
    c.separate(zm, zs);

    framed_.clear();
    if (!active) {
        c.framer.push(magnitude(zm), magnitude(zs), d, framed_);
        for (const Character& ch : framed_) score(c, ch);
        return;
    }

    // The loop: how far each tone's filter output turns over `lag` samples, weighted
    // by its power, is the tones' frequency error; each tone's turn apart tells the
    // shift the signal has.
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

    c.framer.setFlywheel(squelch_.open());
    c.framer.push(magnitude(zm), magnitude(zs), d, framed_);
    for (const Character& ch : framed_) {
        if (settings_.findRate) score(c, ch);
        shown_.clear();
        squelch_.push(ch, shown_);
        for (const Character& sh : shown_) {
            // What a replay frames too late to be of use, or again, is left out, and
            // while the rate and shift are sought, what comes before both are sure.
            if (double(basebandIndex_ - sh.stopEnd) > kLatest * rate_) continue;
            shiftSure_ = shiftSure_ || (search_.pairShift() == std::fabs(settings_.shift) &&
                                        search_.pairRuns() >= 2);
            if (settings_.findRate && !(rateSure_ && shiftSure_)) continue;
            if (sh.stopEnd < lastOut_ + std::llround(sh.element)) continue;
            lastOut_ = sh.stopEnd;
            out.push_back({sh.code, static_cast<std::int64_t>(
                                        std::llround(double(sh.stopEnd) * inputPerBaseband_))});
        }
    }
}

void Demodulator::score(Chain& c, const Character& ch) {
    const double q = std::min(ch.qualityDb, 20.0);
    c.score = c.scored == 0 ? q : c.score + 0.15 * (q - c.score);
    ++c.scored;
    chooseRate();
}

void Demodulator::updateStatus() {
    status_.offsetHz = baseband_.tuned() - nominalCentre();
    status_.locked = squelch_.open();
    // On-tone over off-tone energy is about Eb/N0 + 1.
    const double ebn0 = std::max(std::pow(10.0, squelch_.recentDb() / 10) - 1, 1e-3);
    status_.snrDb = 10 * std::log10(ebn0 * settings_.format.baud / 3000);
    const double ratio = chains_[active_]->framer.measuredRatio();
    status_.signalBaud = ratio > 0 ? settings_.format.baud / ratio : 0;
    status_.signalShiftHz = shiftSeen_ > 0 ? shiftSeen_ : search_.measuredShift();
    status_.signalStop = chains_[active_]->framer.measuredStop();
    status_.wrongRate =
        ratio > 0 && std::fabs(status_.signalBaud / settings_.format.baud - 1) > 0.03;
}

}  // namespace demod
