#include "demod/framer.hpp"

#include <algorithm>
#include <cmath>

namespace demod {

namespace {
std::size_t ringSize(double samplesPerFrame) {
    std::size_t n = 1;
    while (static_cast<double>(n) < 4 * samplesPerFrame) n <<= 1;
    return n;
}

constexpr int kMostLead = 10;         // elements of idle mark a character's quality counts
constexpr double kSearchFrom = 0.6;   // elements into the stop where the next start is sought
constexpr double kLongestStop = 2.6;  // the longest stop of back-to-back characters
constexpr double kSteady = 0.25;      // elements the spacings may differ by to be steady
constexpr double kMeasureDb = 10;     // characters this good set the framing's timing
constexpr double kSeeDb = 4;          // characters this good tell the rate seen
constexpr double kRatioBound = 0.04;  // the framing follows the rate within 4 %
}  // namespace

Framer::Framer(const LineFormat& format, double sampleRate, std::int64_t first)
    : format_(format),
      nominal_(sampleRate / format.baud),
      ring_(ringSize(nominal_ * (frameElements(format) + kMostLead + 2))),
      mask_(ring_.size() - 1),
      k_(first - 1),
      next_(first) {
    setRatio(1);
}

std::int64_t Framer::elementEnd(std::int64_t t, int i) const {
    return t + offsets_[static_cast<std::size_t>(i + kMostLead)];
}

void Framer::setRatio(double ratio) {
    ratio_ = ratio;
    for (std::size_t j = 0; j < offsets_.size(); ++j)
        offsets_[j] = std::llround((double(j) - kMostLead + 1) * nominal_ * ratio_);
}

// The frame's log-likelihood-like score: each element's soft value in the sense it
// must have (the element before the start and the stop mark, the start space), and
// the data bits by their certainty. polarity gets the framing part alone.
double Framer::score(std::int64_t t, double& polarity) const {
    const int n = format_.dataBits;
    const double before = at(elementEnd(t, -1)).d;
    const double start = at(elementEnd(t, 0)).d;
    const double stop = at(elementEnd(t, n + 1)).d;
    auto clip = [](double v) { return std::clamp(v, -1.5, 1.5); };
    polarity = clip(before) - clip(start) + clip(stop);
    double data = 0;
    for (int i = 1; i <= n; ++i) data += std::min(std::fabs(at(elementEnd(t, i)).d), 1.5f);
    return polarity + data;
}

Character Framer::decode(std::int64_t t) const {
    const int n = format_.dataBits;
    const double length = nominal_ * ratio_;
    Character c;
    double on = 0, off = 0;
    for (int i = 0; i <= n + 1; ++i) {
        const Sample& e = at(elementEnd(t, i));
        bool mark = e.d > 0;
        if (i >= 1 && i <= n && mark) c.code = static_cast<std::uint8_t>(c.code | (1u << (i - 1)));
        if (i == 0) mark = false;  // the start must be space, the stop mark
        if (i == n + 1) mark = true;
        const double a = mark ? e.m : e.s;
        const double b = mark ? e.s : e.m;
        on += a * a;
        off += b * b;
        if (i == 0) c.startDb = 10 * std::log10((a * a + 1e-30) / (b * b + 1e-30));
    }
    c.framed = at(elementEnd(t, 0)).d < 0 && at(elementEnd(t, n + 1)).d > 0;
    c.qualityDb = 10 * std::log10((on + 1e-30) / (off + 1e-30));
    // The idle mark before the start (as far back as the last stop began, and as the
    // ring holds) counts towards the span's quality: a lone character after a steady
    // carrier is as sure as a run of them.
    const std::int64_t oldest = k_ - static_cast<std::int64_t>(ring_.size()) + 2;
    for (int j = 1; j <= kMostLead; ++j) {
        const std::int64_t from = t - std::llround(j * length);
        if (from < lastStopStart_ || from < oldest) break;
        const Sample& e = at(elementEnd(t, -j));
        on += double(e.m) * e.m;
        off += double(e.s) * e.s;
        c.leadElements = j;
    }
    c.spanQualityDb = 10 * std::log10((on + 1e-30) / (off + 1e-30));
    c.start = t;
    c.element = length;
    c.stopEnd = t + std::llround((n + 2) * length);
    return c;
}

// The zero crossing of the soft value nearest to `expected`, within half an element;
// NaN when there is none.
double Framer::crossing(double expected, double length) const {
    const auto centre = static_cast<std::int64_t>(std::llround(expected));
    const auto reach = static_cast<std::int64_t>(0.45 * length);
    for (std::int64_t o = 0; o <= reach; ++o) {
        for (std::int64_t i : {centre + o, centre - o - 1}) {
            if (i < k_ - static_cast<std::int64_t>(ring_.size()) + 2 || i + 1 > k_) continue;
            const float a = at(i).d, b = at(i + 1).d;
            if ((a > 0) != (b > 0)) return double(i) + a / (a - b);
        }
    }
    return std::nan("");
}

// The element length from the edges of one good character: the soft value crosses zero
// half an element after each edge. Edges from mark to space and from space to mark are
// fitted apart (one slope, two intercepts), so that keying that lengthens the marks
// does not bias it.
void Framer::measure(const Character& c) {
    if (!c.framed || c.qualityDb < kSeeDb) return;
    const int n = format_.dataBits;
    double length = nominal_ * ratio_;
    struct Group {
        double n = 0, k = 0, x = 0, kk = 0, kx = 0;
        void add(double key, double value) {
            n += 1;
            k += key;
            x += value;
            kk += key * key;
            kx += key * value;
        }
        double sxx() const { return n > 0 ? kk - k * k / n : 0; }
        double sxy() const { return n > 0 ? kx - k * x / n : 0; }
    };
    Group groups[2];  // [0]: mark to space, [1]: space to mark
    const double first = crossing(double(c.start) + 0.5 * length, length);
    if (std::isnan(first)) return;
    groups[0].add(0, first);
    auto bit = [&](int i) {  // the start space, the data, the stop mark
        if (i == 0) return false;
        if (i == n + 1) return true;
        return ((c.code >> (i - 1)) & 1) != 0;
    };
    for (int i = 0; i <= n; ++i) {
        if (bit(i) == bit(i + 1)) continue;
        const int k = i + 1;
        Group& g = groups[bit(i) ? 0 : 1];
        const double expected = g.n > 0 ? g.x / g.n + (k - g.k / g.n) * length : first + k * length;
        const double x = crossing(expected, length);
        if (std::isnan(x)) return;
        g.add(k, x);
        const double sxx = groups[0].sxx() + groups[1].sxx();
        if (sxx >= 1) length = (groups[0].sxy() + groups[1].sxy()) / sxx;
    }
    const double sxx = groups[0].sxx() + groups[1].sxx();
    if (sxx < 4) return;  // the edges too close together to tell the length
    const double found = (groups[0].sxy() + groups[1].sxy()) / sxx;
    if (found < 0.7 * nominal_ || found > 1.4 * nominal_) return;
    seen_ = seen_ > 0 ? seen_ + 0.1 * (found - seen_) : found;
    if (c.qualityDb < kMeasureDb) return;
    measured_ = measured_ > 0 ? measured_ + 0.1 * (found - measured_) : found;
    setRatio(std::clamp(measured_ / nominal_, 1 - kRatioBound, 1 + kRatioBound));
}

void Framer::finish(std::vector<Character>& out) {
    if (forced_) {
        // Where the flywheel put the start counts half: the timing is smoothed over
        // characters rather than taken from each one's noise.
        const std::int64_t expected = (windowStart_ + windowEnd_) / 2;
        best_ = expected + std::llround(0.5 * double(best_ - expected));
    }
    Character c = decode(best_);
    const int n = format_.dataBits;
    const double length = nominal_ * ratio_;
    if (haveLast_) {
        const double spacing = double(best_ - lastStart_);
        const double stop = spacing / length - (n + 1);
        std::rotate(spacings_.begin(), spacings_.begin() + 1, spacings_.end());
        spacings_.back() = stop <= kLongestStop ? spacing : 0;
        if (c.framed && stop >= 0.8 && stop <= kLongestStop)
            stop_ = stop_ > 0 ? stop_ + 0.2 * (stop - stop_) : stop;
    } else {
        spacings_.fill(0);
    }
    haveLast_ = true;
    lastStart_ = best_;
    lastStopStart_ = best_ + std::llround((n + 1) * length);
    out.push_back(c);
    measure(c);
    // The flywheel only where the spacing has been steady over the last characters.
    const auto [low, high] = std::minmax_element(spacings_.begin(), spacings_.end());
    const bool steady = *low > 0 && *high - *low <= kSteady * length;
    if (flywheel_ && c.framed && steady) {
        double mean = 0;
        for (double s : spacings_) mean += s;
        mean /= double(spacings_.size());
        const auto expected = best_ + std::llround(mean);
        windowStart_ = expected - std::llround(0.5 * length);
        windowEnd_ = expected + std::llround(0.5 * length);
        next_ = windowStart_;
        forced_ = true;
        inWindow_ = true;
        bestScore_ = -1e300;
        best_ = next_;
    } else {
        next_ = best_ + std::llround((n + 1 + kSearchFrom) * length);
        inWindow_ = false;
        forced_ = false;
    }
}

void Framer::push(float m, float s, float d, std::vector<Character>& out) {
    ++k_;
    ring_[static_cast<std::size_t>(k_) & mask_] = {m, s, d};
    const int n = format_.dataBits;
    const std::int64_t oldest = k_ - static_cast<std::int64_t>(ring_.size()) + 1;
    if (next_ < oldest + 2) next_ = oldest + 2;
    while (elementEnd(next_, n + 1) <= k_) {
        const std::int64_t t = next_;
        double polarity = 0;
        const double sc = score(t, polarity);
        if (!inWindow_) {
            if (at(elementEnd(t, 0)).d < -0.3 && polarity > 1.2) {
                inWindow_ = true;
                forced_ = false;
                windowStart_ = t;
                windowEnd_ = t + std::llround(nominal_ * ratio_);
                best_ = t;
                bestScore_ = sc;
            }
        } else if (sc > bestScore_) {
            bestScore_ = sc;
            best_ = t;
        }
        ++next_;
        if (inWindow_ && t >= windowEnd_) {
            double p = 0;
            score(best_, p);
            // Where the flywheel finds no clear start (a fade), one character is read
            // where it is due; a second one missing, or the mark held, means the
            // signal has gone or the sender paused.
            const bool weak = forced_ && (at(elementEnd(best_, 0)).d >= 0 || p < 0.5);
            const bool idle = at(elementEnd(best_, 0)).d > 0.5;  // mark held
            if (weak && !idle && coasted_ < 1) {
                ++coasted_;
                best_ = (windowStart_ + windowEnd_) / 2;
                finish(out);
                continue;
            }
            if (!weak) coasted_ = 0;
            if (weak) {
                // No start where one was due: hunt again from there.
                inWindow_ = false;
                forced_ = false;
                spacings_.fill(0);
                next_ = windowStart_;
                continue;
            }
            finish(out);
        }
    }
}

}  // namespace demod
