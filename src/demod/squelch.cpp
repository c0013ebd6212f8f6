#include "demod/squelch.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace demod {

namespace {
// Elements after the first stop element within which the next start is back to back
// (stops of 1 to 2 elements, and the keying's slack).
constexpr double kBackToBack = 1.3;
// How much less an open squelch asks of a character after idle than a closed one.
constexpr double kOpenSlackDb = 3;
}  // namespace

void Squelch::push(const Character& c, std::vector<Character>& out) {
    const double q = std::min(c.qualityDb, 20.0);
    recent_ += 0.2 * (c.qualityDb - recent_);
    const bool afterIdle =
        last_.element > 0 && double(c.start - last_.stopEnd) / last_.element > kBackToBack;
    last_ = c;
    if (open_) {
        running_ += 0.35 * (q - running_);
        if (running_ < t_.closeDb) {
            open_ = false;
            held_.clear();
            held_.push_back(c);
        } else if (!afterIdle || (c.framed && c.spanQualityDb >= t_.loneDb - kOpenSlackDb &&
                                  c.startDb >= t_.loneStartDb / 2)) {
            // After idle mark only a fair frame with a clear start: not a dip of the
            // idle mark in the noise.
            out.push_back(c);
        }
        return;
    }
    held_.push_back(c);
    if (held_.size() > t_.openDb.size() + 1) held_.pop_front();
    // The shortest run that is good enough decides; the one before this character has
    // waited for it, the older ones have had their chance.
    for (std::size_t n = 2; n <= held_.size(); ++n) {
        if (!opens(held_.size() - n, t_.openDb[n - 2])) continue;
        open_ = true;
        running_ = q;
        out.insert(out.end(), held_.end() - 2, held_.end());
        held_.clear();
        return;
    }
    if (lone(c)) {
        // Opened on one character alone: a poor one next closes it again at once, so
        // that a frame the noise happened to make lets out no more than itself.
        open_ = true;
        running_ = t_.closeDb + 1;
        out.push_back(c);
        held_.clear();
    }
}

// Whether the held characters from `first` on are good enough: all framed, and (noise
// makes frames too, but seldom one right after the other at a steady spacing) each
// starting after a stop of one to two elements, at the same spacing +-0.3 element,
// with a mean quality above `threshold`.
bool Squelch::opens(std::size_t first, double threshold) const {
    if (held_.size() - first < 2) return false;
    double sum = 0;
    double spacing = 0;
    for (std::size_t i = first; i < held_.size(); ++i) {
        const Character& h = held_[i];
        if (!h.framed) return false;
        sum += std::min(h.qualityDb, 20.0);
        if (i > first) {
            const Character& before = held_[i - 1];
            const double gap = double(h.start - before.stopEnd) / before.element;
            if (gap < -0.3 || gap > kBackToBack) return false;
            const double s = double(h.start - before.start) / before.element;
            if (i > first + 1 && std::fabs(s - spacing) > 0.3) return false;
            spacing = s;
        }
    }
    return sum / static_cast<double>(held_.size() - first) > threshold;
}

bool Squelch::lone(const Character& c) const {
    return c.framed && c.leadElements >= t_.loneLead && c.spanQualityDb >= t_.loneDb &&
           c.startDb >= t_.loneStartDb;
}

void Squelch::reset() {
    open_ = false;
    last_ = {};
    running_ = 0;
    recent_ = 0;
    held_.clear();
}

}  // namespace demod
