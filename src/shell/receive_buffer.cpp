#include "shell/receive_buffer.hpp"

#include <algorithm>

namespace shell {

namespace {

// One step around the ring; from the first spare cell too.
void advance(std::int16_t& index) {
    if (++index > kBufferLast) index = 0;
}

}  // namespace

void ReceiveBuffer::reset() {
    std::fill(cells.begin(), cells.begin() + kBufferLast + 1, kLineBreak);
    cells[kBufferLast + 1] = kEmptyCell;
    cells[kBufferLast + 2] = kEmptyCell;
    clearIndices();
    markStart = kNoMark;
    markEnd = kNoMark;
}

std::int16_t ReceiveBuffer::at(int index) const {
    if (index < 0 || index > kBufferLast + 2) return kEmptyCell;
    return cells[index];
}

void ReceiveBuffer::storeRaw(std::uint8_t ch) {
    if (rawWaiting == kRawQueueSize) {
        // Never reached by the receive loop, which decodes what it stores: the oldest
        // waiting character gives way, as an overwritten cell would.
        rawFirst = static_cast<std::uint8_t>((rawFirst + 1) % kRawQueueSize);
        --rawWaiting;
        advance(rxRead);
    }
    rawQueue[(rawFirst + rawWaiting) % kRawQueueSize] = ch;
    ++rawWaiting;
    advance(rxWrite);
    if (rxWrite == 0) {
        ++wrapCount;  // bounded in practice; the counter display guards its own overflow
        if (wrapCount < 0) wrapCount = 32767;
    }
}

bool ReceiveBuffer::takeRaw(std::uint8_t& ch) {
    if (rawWaiting == 0) return false;
    ch = rawQueue[rawFirst];
    rawFirst = static_cast<std::uint8_t>((rawFirst + 1) % kRawQueueSize);
    --rawWaiting;
    advance(rxRead);
    return true;
}

void ReceiveBuffer::storeText(std::uint8_t ch) {
    if (textEnd > kBufferLast) {
        // A reorder kept all 5001 cells and put the closing line break in the spare
        // cell: the text goes on as a full ring whose oldest cell is the one written now.
        cells[kBufferLast + 1] = kEmptyCell;
        textEnd = 0;
        textWrapped = true;
    }
    cells[textEnd] = ch;
    advance(textEnd);
    if (textEnd == 0) textWrapped = true;
}

void ReceiveBuffer::clearIndices() {
    rxWrite = rxRead = textEnd = saveFrom = wrapCount = 0;
    textWrapped = false;
    rawFirst = rawWaiting = 0;
}

void ReceiveBuffer::rotateToTextEnd() {
    // new cell[k] = old cell[(textEnd + k) mod 5001]; the spare cells do not move.
    const int start = textEnd > kBufferLast ? 0 : textEnd;
    std::rotate(cells.begin(), cells.begin() + start, cells.begin() + kBufferLast + 1);
    textEnd = kBufferLast;
}

void ReceiveBuffer::compact() {
    int j = 0;
    while (isLineBreak(j)) ++j;  // stops at the latest on the empty second spare cell
    int n = 0;
    // The text ends before textEnd, the cell the next character takes (it holds what
    // was there before a clear, or the start-up line break); a rotated ring is text to
    // its last cell.
    const int end = textWrapped ? kBufferLast + 1 : textEnd;
    // At most the 5001 ring cells are kept, so a second reorder of a full ring leaves
    // it as the first one did instead of spilling into the second spare cell.
    for (; j < end && n <= kBufferLast; ++j) {
        const std::int16_t c = at(j);
        if ((c >= 32 && c <= 127) || c == kLineBreak) cells[n++] = c;
    }
    cells[n] = kLineBreak;  // n is bufferLast + 1 when every ring cell was copied
    rxWrite = rxRead = textEnd = static_cast<std::int16_t>(n);
    saveFrom = 0;
    wrapCount = 0;
    textWrapped = false;
    rawFirst = rawWaiting = 0;  // raw characters still waiting are dropped
}

}  // namespace shell
