#include "shell/receive_buffer.hpp"

#include <algorithm>

namespace shell {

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
    cells[rxWrite] = ch;
    if (++rxWrite > kBufferLast) {
        rxWrite = 0;
        ++wrapCount;  // bounded in practice; the counter display guards its own overflow
        if (wrapCount < 0) wrapCount = 32767;
    }
}

bool ReceiveBuffer::takeRaw(std::uint8_t& ch) {
    if (rxRead == rxWrite) return false;
    ch = static_cast<std::uint8_t>(cells[rxRead] & 0xFF);
    if (++rxRead > kBufferLast) rxRead = 0;
    return true;
}

void ReceiveBuffer::storeText(std::uint8_t ch) {
    cells[textEnd] = ch;
    if (++textEnd > kBufferLast) textEnd = 0;
}

void ReceiveBuffer::clearIndices() { rxWrite = rxRead = textEnd = saveFrom = wrapCount = 0; }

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
    // The text ends before textEnd, the cell the next character takes (it holds a raw
    // code or what was there before a clear); a rotated ring is text to its last cell.
    const int end = wrapCount > 0 ? kBufferLast + 1 : textEnd;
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
}

}  // namespace shell
