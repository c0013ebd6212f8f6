#include "demod/squelch.hpp"

#include <algorithm>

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
    double sum = 0;
    bool framed = true;
    for (const Character& h : held_) {
        sum += std::min(h.qualityDb, 20.0);
        framed = framed && h.framed;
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
