#include "demod/band/band.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "line/speed_table.hpp"

namespace demod::band {

namespace {
constexpr double kFindEvery = 1.0;     // seconds between two looks at the spectrum
constexpr double kMatchHz = 25;        // a peak this close to a channel's tone is that tone
constexpr double kSnrSmoothing = 0.3;  // of each new look at the SNR
constexpr double kAfcRange = 15;       // Hz: a channel's tuning keeps off its neighbours
constexpr double kLeastTrial = 4.0;    // seconds of trial before a rate is chosen
constexpr std::size_t kEnough = 10;    // characters the chosen rate must have given
constexpr std::size_t kLongestText = 1 << 20;
constexpr double kPresentDb = 6;          // tones over the floor that tell a signal there
constexpr double kPresenceSeconds = 0.4;  // the presence's time constant
constexpr double kToneWidth = 25;         // Hz either side of a tone that its power is summed over
constexpr double kHistory = 6.0;          // seconds of audio a new channel starts on
constexpr double kRateAgrees = 0.03;      // a trial's rate and the signal's, as a fraction

// The usual shift a pair shows, or its own.
double shiftOf(const Pair& p) {
    for (double s : kUsualShifts)
        if (std::fabs(p.shift() - s) <= usualShiftTolerance(s)) return s;
    return p.shift();
}

// The fresh codes as the channel's text shows them.
void addText(Channel& c) {
    for (std::uint8_t code : c.fresh) {
        const char ch = line::asciiOf(c.decoder.decode(code));
        if (ch != 0 && c.text.size() < kLongestText) c.text.push_back(ch);
    }
}
}  // namespace

bool Channel::present() const { return presenceDb >= kPresentDb; }

// Whether a trial reads the signal at the rate the signal shows.
bool Channel::agrees(std::size_t i) const {
    const Demodulator& d = *trials[i];
    const double seen = d.status().signalBaud;
    return seen > 0 && std::fabs(seen / d.settings().format.baud - 1) <= kRateAgrees;
}

// The trial that reads the signal best: of those at the signal's rate, the one whose
// characters stand clearest over the noise (a wrong rate blurs every element).
std::size_t Channel::best() const {
    std::size_t best = 0;
    auto better = [&](std::size_t i) {
        if (agrees(i) != agrees(best)) return agrees(i);
        return trials[i]->status().snrDb > trials[best]->status().snrDb;
    };
    for (std::size_t i = 1; i < trials.size(); ++i)
        if (better(i)) best = i;
    return best;
}

Band::Band(const BandSettings& settings)
    : settings_(settings),
      spectrum_(settings.sampleRate, settings.lowHz, settings.highHz),
      history_(static_cast<std::size_t>(kHistory * settings.sampleRate)) {}

double Band::snrOf(double mark, double space) const {
    return pairSnrDb(spectrum_.average(), spectrum_.firstHz(), spectrum_.binHz(), mark, space);
}

std::unique_ptr<Channel> Band::open(const Pair& p) {
    auto c = std::make_unique<Channel>();
    c->id = nextId_++;
    c->shift = shiftOf(p);
    c->mark = (p.mark + p.space) / 2 - c->shift / 2;
    c->crowded = p.crowded;
    c->foundAt = c->seenAt = seconds();
    c->sightings = 1;
    c->decoder = line::Ita2Decoder(settings_.unshiftOnSpace);
    for (const line::Speed& speed : line::kBaudotSpeeds) {
        Settings s;
        s.sampleRate = settings_.sampleRate;
        s.format = formatOf(speed);
        s.mark = c->mark;
        s.shift = c->shift;
        s.afcRange = kAfcRange;
        c->trials.push_back(std::make_unique<Demodulator>(s));
    }
    c->pending.resize(c->trials.size());
    c->snrDb = snrOf(p.mark, p.space);
    c->presenceDb = kPresentDb;  // it was seen just now
    // The recent audio first, oldest first, in pieces the ring holds whole.
    const std::size_t start = (historyPos_ + history_.size() - historyFilled_) % history_.size();
    const std::size_t first = std::min(historyFilled_, history_.size() - start);
    const std::span<const float> ring(history_);
    for (auto& t : c->trials) {
        received_.clear();
        t->process(ring.subspan(start, first), received_);
        t->process(ring.first(historyFilled_ - first), received_);
        auto& to = c->pending[std::size_t(&t - c->trials.data())];
        for (const Received& r : received_) to.push_back(r.code);
    }
    return c;
}

void Band::updatePresence(Channel& c, float floor) const {
    const auto frame = spectrum_.frame();
    auto around = [&](double hz) {
        double sum = 0;
        int n = 0;
        for (double f = hz - kToneWidth; f <= hz + kToneWidth; f += spectrum_.binHz()) {
            const double k = std::round((f - spectrum_.firstHz()) / spectrum_.binHz());
            if (k < 0 || k >= double(frame.size())) continue;
            sum += frame[std::size_t(k)];
            ++n;
        }
        return n > 0 ? sum / n : 0.0;
    };
    const double level = std::max(around(c.mark), around(c.space())) / std::max(floor, 1e-20f);
    const double db = 10 * std::log10(std::max(level, 1e-3));
    const double keep = std::exp(-spectrum_.frameSeconds() / kPresenceSeconds);
    c.presenceDb = keep * c.presenceDb + (1 - keep) * db;
}

void Band::push(std::span<const float> samples) {
    const bool framed = spectrum_.push(samples) > 0;
    if (framed) {
        const float floor = static_cast<float>(noiseFloor(spectrum_.frame(), 0.5));
        for (auto& c : channels_) updatePresence(*c, floor);
    }
    samples_ += static_cast<std::int64_t>(samples.size());
    for (float v : samples) {
        history_[historyPos_] = v;
        historyPos_ = historyPos_ + 1 == history_.size() ? 0 : historyPos_ + 1;
    }
    historyFilled_ = std::min(history_.size(), historyFilled_ + samples.size());
    for (auto& c : channels_) decode(*c, samples);
    const auto every = static_cast<std::size_t>(std::ceil(kFindEvery / spectrum_.frameSeconds()));
    if (framed && spectrum_.frames() >= framesAtFind_ + every) {
        framesAtFind_ = spectrum_.frames();
        find();
    }
}

void Band::decode(Channel& c, std::span<const float> samples) {
    c.fresh.clear();
    for (std::size_t i = 0; i < c.trials.size(); ++i) {
        received_.clear();
        c.trials[i]->process(samples, received_);
        auto& to = c.settled ? c.fresh : c.pending[i];
        if (c.present())
            for (const Received& r : received_) to.push_back(r.code);
    }
    if (!c.settled && seconds() - c.foundAt >= kLeastTrial && c.agrees(c.best()) &&
        c.pending[c.best()].size() >= kEnough)
        settle(c);
    addText(c);
}

// The rate that decodes is kept, its codes so far handed on; the others go.
void Band::settle(Channel& c) {
    const std::size_t best = c.best();
    auto chosen = std::move(c.trials[best]);
    c.trials.clear();
    c.trials.push_back(std::move(chosen));
    c.fresh = std::move(c.pending[best]);
    c.pending.assign(1, {});
    c.settled = true;
}

void Band::finish() {
    for (auto& c : channels_) {
        if (c->settled || !c->agrees(c->best()) || c->pending[c->best()].empty()) continue;
        settle(*c);
        addText(*c);
    }
}

std::vector<std::unique_ptr<Channel>> Band::takeDropped() { return std::exchange(dropped_, {}); }

void Band::find() {
    const double now = seconds();
    std::vector<Peak> peaks =
        findPeaks(spectrum_.average(), spectrum_.firstHz(), spectrum_.binHz(), settings_.finder);
    // The same signal, though its peaks show a little apart from where they did.
    auto same = [](const Channel& c, double mark, double shift) {
        const double centre = c.mark + c.shift / 2;
        return std::fabs(centre - (mark + shift / 2)) <= std::max(kMatchHz, c.shift / 4) &&
               std::fabs(c.shift - shift) <= std::max(kMatchHz, c.shift / 5);
    };
    std::vector<Channel*> seen;
    auto sighted = [&](Channel& c, double mark, double space) {
        c.seenAt = now;
        ++c.sightings;
        c.mark = (mark + space) / 2 - c.shift / 2;
        c.snrDb += kSnrSmoothing * (snrOf(mark, space) - c.snrDb);
        seen.push_back(&c);
    };
    // A channel that decodes keeps its tones: they are taken out before the rest are
    // paired, so that no pairing of its tones with another signal's takes it over.
    auto nearest = [&](double hz) {
        auto best = peaks.end();
        for (auto it = peaks.begin(); it != peaks.end(); ++it)
            if (std::fabs(it->hz - hz) <= kMatchHz &&
                (best == peaks.end() || std::fabs(it->hz - hz) < std::fabs(best->hz - hz)))
                best = it;
        return best;
    };
    for (auto& c : channels_) {
        if (!c->settled) continue;
        const auto m = nearest(c->mark), sp = nearest(c->space());
        if (m == peaks.end() || sp == peaks.end() || m == sp) continue;
        sighted(*c, m->hz, sp->hz);
        peaks.erase(std::max(m, sp));
        peaks.erase(std::min(m, sp));
    }
    std::vector<std::pair<double, double>> candidates;  // (mark, shift) seen once
    for (const Pair& p : pairPeaks(peaks, settings_.finder)) {
        const double shift = shiftOf(p);
        const double mark = (p.mark + p.space) / 2 - shift / 2;
        auto held = std::find_if(channels_.begin(), channels_.end(),
                                 [&](const auto& c) { return same(*c, mark, shift); });
        if (held != channels_.end()) {
            if ((*held)->seenAt < now) sighted(**held, p.mark, p.space);
            continue;
        }
        candidates.emplace_back(mark, shift);
        // A pair becomes a channel on its second look in a row: one look may pair the
        // tones of two signals as they come up one after the other.
        const bool before = std::any_of(candidates_.begin(), candidates_.end(), [&](const auto& c) {
            return std::fabs(c.first - mark) <= kMatchHz && std::fabs(c.second - shift) <= kMatchHz;
        });
        if (before) {
            channels_.push_back(open(p));
            seen.push_back(channels_.back().get());
        }
    }
    candidates_ = std::move(candidates);

    // A channel goes when it has not been seen for a while, and at once when a channel
    // seen now holds one of its tones (it was two signals' tones taken for a pair).
    auto heldBySeen = [&](const Channel& c) {
        return std::any_of(seen.begin(), seen.end(), [&](const Channel* o) {
            if (o == &c) return false;
            for (double a : {c.mark, c.space()})
                for (double b : {o->mark, o->space()})
                    if (std::fabs(a - b) <= kMatchHz) return true;
            return false;
        });
    };
    for (auto it = channels_.begin(); it != channels_.end();) {
        Channel& c = **it;
        const bool stale = now - c.seenAt > settings_.dropSeconds;
        if (c.seenAt < now && (stale || heldBySeen(c))) {
            if (c.settled && !c.text.empty()) dropped_.push_back(std::move(*it));
            it = channels_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(channels_.begin(), channels_.end(),
              [](const auto& a, const auto& b) { return a->mark < b->mark; });
    // Crowded: another signal within its tones.
    for (auto& c : channels_) c->crowded = false;
    for (std::size_t i = 0; i < channels_.size(); ++i)
        for (std::size_t j = i + 1; j < channels_.size(); ++j)
            if (channels_[j]->mark < channels_[i]->space() + settings_.finder.peakWidthHz)
                channels_[i]->crowded = channels_[j]->crowded = true;
}

}  // namespace demod::band
