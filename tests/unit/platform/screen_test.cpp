/*
 * Runs sequences of locate, print, newline and setWindow on a Screen and compares the row text,
 * the cursor and the cell colours they leave. The table test gives each case a fresh Screen, runs
 * its action, then checks the listed rows and the cursor; the later tests cover colours, which row
 * text cannot show. A rule behind many cases is that filling column 80 only leaves a wrap pending:
 * the row below is entered, or the window scrolled, when the next character is printed.
 */
#include "platform/screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace platform {
namespace {

// Expected texts are filled up to a full row, so characters left over from an earlier print
// further right fail the comparison too.
std::string padded(std::string text) {
    text.resize(kColumns, ' ');
    return text;
}

// Rows 1..25 labelled "r1".."r25", so that a scroll shows which rows moved.
void labelRows(Screen& s) {
    // The labels end far before column 80, so even row 25 causes no wrap and every label stays on
    // its row. The cursor is left on row 25, and callers place it again.
    for (int r = 1; r <= kRows; ++r) {
        s.locate(r, 1);
        s.print("r" + std::to_string(r));
    }
}

// Rows that a case does not list are not compared; a case names those that moved and the
// neighbours that must stay.
struct PrintCase {
    const char* name;
    std::function<void(Screen&)> act;
    std::vector<std::pair<int, std::string>> rows;  // row, its text (blank-padded)
    int row, column;                                // the cursor afterwards
};

// The last case gives its length of 5 explicitly, since a plain literal would end at the leading
// NUL. CR and LF are printed there as characters, so the cursor moves to column 6 of the same row.
const PrintCase kPrintCases[] = {
    {"print advances the cursor", [](Screen& s) { s.print("abc"); }, {{1, "abc"}}, 1, 4},
    {"print wraps after column 80",
     [](Screen& s) {
         // Columns 78, 79 and 80 take "abc"; "de" goes to columns 1 and 2 of row 4, which leaves
         // the cursor at column 3.
         s.locate(3, 78);
         s.print("abcde");
     },
     {{3, std::string(77, ' ') + "abc"}, {4, "de"}},
     4,
     3},
    {"newline goes to column 1 of the next row",
     [](Screen& s) {
         s.locate(2, 10);
         s.newline();
         s.print("x");
     },
     {{3, "x"}},
     3,
     2},
    {"a newline after a full row gives no empty row",
     [](Screen& s) {
         // The newline uses up the pending wrap. If both took effect, "b" would land on row 3.
         s.print(std::string(80, 'a'));
         s.newline();
         s.print("b");
     },
     {{1, std::string(80, 'a')}, {2, "b"}},
     2,
     2},
    {"newline on the window's last row scrolls only the window",
     [](Screen& s) {
         // Rows 5 to 8 move up by one: r5 is lost, r6 reaches row 5, r8 reaches row 7, and row 8
         // is blank before "new".
         labelRows(s);
         s.setWindow(5, 8);
         s.locate(8, 3);
         s.newline();
         s.print("new");
     },
     {{4, "r4"}, {5, "r6"}, {7, "r8"}, {8, "new"}, {9, "r9"}, {25, "r25"}},
     8,
     4},
    {"wrapping on the window's last row scrolls only the window",
     [](Screen& s) {
         // "xy" fills columns 79 and 80 of row 20, then "z" forces the scroll. The row that moves
         // up to 19 therefore holds "r20", blanks up to column 78, and "xy".
         labelRows(s);
         s.setWindow(1, 20);
         s.locate(20, 79);
         s.print("xyz");
     },
     {{1, "r2"}, {19, padded("r20").substr(0, 78) + "xy"}, {20, "z"}, {21, "r21"}},
     20,
     2},
    {"a print ending at column 80 of the last row does not scroll",
     [](Screen& s) {
         // While the wrap is pending the cursor is reported at column 80, not 81 and not on
         // another row.
         labelRows(s);
         s.setWindow(1, 20);
         s.locate(20, 1);
         s.print(std::string(80, 'e'));
     },
     {{1, "r1"}, {20, std::string(80, 'e')}, {21, "r21"}},
     20,
     80},
    {"the next print after it scrolls",
     [](Screen& s) {
         labelRows(s);
         s.setWindow(1, 20);
         s.locate(20, 1);
         s.print(std::string(80, 'e'));
         s.print("f");
     },
     {{1, "r2"}, {19, std::string(80, 'e')}, {20, "f"}, {21, "r21"}},
     20,
     2},
    {"row 25 filled to column 80 on the whole screen does not scroll",
     [](Screen& s) {
         labelRows(s);
         s.locate(25, 1);
         s.print(std::string(80, '='));
     },
     {{1, "r1"}, {24, "r24"}, {25, std::string(80, '=')}},
     25,
     80},
    {"locate after a full last row cancels the pending wrap",
     [](Screen& s) {
         // If the wrap stayed pending, "g" would scroll the window and the row of "e" would move
         // up to row 19.
         s.setWindow(1, 20);
         s.locate(20, 1);
         s.print(std::string(80, 'e'));
         s.locate(1, 1);
         s.print("g");
     },
     {{1, "g"}, {20, std::string(80, 'e')}},
     1,
     2},
    {"setWindow puts the cursor on the window's top row, column 1",
     [](Screen& s) {
         s.locate(12, 40);
         s.setWindow(21, 25);
         s.print("status");
     },
     {{12, ""}, {21, "status"}},
     21,
     7},
    {"a refused window leaves window and cursor",
     [](Screen& s) {
         // Each call goes wrong in a different way: a bound just outside 1..25 or 1..80, or a top
         // row below the bottom one. The newline then shows that the window is still 3..6, since
         // r3 goes while r2 and r7 stay.
         labelRows(s);
         s.setWindow(3, 6);
         s.locate(5, 5);
         EXPECT_FALSE(s.setWindow(0, 6));
         EXPECT_FALSE(s.setWindow(3, 26));
         EXPECT_FALSE(s.setWindow(7, 6));
         EXPECT_FALSE(s.locate(26, 1));
         EXPECT_FALSE(s.locate(1, 81));
         EXPECT_FALSE(s.locate(0, 1));
         s.locate(6, 1);
         s.newline();  // scrolls rows 3..6 only
         s.print("k");
     },
     {{2, "r2"}, {3, "r4"}, {5, "r6"}, {6, "k"}, {7, "r7"}},
     6,
     2},
    {"bytes of every code are stored as they are",
     [](Screen& s) { s.print(std::string_view("\x00\x0d\x0a\xdb\xff", 5)); },
     {{1, std::string("\x00\x0d\x0a\xdb\xff", 5)}},
     1,
     6},
};

TEST(Screen, PrintWrapScrollAndCursor) {
    for (const auto& c : kPrintCases) {
        SCOPED_TRACE(c.name);
        Screen s;
        c.act(s);
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(s.rowText(row), padded(text)) << "row " << row;
        EXPECT_EQ(s.cursorRow(), c.row);
        EXPECT_EQ(s.cursorColumn(), c.column);
    }
}

TEST(Screen, ClearWindowUsesTheCurrentColoursInsideTheWindowOnly) {
    Screen s;
    // The whole screen is painted in 7 on 0 before the colours change, so each cell tells which
    // clear last wrote it.
    s.setColours(7, 0);
    s.clearAll();
    labelRows(s);
    ASSERT_TRUE(s.setColours(14, 1));
    s.setWindow(3, 5);
    s.locate(4, 9);
    s.clearWindow();
    EXPECT_EQ(s.cursorRow(), 3);
    EXPECT_EQ(s.cursorColumn(), 1);
    for (int r = 1; r <= kRows; ++r) {
        // Column 1 shows whether the label was erased; column 80 never held text, so only its
        // colour can tell.
        const bool inside = r >= 3 && r <= 5;
        const Cell expected{static_cast<std::uint8_t>(inside ? ' ' : 'r'),
                            inside ? Colour{14, 1} : Colour{7, 0}};
        EXPECT_EQ(s.cell(r, 1), expected) << "row " << r;
        EXPECT_EQ(s.cell(r, 80).colour, (inside ? Colour{14, 1} : Colour{7, 0})) << "row " << r;
    }
    s.print("x");
    EXPECT_EQ(s.cell(3, 1), (Cell{'x', Colour{14, 1}}));
}

TEST(Screen, ScrolledInRowTakesTheCurrentColours) {
    Screen s;
    // With a window of two rows, a newline on row 2 scrolls at once. Nothing is printed at column
    // 40, so its colour comes from the blank row scrolled in.
    s.setWindow(1, 2);
    s.setColours(2, 3);
    s.locate(2, 1);
    s.newline();
    EXPECT_EQ(s.cell(2, 40), (Cell{' ', Colour{2, 3}}));
}

TEST(Screen, SetColoursRefusesValuesTheScreenCannotTake) {
    struct Pair {
        int fg, bg;
        bool accepted;
    };
    // Foregrounds run from 0 to 31 and backgrounds from 0 to 15; the refused pairs include the
    // values just outside both ends.
    const Pair pairs[] = {{0, 0, true},   {31, 15, true}, {16, 7, true},  {-1, 0, false},
                          {32, 0, false}, {0, -1, false}, {0, 16, false}, {99, 99, false}};
    for (const auto& p : pairs) {
        Screen s;
        // A known pair is set first, so that a refused call can be seen to change neither half of
        // it.
        s.setColours(5, 6);
        EXPECT_EQ(s.setColours(p.fg, p.bg), p.accepted) << p.fg << " on " << p.bg;
        const Colour expected =
            p.accepted ? Colour{static_cast<std::uint8_t>(p.fg), static_cast<std::uint8_t>(p.bg)}
                       : Colour{5, 6};
        EXPECT_EQ(s.colours(), expected) << p.fg << " on " << p.bg;
        s.print("z");
        EXPECT_EQ(s.cell(1, 1).colour, expected) << p.fg << " on " << p.bg;
    }
}

}  // namespace
}  // namespace platform
