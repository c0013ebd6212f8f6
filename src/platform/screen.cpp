#include "platform/screen.hpp"

namespace platform {

Screen::Screen() = default;

bool Screen::setWindow(int top, int bottom) {
    if (top < 1 || bottom > kRows || top > bottom) return false;
    top_ = top;
    bottom_ = bottom;
    row_ = top;
    column_ = 1;
    pendingWrap_ = false;
    ++generation_;
    return true;
}

bool Screen::setColours(int fg, int bg) {
    if (fg < 0 || fg > 31 || bg < 0 || bg > 15) return false;
    colour_ = Colour{static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
    return true;
}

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
}

bool Screen::locate(int row, int column) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return false;
    row_ = row;
    column_ = column;
    pendingWrap_ = false;
    ++generation_;
    return true;
}

void Screen::scrollWindow() {
    for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
    for (auto& c : cells_[bottom_ - 1]) c = Cell{' ', colour_};
}

void Screen::advanceRow() {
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
    for (char ch : codes) print(static_cast<std::uint8_t>(ch));
}

void Screen::newline() {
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
