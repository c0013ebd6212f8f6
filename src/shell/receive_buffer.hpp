// The receive buffer: a ring of 5001 display-text cells followed by two spare cells,
// its indices and marks, and the few raw characters still waiting to be decoded.
#pragma once

#include <array>
#include <cstdint>

namespace shell {

inline constexpr std::int16_t kBufferLast = 5000;
inline constexpr std::int16_t kNoMark = kBufferLast + 1;
inline constexpr std::int16_t kLineBreak = 13;
inline constexpr std::int16_t kEmptyCell = -1;  // a spare cell never written

// Raw characters are decoded as they arrive: a pass of the receive loop stores one and
// decodes one, so a few places are plenty.
inline constexpr int kRawQueueSize = 8;

struct ReceiveBuffer {
    // Ring cells hold display text only (codes 32..127 and the line break, or what
    // the ring held before); the spare cells start empty.
    std::array<std::int16_t, kBufferLast + 3> cells{};
    // Raw characters counted around the ring, for the counter: rxWrite received,
    // rxRead decoded, wrapCount the passes of rxWrite over the ring's end.
    std::int16_t rxWrite = 0;
    std::int16_t rxRead = 0;
    std::int16_t textEnd = 0;
    std::int16_t wrapCount = 0;
    // The text itself has gone past the ring's end since the last clear, reorder or
    // save: the ring then holds the last 5001 text cells, oldest at textEnd.
    bool textWrapped = false;
    std::int16_t saveFrom = 0;
    std::int16_t markStart = kNoMark;
    std::int16_t markEnd = kNoMark;
    // The raw characters received and not yet decoded, oldest at rawFirst.
    std::array<std::uint8_t, kRawQueueSize> rawQueue{};
    std::uint8_t rawFirst = 0;
    std::uint8_t rawWaiting = 0;

    // Every ring cell a line break, the spare cells empty, indices and marks reset.
    void reset();

    // Any index outside the cells reads as an empty cell.
    std::int16_t at(int index) const;
    bool isLineBreak(int index) const { return at(index) == kLineBreak; }

    // A raw character in the queue, counted by rxWrite and wrapCount.
    void storeRaw(std::uint8_t ch);
    // The oldest raw character waiting; nothing when all are decoded.
    bool takeRaw(std::uint8_t& ch);
    bool rawPending() const { return rawWaiting > 0; }
    // A display character at textEnd; past the ring's end the text wraps.
    void storeText(std::uint8_t ch);
    bool bufferEmpty() const { return textEnd == 0 && !textWrapped; }
    // The indices of a clear (raw characters waiting are dropped): cells and marks stay.
    void clearIndices();

    // Rotate the ring so that the cell at textEnd becomes cell 0; textEnd becomes bufferLast.
    void rotateToTextEnd();
    // Compact the ring into a linear text (after rotating a wrapped ring, all of it;
    // else the cells before textEnd): leading line breaks skipped, only codes 32..127
    // and line breaks kept, a closing line break written at the new textEnd.
    void compact();
};

}  // namespace shell
