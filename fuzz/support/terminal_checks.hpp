// Checks on a whole terminal: the status frame on the screen model and the ranges of
// the state that the shell, the lines and the tools share.
#pragma once

#include "platform/screen.hpp"
#include "shell/receive_buffer.hpp"
#include "shell/terminal.hpp"
#include "support/check.hpp"

namespace fuzzing {

// Rows 21, 23 and 25 of the status frame whole, and the side bars of rows 22 and 24.
inline void requireFrame(const platform::Screen& s) {
    struct FrameRow {
        int row;
        std::uint8_t left, middle, right;
    };
    constexpr FrameRow kRows[] = {{21, 201, 205, 187}, {23, 204, 205, 185}, {25, 200, 205, 188}};
    for (const auto& r : kRows) {
        FUZZ_REQUIRE(s.codeAt(r.row, 1) == r.left);
        for (int c = 2; c < platform::kColumns; ++c) FUZZ_REQUIRE(s.codeAt(r.row, c) == r.middle);
        FUZZ_REQUIRE(s.codeAt(r.row, platform::kColumns) == r.right);
    }
    for (int row : {22, 24}) {
        FUZZ_REQUIRE(s.codeAt(row, 1) == 186);
        FUZZ_REQUIRE(s.codeAt(row, platform::kColumns) == 186);
    }
}

// The receive cursor and the buffer indices within their ranges.
// An index may stand at bufferLast + 1 only after a reorder that copied every cell.
// The marks are review positions, which may lie past the text and the ring: from -1
// (an empty first line) to a row's width past the spare cells; a save that starts
// there leaves saveFrom there too. Cells are only ever read at them through at().
inline void requireStateRanges(const shell::Terminal& t) {
    using shell::kBufferLast;
    const auto& b = t.buffer;
    FUZZ_REQUIRE(t.cursor.row >= 1 && t.cursor.row <= 20);
    FUZZ_REQUIRE(t.cursor.column >= 1 && t.cursor.column <= 79);
    for (int index : {b.rxWrite, b.rxRead, b.textEnd})
        FUZZ_REQUIRE(index >= 0 && index <= kBufferLast + 1);
    for (int position : {b.saveFrom, b.markStart, b.markEnd})
        FUZZ_REQUIRE(position >= -1 && position <= kBufferLast + 2 + platform::kColumns);
    FUZZ_REQUIRE(b.wrapCount >= 0);
    FUZZ_REQUIRE(b.cells[kBufferLast + 2] == shell::kEmptyCell);
}

}  // namespace fuzzing
