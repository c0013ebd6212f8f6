/*
 * Checks how a drawn screen becomes terminal text: rowsToKeep says how many rows from the top are
 * worth keeping, and dumpRows turns that many into UTF-8 lines with colour escapes.
 */
#include "platform/curses/screen_dump.hpp"

#include <gtest/gtest.h>

namespace platform::tui {
namespace {

// The closing screen: bright white on blue, a box on rows 7..12, the cursor on row 23.
Screen closingScreen() {
    Screen s;
    s.setColours(15, 1);
    s.clearAll();
    for (int row = 7; row <= 12; ++row) {
        s.locate(row, 18);
        s.print(std::string(42, '-'));
    }
    s.locate(23, 1);
    return s;
}

TEST(ScreenDump, KeepsEveryRowAboveTheCursor) {
    EXPECT_EQ(rowsToKeep(closingScreen()), 22);
    Screen s = closingScreen();
    s.locate(3, 1);
    // The cursor on row 3 alone would give 2; the last row of the box, 12, is lower and wins.
    EXPECT_EQ(rowsToKeep(s), 12);  // the box stays even with the cursor above it
    Screen blank;
    EXPECT_EQ(rowsToKeep(blank), 0);
}

TEST(ScreenDump, RowsCarryTheirColoursAndGlyphs) {
    Screen s;
    s.setColours(15, 1);
    s.clearAll();
    s.print("\xC9\xCD");
    s.setColours(7, 0);
    s.print("A");
    const std::string blue16 = "\x1b[0;97;44m";
    const std::string grey16 = "\x1b[0;37;40m";
    // The row has 80 columns: two box glyphs, one letter and 77 blanks in the colours of clearAll.
    // An escape comes only where the colours change.
    EXPECT_EQ(dumpRows(s, 1, 256),
              blue16 + "╔═" + grey16 + "A" + blue16 + std::string(77, ' ') + "\x1b[0m\n");
    // With 8 colours, brightness is the bold attribute 1 before 37, not 97.
    const std::string blue8 = "\x1b[0;1;37;44m";
    EXPECT_EQ(dumpRows(s, 1, 8),
              blue8 + "╔═" + grey16 + "A" + blue8 + std::string(77, ' ') + "\x1b[0m\n");
}

TEST(ScreenDump, OneLineEndPerRow) {
    const std::string text = dumpRows(closingScreen(), 22, 256);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22);
    EXPECT_NE(text.find(std::string(42, '-')), std::string::npos);
}

}  // namespace
}  // namespace platform::tui
