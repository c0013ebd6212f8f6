#include "demod/squelch.hpp"

#include <algorithm>
#include <cstdlib>

namespace demod {

void Squelch::push(const Character& c, std::vector<Character>& out) {
    const double q = std::min(c.qualityDb, 20.0);
    recent_ += 0.2 * (c.qualityDb - recent_);
    if (open_) {
        running_ += 0.35 * (q - running_);
        if (running_ < t_.closeDb) {
            open_ = false;
            held_.clear();
        } else {
            out.push_back(c);
        }
        return;
    }
    held_.push_back(c);
    if (held_.size() > t_.held) held_.pop_front();
    // A strong signal opens it on its last two characters, a weaker one on all it holds.
    if (opens(held_.size() - std::min<std::size_t>(2, held_.size()), t_.strongDb) ||
        (held_.size() == t_.held && opens(0, t_.openDb))) {
        open_ = true;
        running_ = std::min(held_.back().qualityDb, 20.0);
        out.insert(out.end(), held_.begin(), held_.end());
        held_.clear();
    }
}

// Whether the held characters from `first` on are good enough: all framed, and (noise
// makes frames too, but seldom one right after the other) each starting where the one
// before ended, +-half an element, with a mean quality above `threshold`.
bool Squelch::opens(std::size_t first, double threshold) const {
    if (held_.size() - first < 2) return false;
    double sum = 0;
    for (std::size_t i = first; i < held_.size(); ++i) {
        const Character& h = held_[i];
        if (!h.framed) return false;
        sum += std::min(h.qualityDb, 20.0);
        if (i > first) {
            const Character& before = held_[i - 1];
            const auto tolerance = (before.stopEnd - before.start) / 15;
            if (std::llabs(h.start - before.stopEnd) > tolerance) return false;
        }
    }
    return sum / static_cast<double>(held_.size() - first) > threshold;
}

void Squelch::reset() {
    open_ = false;
    running_ = 0;
    recent_ = 0;
    held_.clear();
}

}  // namespace demod
