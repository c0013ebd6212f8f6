/*
 * Keeps a grid of coloured cells and applies prints, line ends, clears and scrolls to it within
 * the rows top_ to bottom_. Rows and columns count from 1, so array accesses subtract 1. Filling
 * column 80 only sets pendingWrap_, and the next print then moves down before it writes. Each
 * change raises generation_.
 */
#include "platform/screen.hpp"

namespace platform {

Screen::Screen() = default;

void Screen::clearWindow() {
    for (int r = top_; r <= bottom_; ++r)
        for (auto& c : cells_[r - 1]) c = Cell{' ', colour_};
    row_ = top_;
    column_ = 1;
    pendingWrap_ = false;
    ++generation_;
}

void Screen::clearAll() {
    setWindow(1, kRows);
    clearWindow();
    background_ = colour_.bg;
}

void Screen::scrollWindow() {
    for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
    for (auto& c : cells_[bottom_ - 1]) c = Cell{' ', colour_};
}

void Screen::advanceRow() {
    // Only the window's last row scrolls. A cursor placed below the window moves down freely and
    // stays on row 25 once there.
    if (row_ == bottom_) {
        scrollWindow();
    } else if (row_ < kRows) {
        ++row_;
    }
    column_ = 1;
}

void Screen::print(std::uint8_t code) {
    if (pendingWrap_) {
        advanceRow();
        pendingWrap_ = false;
    }
    cells_[row_ - 1][column_ - 1] = Cell{code, colour_};
    if (column_ == kColumns) {
        pendingWrap_ = true;
    } else {
        ++column_;
    }
    ++generation_;
}

void Screen::print(std::string_view codes) {
    // Most texts fit in what is left of the row: their cells are written in one go.
    const auto room = static_cast<std::size_t>(kColumns - column_ + 1);
    // At column 78 the room is 3, so three codes fit and leave the wrap pending, while four take
    // the slow path below.
    if (!pendingWrap_ && !codes.empty() && codes.size() <= room) {
        // Locals: a store of byte-sized cells could alias the members, which would then be
        // read again for every cell.
        const Colour colour = colour_;
        Cell* cell = &cells_[row_ - 1][column_ - 1];
        for (const char ch : codes) *cell++ = Cell{static_cast<std::uint8_t>(ch), colour};
        if (codes.size() == room) {
            column_ = kColumns;
            pendingWrap_ = true;
        } else {
            column_ += static_cast<int>(codes.size());
        }
        generation_ += codes.size();
        return;
    }
    for (char ch : codes) print(static_cast<std::uint8_t>(ch));
}

void Screen::newline() {
    // Dropping the pending wrap makes a full row followed by a line end move down one row, not
    // two.
    pendingWrap_ = false;
    advanceRow();
    ++generation_;
}

Cell Screen::cell(int row, int column) const {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return Cell{};
    return cells_[row - 1][column - 1];
}

std::string Screen::rowText(int row, int first, int last) const {
    std::string text;
    for (int c = first; c <= last; ++c) text += static_cast<char>(codeAt(row, c));
    return text;
}

}  // namespace platform
