/*
 * Copies the screen model to a Surface, keeping the cells last drawn so that a normal pass sends
 * only those that differ. pending() decides from the background, the generation and the cursor's
 * visibility whether a pass is needed, and update() stores these values after drawing. A new size
 * or background forces a full pass from a blank surface. A terminal that is too small gets its
 * message once, and is then left alone until the size is set again.
 */
#include "platform/curses/renderer.hpp"

#include <utility>

namespace platform::tui {

std::vector<std::string> tooSmallMessage(std::string_view text, int rows, int columns) {
    std::vector<std::string> lines;
    if (rows < 1 || columns < 1) return lines;
    const auto width = static_cast<std::size_t>(columns);
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string word(text.substr(pos, end - pos));
        pos = end + 1;
        // A word wider than the terminal is cut into pieces of its width.
        while (word.size() > width) {
            // The line so far goes out first, which keeps the words in order. At width 4, "ab
            // cdefghij" gives "ab", "cdef" and "ghij"; the last piece stays in word and may share
            // its line with the words after it.
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= width) {
            line += " " + word;
        } else {
            lines.push_back(std::exchange(line, word));
        }
    }
    if (!line.empty()) lines.push_back(line);
    if (lines.size() > static_cast<std::size_t>(rows)) lines.resize(rows);
    return lines;
}

void Renderer::setTerminalSize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    full_ = true;
}

bool Renderer::pending(const Screen& model) const {
    if (full_) return true;
    if (tooSmall()) return false;
    return model.background() != background_ || model.generation() != generation_ ||
           model.cursorVisible() != cursorVisible_;
}

bool Renderer::update(const Screen& model) {
    if (!pending(model)) return false;
    if (tooSmall()) {
        surface_.clearAll();
        const std::string text = words_ ? words_(rows_, columns_) : std::string();
        const auto lines = tooSmallMessage(text, rows_, columns_);
        for (std::size_t i = 0; i < lines.size(); ++i)
            surface_.putText(static_cast<int>(i) + 1, 1, lines[i]);
        surface_.placeCursor(1, 1, false);
        // The stored cells and values are not touched here. The way out of this state is
        // setTerminalSize(), which sets full_ again, so they are not relied on before every shown
        // cell is redrawn.
        full_ = false;
        return true;
    }
    if (model.background() != background_) {
        background_ = model.background();
        surface_.setScreenBackground(model.background());
        // Cells equal to their stored copy must be redrawn too, since those copies do not record
        // the background they were drawn for.
        full_ = true;
    }
    if (full_) surface_.clearAll();
    const int shownRows = rows_ < kRows ? rows_ : kRows;
    for (int r = 1; r <= shownRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            const Cell cell = model.cell(r, c);
            Cell& drawn = drawn_[r - 1][c - 1];
            if (!full_ && cell == drawn) continue;
            surface_.put(r, c, cell);
            drawn = cell;
        }
    }
    full_ = false;
    generation_ = model.generation();
    // This is the model's flag, not what is really shown. Storing false for a cursor on a hidden
    // row would make pending() report a difference after each pass.
    cursorVisible_ = model.cursorVisible();
    // A cursor on a row the terminal does not have is not shown.
    const bool onShownRow = model.cursorRow() <= shownRows;
    surface_.placeCursor(onShownRow ? model.cursorRow() : shownRows, model.cursorColumn(),
                         cursorVisible_ && onShownRow);
    return true;
}

}  // namespace platform::tui
