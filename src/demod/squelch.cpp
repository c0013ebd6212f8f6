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
    if (held_.size() < t_.held) return;
    // Noise makes frames too, but seldom one right after the other: the held ones
    // must follow back to back, each start where the one before ended (+-half an element).
    double sum = 0;
    bool framed = true;
    for (std::size_t i = 0; i < held_.size(); ++i) {
        const Character& h = held_[i];
        sum += std::min(h.qualityDb, 20.0);
        framed = framed && h.framed;
        if (i > 0) {
            const Character& before = held_[i - 1];
            const auto tolerance = (before.stopEnd - before.start) / 15;
            framed = framed && std::llabs(h.start - before.stopEnd) <= tolerance;
        }
    }
    const double mean = sum / static_cast<double>(held_.size());
    if (framed && mean > t_.openDb) {
        open_ = true;
        running_ = mean;
        out.insert(out.end(), held_.begin(), held_.end());
        held_.clear();
    }
}

void Squelch::reset() {
    open_ = false;
    running_ = 0;
    recent_ = 0;
    held_.clear();
}

}  // namespace demod
