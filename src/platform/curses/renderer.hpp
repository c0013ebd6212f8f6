// Draws the screen model onto the terminal's top-left 80x25, only the cells that
// changed since the last pass. A terminal of 24 rows shows all but row 25, which holds
// only the bottom line of the frame; on a smaller one, a message instead.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.hpp"

namespace platform::tui {

// Where the renderer draws: the curses screen, or a grid in tests. Rows and columns
// count from 1.
class Surface {
  public:
    virtual ~Surface() = default;
    // Blank the whole terminal.
    virtual void clearAll() = 0;
    virtual void put(int row, int column, const Cell& cell) = 0;
    // Plain ASCII text in the terminal's default colours.
    virtual void putText(int row, int column, std::string_view text) = 0;
    // Last step of every pass.
    virtual void placeCursor(int row, int column, bool visible) = 0;
    // The screen background, told before the cells when it changed.
    virtual void setScreenBackground(std::uint8_t) {}
};

// The words shown on a terminal of `columns` x `rows` that is smaller than
// kColumns x kMinRows; the program gives them (the platform has none of its own).
using TooSmallText = std::string (*)(int rows, int columns);

// `text` word-wrapped into a terminal of `columns` x `rows` and cut to its height.
std::vector<std::string> tooSmallMessage(std::string_view text, int rows, int columns);

class Renderer {
  public:
    // Without words, a terminal too small is left blank.
    explicit Renderer(Surface& surface, TooSmallText words = nullptr)
        : surface_(surface), words_(words) {}

    // The terminal's size. Any call redraws everything on the next pass.
    void setTerminalSize(int rows, int columns);
    bool tooSmall() const { return rows_ < kMinRows || columns_ < kColumns; }

    // Whether a pass would draw anything.
    bool pending(const Screen& model) const;
    // Draw what changed; returns whether anything was drawn.
    bool update(const Screen& model);

  private:
    Surface& surface_;
    TooSmallText words_;
    int rows_ = kRows;
    int columns_ = kColumns;
    bool full_ = true;  // the next pass starts from a blank terminal
    std::array<std::array<Cell, kColumns>, kRows> drawn_{};
    std::uint64_t generation_ = 0;
    bool cursorVisible_ = false;
    int background_ = -1;  // the screen background the drawn cells were drawn for
};

}  // namespace platform::tui
