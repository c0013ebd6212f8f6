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
}  // namespace

Framer::Framer(const LineFormat& format, double sampleRate)
    : format_(format),
      nominal_(sampleRate / format.baud),
      ring_(ringSize(nominal_ * (frameElements(format) + 2))),
      mask_(ring_.size() - 1) {}

std::int64_t Framer::elementEnd(std::int64_t t, int i) const {
    return t + std::llround((i + 1) * nominal_ * ratio_);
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
    }
    c.framed = at(elementEnd(t, 0)).d < 0 && at(elementEnd(t, n + 1)).d > 0;
    c.qualityDb = 10 * std::log10((on + 1e-30) / (off + 1e-30));
    c.start = t;
    c.stopEnd = t + std::llround(frameElements(format_) * nominal_ * ratio_);
    return c;
}

void Framer::finish(std::vector<Character>& out) {
    if (forced_) {
        // Where the flywheel put the start counts half: the timing is smoothed over
        // characters rather than taken from each one's noise.
        const std::int64_t expected = (windowStart_ + windowEnd_) / 2;
        best_ = expected + std::llround(0.5 * double(best_ - expected));
    }
    Character c = decode(best_);
    const double elements = frameElements(format_);
    if (haveLast_) {
        // Back-to-back characters tell the element length.
        const double r = static_cast<double>(best_ - lastStart_) / (elements * nominal_);
        if (std::fabs(r - 1) < 0.035) ratio_ = std::clamp(ratio_ + 0.15 * (r - ratio_), 0.97, 1.03);
    }
    haveLast_ = true;
    lastStart_ = best_;
    out.push_back(c);
    const double length = nominal_ * ratio_;
    if (flywheel_ && c.framed) {
        const auto expected = best_ + std::llround(elements * length);
        windowStart_ = expected - std::llround(0.5 * length);
        windowEnd_ = expected + std::llround(0.5 * length);
        next_ = windowStart_;
        forced_ = true;
        inWindow_ = true;
        bestScore_ = -1e300;
        best_ = next_;
    } else {
        next_ = best_ + std::llround((elements - format_.stopElements + 0.75) * length);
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
            // signal has gone.
            const bool weak = forced_ && (at(elementEnd(best_, 0)).d >= 0 || p < 0.5);
            const bool idle = at(elementEnd(best_, 0)).d > 0.5;  // mark held: the end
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
                haveLast_ = false;
                next_ = windowStart_;
                continue;
            }
            finish(out);
        }
    }
}

}  // namespace demod
