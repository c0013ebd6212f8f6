/*
 * Writes the top rows of the screen model as UTF-8 text, with a colour sequence at the start of
 * each row and wherever the colour changes within it. rowsToKeep() finds a row count that
 * dumpRows() can take, and sgr() builds each sequence from the style that termStyle() gives.
 */
#include "platform/curses/screen_dump.hpp"

#include <algorithm>

#include "platform/cp437.hpp"
#include "platform/curses/colour_map.hpp"

namespace platform::tui {

namespace {

std::string sgr(Colour colour, int colours, int screenBackground) {
    const TermStyle style = termStyle(colour, colours, screenBackground);
    // The leading 0 resets everything, so bold, blink or reverse from the previous run of cells
    // does not carry over.
    std::string codes = "0";
    if (style.bold) codes += ";1";
    if (style.blink) codes += ";5";
    if (style.reverse) codes += ";7";
    auto add = [&codes](short c, int normal, int bright) {
        if (c < 0) return;
        // Foreground 1 gives 31 and 9 gives 91; background 12 gives 104. A negative colour adds no
        // code, leaving the default that the reset restored.
        codes += ";" + std::to_string(c < 8 ? normal + c : bright + c - 8);
    };
    add(style.fg, 30, 90);
    add(style.bg, 40, 100);
    return "\x1b[" + codes + "m";
}

}  // namespace

int rowsToKeep(const Screen& model) {
    int last = 0;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            const auto code = model.codeAt(r, c);
            // Only the character counts: a row of coloured blanks is taken as empty.
            if (code != ' ' && code != 0 && code != 0xFF) {
                last = r;
                break;
            }
        }
    }
    // With text down to row 7 and the cursor on row 10, 9 rows are kept; with text down to row 12,
    // 12 are.
    return std::max(last, model.cursorRow() - 1);
}

std::string dumpRows(const Screen& model, int rows, int colours) {
    std::string out;
    for (int r = 1; r <= std::min(rows, kRows); ++r) {
        bool first = true;
        Colour current{};
        for (int c = 1; c <= kColumns; ++c) {
            const Cell cell = model.cell(r, c);
            if (first || cell.colour != current) {
                out += sgr(cell.colour, colours, model.background());
                current = cell.colour;
                first = false;
            }
            appendUtf8(cp437ToUnicode[cell.code], out);
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace platform::tui
