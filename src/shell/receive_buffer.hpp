// The receive buffer: a ring of 5001 one-character cells followed by two spare cells,
// holding raw received characters ahead and decoded display text behind.
#pragma once

#include <array>
#include <cstdint>

namespace shell {

inline constexpr std::int16_t kBufferLast = 5000;
inline constexpr std::int16_t kNoMark = kBufferLast + 1;
inline constexpr std::int16_t kLineBreak = 13;
inline constexpr std::int16_t kEmptyCell = -1;  // a spare cell never written

struct ReceiveBuffer {
    // Ring cells hold codes 0..255; the spare cells start empty.
    std::array<std::int16_t, kBufferLast + 3> cells{};
    std::int16_t rxWrite = 0;
    std::int16_t rxRead = 0;
    std::int16_t textEnd = 0;
    std::int16_t wrapCount = 0;
    std::int16_t saveFrom = 0;
    std::int16_t markStart = kNoMark;
    std::int16_t markEnd = kNoMark;

    // Every ring cell a line break, the spare cells empty, indices and marks reset.
    void reset();

    // Any index outside the cells reads as an empty cell.
    std::int16_t at(int index) const;
    bool isLineBreak(int index) const { return at(index) == kLineBreak; }

    void storeRaw(std::uint8_t ch);
    // The next raw cell to decode; nothing when all are decoded.
    bool takeRaw(std::uint8_t& ch);
    void storeText(std::uint8_t ch);
    bool bufferEmpty() const { return textEnd == 0 && wrapCount == 0; }
    // The indices of a clear: cells and marks stay.
    void clearIndices();

    // Rotate the ring so that the cell at textEnd becomes cell 0; textEnd becomes bufferLast.
    void rotateToTextEnd();
    // Compact the ring into a linear text (after rotating a wrapped ring, all of it;
    // else the cells before textEnd): leading line breaks skipped, only codes 32..127
    // and line breaks kept, a closing line break written at the new textEnd.
    void compact();
};

}  // namespace shell
