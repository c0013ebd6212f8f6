#include "shell/receive_buffer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.hpp"
#include "support/shown_text.hpp"

namespace shell {
namespace {

// The display text of cells 0..n-1 with line breaks shown as '|'.
std::string textOf(const ReceiveBuffer& b, int n) { return testing_support::storedText(b, 0, n); }

ReceiveBuffer withText(const std::string& text) {
    ReceiveBuffer b;
    b.reset();
    for (char ch : text) {
        b.storeRaw(static_cast<std::uint8_t>(ch));
        std::uint8_t raw;
        b.takeRaw(raw);
        b.storeText(raw);
    }
    return b;
}

// Raw characters are counted around the ring for the counter, and never take a cell:
// the ring keeps its text however many codes arrive without any.
TEST(ReceiveBuffer, RawCharactersCountPassesAndLeaveTheTextAlone) {
    auto b = withText("TEXT");
    const auto cells = b.cells;
    for (int i = 0; i <= kBufferLast; ++i) {
        b.storeRaw(i % 2 ? 27 : 31);  // shifts: no text
        std::uint8_t raw;
        ASSERT_TRUE(b.takeRaw(raw));
    }
    EXPECT_EQ(b.rxWrite, 4);
    EXPECT_EQ(b.rxRead, 4);
    EXPECT_EQ(b.wrapCount, 1);
    EXPECT_FALSE(b.textWrapped);
    EXPECT_EQ(b.textEnd, 4);
    EXPECT_EQ(b.cells, cells);
}

// The text wraps by itself: past the ring's end it goes on at cell 0 and the ring
// then holds the last 5001 text cells.
TEST(ReceiveBuffer, TextWrapsByItself) {
    ReceiveBuffer b;
    b.reset();
    for (int i = 0; i <= kBufferLast; ++i) b.storeText('A' + i % 26);
    EXPECT_EQ(b.textEnd, 0);
    EXPECT_TRUE(b.textWrapped);
    EXPECT_EQ(b.wrapCount, 0);  // no raw character was received
    EXPECT_FALSE(b.bufferEmpty());
    b.storeText('Z');
    EXPECT_EQ(b.at(0), 'Z');
    EXPECT_EQ(b.textEnd, 1);
    b.clearIndices();
    EXPECT_FALSE(b.textWrapped);
    EXPECT_TRUE(b.bufferEmpty());
}

TEST(ReceiveBuffer, TakeRawOnlyWhatWasStored) {
    ReceiveBuffer b;
    b.reset();
    std::uint8_t ch = 0;
    EXPECT_FALSE(b.takeRaw(ch));
    b.storeRaw(0xE1);
    ASSERT_TRUE(b.takeRaw(ch));
    EXPECT_EQ(ch, 0xE1);
    EXPECT_FALSE(b.takeRaw(ch));
}

TEST(ReceiveBuffer, EmptyAfterClearButCellsStay) {
    auto b = withText("HELLO");
    EXPECT_FALSE(b.bufferEmpty());
    b.markStart = 2;
    b.clearIndices();
    EXPECT_TRUE(b.bufferEmpty());
    EXPECT_EQ(textOf(b, 5), "HELLO");
    EXPECT_EQ(b.markStart, 2);
}

struct CompactCase {
    const char* name;
    std::string cells;  // written into cells 0.. as display text
    int textEnd;
    std::string expected;  // cells 0..n, closing break included
};

void PrintTo(const CompactCase& c, std::ostream* os) { *os << c.name; }

class CompactTest : public testing::TestWithParam<CompactCase> {};

TEST_P(CompactTest, KeepsPrintableAndBreaks) {
    const auto& c = GetParam();
    ReceiveBuffer b;
    b.reset();
    for (std::size_t i = 0; i < c.cells.size(); ++i)
        b.cells[i] = static_cast<std::uint8_t>(c.cells[i] == '|' ? kLineBreak : c.cells[i]);
    b.textEnd = static_cast<std::int16_t>(c.textEnd);
    b.saveFrom = 3;
    b.compact();
    const int n = static_cast<int>(c.expected.size()) - 1;
    EXPECT_EQ(textOf(b, n + 1), c.expected);
    EXPECT_EQ(b.textEnd, n);
    EXPECT_EQ(b.rxWrite, n);
    EXPECT_EQ(b.rxRead, n);
    EXPECT_EQ(b.saveFrom, 0);
    EXPECT_EQ(b.wrapCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompactTest,
    testing::Values(CompactCase{"BreakAtTextEndIsNoText", "AB|CD", 5,
                                "AB|CD|"},  // the cell at textEnd (a break) is not text
                    CompactCase{"LeadingBreaksGo", "||AB", 4, "AB|"},  // leading breaks go
                    CompactCase{"BreakAfterADroppedCodeStays", "\x01|AB", 4,
                                "|AB|"},  // a break after a dropped code stays
                    CompactCase{"ControlsAndHighCodesDropped",
                                "A\x07\x7f\xc1"
                                "B",
                                5,
                                "A\x7f"
                                "B|"},  // 127 kept, controls and 128+ dropped
                    CompactCase{"PrintableAtTextEndIsNotKept", "ABCZ", 3,
                                "ABC|"},  // a printable left at textEnd is not kept
                    CompactCase{"NothingLeft", "||\x02\x03", 4,
                                "|"}),  // nothing left: closing break at 0
    testing_support::CaseName{});

// The cell at textEnd becomes cell 0, no cell is lost, the spare cells stay; at 0
// nothing moves.
TEST(ReceiveBuffer, RotateBringsTextEndToCellZero) {
    struct Case {
        std::int16_t textEnd;
        int pattern;  // cell i holds i % pattern
    };
    for (const Case c : {Case{1234, 251}, Case{0, 97}, Case{kBufferLast, 13}}) {
        SCOPED_TRACE(c.textEnd);
        ReceiveBuffer b;
        b.reset();
        for (int i = 0; i <= kBufferLast; ++i)
            b.cells[i] = static_cast<std::int16_t>(i % c.pattern);
        const auto before = b.cells;
        b.textEnd = c.textEnd;
        b.rotateToTextEnd();
        EXPECT_EQ(b.textEnd, kBufferLast);
        for (int k = 0; k <= kBufferLast; ++k)
            ASSERT_EQ(b.cells[k], before[(c.textEnd + k) % (kBufferLast + 1)]) << k;
        EXPECT_EQ(b.at(kBufferLast + 1), kEmptyCell);
        EXPECT_EQ(b.at(kBufferLast + 2), kEmptyCell);
    }
}

TEST(ReceiveBuffer, FullRingCompactsIntoTheSpareCell) {
    ReceiveBuffer b;
    b.reset();
    for (int i = 0; i <= kBufferLast; ++i) b.cells[i] = 'A' + i % 26;
    b.textEnd = 17;
    b.textWrapped = true;
    b.wrapCount = 3;
    b.rotateToTextEnd();
    b.compact();
    EXPECT_EQ(b.textEnd, kBufferLast + 1);
    EXPECT_EQ(b.rxWrite, kBufferLast + 1);
    EXPECT_FALSE(b.textWrapped);
    EXPECT_EQ(b.at(kBufferLast + 1), kLineBreak);
    EXPECT_EQ(b.at(0), 'A' + 17 % 26);
    EXPECT_EQ(b.at(kBufferLast), 'A' + 16 % 26);

    // A second reorder of the same full ring leaves it as it is.
    const auto once = b.cells;
    b.compact();
    EXPECT_EQ(b.cells, once);
    EXPECT_EQ(b.textEnd, kBufferLast + 1);
    EXPECT_EQ(b.at(kBufferLast + 2), kEmptyCell);

    // The next raw character passes the ring's end once, then the count goes on at 0.
    b.storeRaw('Z');
    EXPECT_EQ(b.rxWrite, 0);
    EXPECT_EQ(b.wrapCount, 1);
    // Its text goes on as a full ring: it takes the oldest cell, 0, and the spare cell
    // is empty again, so every cell a save reads is in the ring.
    b.storeText('Z');
    EXPECT_EQ(b.at(0), 'Z');
    EXPECT_EQ(b.textEnd, 1);
    EXPECT_TRUE(b.textWrapped);
    EXPECT_EQ(b.at(kBufferLast + 1), kEmptyCell);
}

TEST(ReceiveBuffer, RawQueueKeepsTheOrderAndIsEmptiedByAClear) {
    ReceiveBuffer b;
    b.reset();
    for (std::uint8_t c : {1, 2, 3}) b.storeRaw(c);
    std::uint8_t raw = 0;
    ASSERT_TRUE(b.takeRaw(raw));
    EXPECT_EQ(raw, 1);
    EXPECT_TRUE(b.rawPending());
    b.clearIndices();
    EXPECT_FALSE(b.rawPending());
    EXPECT_FALSE(b.takeRaw(raw));
    // More than the queue holds: the oldest give way, and rxRead counts them as gone.
    for (int c = 0; c < kRawQueueSize + 3; ++c) b.storeRaw(static_cast<std::uint8_t>(c));
    ASSERT_TRUE(b.takeRaw(raw));
    EXPECT_EQ(raw, 3);
    EXPECT_EQ(b.rxRead, 4);
    EXPECT_EQ(b.rxWrite, kRawQueueSize + 3);
}

TEST(ReceiveBuffer, OutOfRangeIndicesReadEmpty) {
    ReceiveBuffer b;
    b.reset();
    EXPECT_EQ(b.at(-1), kEmptyCell);
    EXPECT_EQ(b.at(kBufferLast + 3), kEmptyCell);
    EXPECT_EQ(b.at(30000), kEmptyCell);
    EXPECT_TRUE(b.isLineBreak(kBufferLast));
}

}  // namespace
}  // namespace shell
