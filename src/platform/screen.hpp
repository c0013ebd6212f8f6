// The 80x25 colour text screen as an in-memory model: cells of a CP437 code and a
// colour pair, a row window that printing and scrolling keep to, and a cursor.
// Program logic only ever writes here; a renderer turns the model into terminal output.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
// The smallest terminal the screen is drawn on: every row but the last.
inline constexpr int kMinRows = kRows - 1;

// A DOS colour pair: foreground 0..31 (16..31 blink), background 0..15.
struct Colour {
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool operator==(const Colour&) const = default;
};

struct Cell {
    std::uint8_t code = ' ';
    Colour colour{};
    bool operator==(const Cell&) const = default;
};

class Screen {
  public:
    Screen();

    // Limit printing and scrolling to rows top..bottom (1-based); the cursor goes to
    // column 1 of the top row. Fails (returns false) for rows the screen cannot take.
    bool setWindow(int top, int bottom);
    int windowTop() const { return top_; }
    int windowBottom() const { return bottom_; }

    // Set the colour pair used by later prints and clears. Fails, keeping the pair in
    // effect, for a foreground outside 0..31 or a background outside 0..15.
    bool setColours(int fg, int bg);
    Colour colours() const { return colour_; }

    // Clear the window (or the whole screen) to blanks in the current colours; the
    // cursor goes to column 1 of the window's top row.
    void clearWindow();
    void clearAll();
    // The screen background: the one of the last clearAll.
    std::uint8_t background() const { return background_; }

    // Place the cursor (row 1..25, column 1..80); fails and leaves it for other values.
    bool locate(int row, int column);
    void showCursor(bool visible) { cursorVisible_ = visible; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }

    // Print CP437 codes at the cursor, every byte as its glyph. Printing wraps after
    // column 80 and scrolls only the window; a print that ends at column 80 of the
    // window's last row does not scroll until something more is printed.
    void print(std::string_view codes);
    void print(std::uint8_t code);
    // A line end: column 1 of the next row, scrolling the window on its last row.
    void newline();

    Cell cell(int row, int column) const;
    std::uint8_t codeAt(int row, int column) const { return cell(row, column).code; }
    // The codes of one row, columns first..last, as text (for tests and read-backs).
    std::string rowText(int row, int first = 1, int last = kColumns) const;

    // Incremented by every change of cells or cursor; the renderer compares it.
    std::uint64_t generation() const { return generation_; }

  private:
    void scrollWindow();
    void advanceRow();

    std::array<std::array<Cell, kColumns>, kRows> cells_{};
    Colour colour_{};
    std::uint8_t background_ = 0;
    int top_ = 1;
    int bottom_ = kRows;
    int row_ = 1;
    int column_ = 1;
    bool pendingWrap_ = false;  // the last print filled column 80
    bool cursorVisible_ = true;
    std::uint64_t generation_ = 0;
};

// Called several times for every character received: defined here, so that they inline.
inline bool Screen::setWindow(int top, int bottom) {
    if (top < 1 || bottom > kRows || top > bottom) return false;
    top_ = top;
    bottom_ = bottom;
    row_ = top;
    column_ = 1;
    pendingWrap_ = false;
    ++generation_;
    return true;
}

inline bool Screen::setColours(int fg, int bg) {
    if (fg < 0 || fg > 31 || bg < 0 || bg > 15) return false;
    colour_ = Colour{static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
    return true;
}

inline bool Screen::locate(int row, int column) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return false;
    row_ = row;
    column_ = column;
    pendingWrap_ = false;
    ++generation_;
    return true;
}

}  // namespace platform
