/*
 * Turns raw terminal output into decoded characters and records when awaited texts appear. Bytes
 * given to feed run through a state machine whose state lasts between calls, so an escape sequence
 * or a UTF-8 character may be split over two reads. Completed characters go to show, which appends
 * them to a short tail and compares the pending watches with its end.
 */
#include "output_scanner.hpp"

#include <algorithm>
#include <cstdlib>

namespace bench {

namespace {

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte: for 0xE2 the length is 3, 0x3F >> 2 is
        // 0x0F, and 2 remains.
        char32_t ch = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k)
            ch = (ch << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += ch;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace

int OutputScanner::watch(std::string_view text) {
    watches_.push_back({decodeUtf8(text), std::nullopt});
    tailLimit_ = std::max(tailLimit_, watches_.back().text.size());
    // Handles are indexes into watches_, so entries must not be removed or reordered.
    return static_cast<int>(watches_.size()) - 1;
}

std::optional<Clock::time_point> OutputScanner::seen(int handle) const {
    // An unknown handle makes at() throw; a negative one becomes a huge index and throws too.
    return watches_.at(static_cast<std::size_t>(handle)).at;
}

void OutputScanner::show(char32_t ch, Clock::time_point now) {
    ++shown_;
    last_ = ch;
    // Leaves room for one more: with a limit of 5 and 5 characters held, one is dropped before the
    // append.
    if (tail_.size() >= tailLimit_) tail_.erase(0, tail_.size() - tailLimit_ + 1);
    tail_ += ch;
    for (auto& w : watches_) {
        // A matched watch keeps its first time, and the length check stops the subtraction below
        // from wrapping.
        if (w.at || w.text.empty() || tail_.size() < w.text.size()) continue;
        if (tail_.compare(tail_.size() - w.text.size(), w.text.size(), w.text) == 0) w.at = now;
    }
}

void OutputScanner::feed(std::string_view bytes, Clock::time_point now) {
    if (!bytes.empty()) lastOutput_ = now;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (state_) {
            case State::ground:
                if (continuation_ > 0 && (b & 0xC0) == 0x80) {
                    // Each continuation byte adds six bits: E2 94 80 goes from 2 to 0x94 to
                    // 0x2500.
                    codePoint_ = (codePoint_ << 6) | (b & 0x3F);
                    if (--continuation_ == 0) show(codePoint_, now);
                    break;
                }
                // Any other byte abandons an unfinished character and is then handled afresh.
                continuation_ = 0;
                if (b == 0x1B) {
                    state_ = State::escape;
                } else if (b >= 0xC0) {
                    continuation_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
                    codePoint_ = b & (0x3F >> continuation_);
                } else if (b >= 0x20 && b < 0x7F) {
                    show(b, now);
                }
                break;  // other control characters move the cursor only
            case State::escape:
                if (b == '[') {
                    state_ = State::csi;
                    csiParameters_.clear();
                } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
                    state_ = State::string;
                } else if (b == '(' || b == ')' || b == '*' || b == '+' || b == '#') {
                    state_ = State::escapeOneMore;
                } else {
                    state_ = State::ground;
                }
                break;
            case State::escapeOneMore:
                state_ = State::ground;
                break;
            case State::csi:
                if (b >= 0x40 && b <= 0x7E) {
                    state_ = State::ground;
                    // REP: the last character again, so many more times.
                    if (b == 'b') {
                        // A missing count parses as 0 and is raised to 1; 5000 is cut to 1000.
                        const long times = std::clamp(std::atol(csiParameters_.c_str()), 1L, 1000L);
                        for (long k = 0; k < times; ++k) show(last_, now);
                    }
                } else {
                    csiParameters_ += static_cast<char>(b);
                }
                break;
            case State::string:
                if (b == 0x07) state_ = State::ground;
                if (b == 0x1B) state_ = State::stringEscape;
                break;
            case State::stringEscape:
                // Only ESC followed by a backslash ends the string here; otherwise skipping goes
                // on.
                state_ = b == '\\' ? State::ground : State::string;
                break;
        }
    }
}

}  // namespace bench
