// The squelch: it opens on runs of good back-to-back characters, the weaker the longer
// the run must be, and never shows a character later than one character after it.
#include "demod/squelch.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t kFrame = 1000;  // samples a character

// Characters of the given qualities; back to back unless a gap follows one (gapAfter).
std::vector<demod::Character> run(const std::vector<double>& qualities, int gapAfter = -1) {
    std::vector<demod::Character> out;
    std::int64_t at = 0;
    for (std::size_t i = 0; i < qualities.size(); ++i) {
        demod::Character c;
        c.code = static_cast<std::uint8_t>(i & 31);
        c.qualityDb = qualities[i];
        c.framed = true;
        c.start = at;
        c.stopEnd = at + kFrame;  // a frame of seven elements: one stop
        c.element = kFrame / 7.0;
        at = c.stopEnd + (static_cast<int>(i) == gapAfter ? kFrame / 3 : 0);
        out.push_back(c);
    }
    return out;
}

TEST(Squelch, OpensOnGoodRunsAndHoldsNothingLongerThanOneCharacter) {
    struct Case {
        const char* name;
        std::vector<double> qualities;
        int gapAfter;
        int firstShown;  // index of the first character shown, -1 for none
    };
    const Case cases[] = {
        {"strong: the first two", {16, 16, 16, 16, 16, 16}, -1, 0},
        {"medium: a run of three", {12, 12, 12, 12, 12, 12}, -1, 1},
        {"weak: a run of five", {9, 9, 9, 9, 9, 9, 9}, -1, 3},
        {"too weak", {7, 7, 7, 7, 7, 7, 7, 7}, -1, -1},
        {"strong but not back to back", {16, 16}, 0, -1},
        {"a gap breaks the run", {12, 12, 12, 12, 12}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        demod::Squelch squelch;
        const auto chars = run(c.qualities, c.gapAfter);
        std::vector<demod::Character> shown;
        int first = -1;
        for (std::size_t k = 0; k < chars.size(); ++k) {
            shown.clear();
            squelch.push(chars[k], shown);
            for (const auto& s : shown) {
                const std::int64_t index = s.start / kFrame;
                // At most the one before the newest waited for it.
                EXPECT_GE(index + 1, static_cast<std::int64_t>(k));
                if (first < 0) first = static_cast<int>(s.code);
            }
        }
        EXPECT_EQ(first, c.firstShown);
        EXPECT_EQ(squelch.open(), c.firstShown >= 0);
    }
}

TEST(Squelch, ClosesWhenTheQualityFallsAndForgetsOnReset) {
    demod::Squelch squelch;
    const auto chars = run({16, 16, 16, 2, 2, 2, 2});
    std::vector<demod::Character> shown;
    for (std::size_t k = 0; k < 3; ++k) squelch.push(chars[k], shown);
    EXPECT_TRUE(squelch.open());
    EXPECT_EQ(shown.size(), 3u);
    for (std::size_t k = 3; k < chars.size(); ++k) squelch.push(chars[k], shown);
    EXPECT_FALSE(squelch.open());
    EXPECT_LT(shown.size(), 7u);
    squelch.push(chars[0], shown);
    squelch.reset();
    EXPECT_FALSE(squelch.open());
    EXPECT_EQ(squelch.recentDb(), 0);
}

}  // namespace
