/*
 * Checks how DOS colour numbers become terminal styles, and how colour combinations get curses
 * pair numbers. The style depends on how many colours the terminal has: with sixteen or more
 * brightness stays in the number, with eight it becomes bold, and with none reverse video stands
 * in for backgrounds. The pair table then has to share out a limited stock of pairs, falling back
 * to pair 0 when it runs out.
 */
#include "platform/curses/colour_map.hpp"

#include <gtest/gtest.h>

#include <set>

namespace platform::tui {
namespace {

// The casts let the tests write plain ints, which the braces would otherwise reject as narrowing.
Colour dos(int fg, int bg) {
    return {static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
}

// DOS and the terminal swap the bits for red and blue, while green and the bright bit keep their
// places. Yellow is 14 = 8 + 4 + 2 in DOS and becomes 8 + 1 + 2 = 11. A foreground of 16 or more
// blinks: 17 is 16 + 1, a blinking blue, which the terminal numbers 4.
TEST(ColourMap, DosNumbersOnASixteenColourTerminal) {
    const struct {
        Colour dos;
        TermStyle style;
    } cases[] = {
        {dos(7, 0), {7, 0, false, false}},     // white on black
        {dos(15, 1), {15, 4, false, false}},   // bright white on blue: the closing screen
        {dos(4, 2), {1, 2, false, false}},     // red on green
        {dos(3, 6), {6, 3, false, false}},     // cyan on brown
        {dos(14, 12), {11, 9, false, false}},  // yellow on bright red
        {dos(8, 9), {8, 12, false, false}},    // dark grey on bright blue
        {dos(17, 5), {4, 5, false, true}},     // blinking blue on magenta
        {dos(31, 15), {15, 15, false, true}},  // blinking bright white
    };
    for (const auto& c : cases)
        EXPECT_EQ(termStyle(c.dos, 256), c.style) << int(c.dos.fg) << "/" << int(c.dos.bg);
}

TEST(ColourMap, EightColourTerminalShowsBrightForegroundsBold) {
    EXPECT_EQ(termStyle(dos(15, 1), 8), (TermStyle{7, 4, true, false}));
    EXPECT_EQ(termStyle(dos(1, 15), 8), (TermStyle{4, 7, false, false}));  // bright bg: normal
    // 30 is 16 + 14, so it blinks, and the bright 14 becomes bold plus 6, which is the terminal's
    // 3.
    EXPECT_EQ(termStyle(dos(30, 4), 8), (TermStyle{3, 1, true, true}));
    // A colour of -1 leaves the terminal's own, and bold is all that remains of the bright red.
    EXPECT_EQ(termStyle(dos(12, 1), 0), (TermStyle{-1, -1, true, false}));  // no colours
}

// The last argument of termStyle is the background of the screen as a whole, here 1. With no
// colours, text on that background stays normal and text on another is reversed, so highlights
// remain visible. Background 9 counts as another although it is the bright form of 1. Once colours
// exist, the backgrounds differ by themselves and nothing is reversed.
TEST(ColourMap, WithoutColoursOtherBackgroundsAreReverseVideo) {
    const struct {
        const char* what;
        Colour dos;
        int colours;
        TermStyle style;
    } cases[] = {
        {"received text", dos(15, 1), 0, {-1, -1, true, false, false}},
        {"status line", dos(7, 1), 0, {-1, -1, false, false, false}},
        {"title and highlights", dos(15, 4), 0, {-1, -1, true, false, true}},
        {"marked region", dos(15, 2), 0, {-1, -1, true, false, true}},
        {"a bright background", dos(7, 9), 0, {-1, -1, false, false, true}},
        {"blinking on another", dos(23, 4), 0, {-1, -1, false, true, true}},
        {"eight colours: no reverse", dos(15, 4), 8, {7, 1, true, false, false}},
        {"sixteen colours: no reverse", dos(15, 4), 16, {15, 1, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(termStyle(c.dos, c.colours, 1), c.style);
    }
    // A screen background that is not known yet: nothing in reverse.
    EXPECT_FALSE(termStyle(dos(15, 4), 0).reverse);
}

TEST(PairTable, PairsAreHandedOutOnFirstUseAndKept) {
    // The arguments are the number of pairs the terminal offers and its number of colours.
    PairTable table(256 * 256, 256);
    const auto first = table.slot(15, 4);
    // Fresh marks the first request for a combination. Asking again gives the same pair with the
    // flag off.
    EXPECT_TRUE(first.fresh);
    EXPECT_NE(first.pair, 0);
    const auto again = table.slot(15, 4);
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.pair, first.pair);
    const auto other = table.slot(7, 0);  // room for all: white on black has its own pair
    EXPECT_TRUE(other.fresh);
    EXPECT_NE(other.pair, first.pair);
    EXPECT_NE(other.pair, 0);
}

// There are 8 x 8 = 64 combinations but just 63 pairs to hand out, as pair 0 is the curses
// default. White on black must therefore use pair 0, or one combination would be left without a
// pair.
TEST(PairTable, EightColoursFitSixtyFourPairsWithWhiteOnBlackAsDefault) {
    PairTable table(64, 8);
    std::set<short> pairs;
    for (short fg = 0; fg < 8; ++fg) {
        for (short bg = 0; bg < 8; ++bg) {
            const auto slot = table.slot(fg, bg);
            if (fg == 7 && bg == 0) {
                EXPECT_EQ(slot.pair, 0);
                EXPECT_FALSE(slot.fresh);
            } else {
                EXPECT_TRUE(slot.fresh);
                // The insertion fails if an earlier combination already has this pair.
                EXPECT_TRUE(pairs.insert(slot.pair).second);
                EXPECT_GT(slot.pair, 0);
                EXPECT_LT(slot.pair, 64);
            }
        }
    }
}

TEST(PairTable, FallsBackToTheDefaultPairWhenFull) {
    PairTable table(3, 16);  // pairs 1 and 2 only
    EXPECT_EQ(table.slot(1, 2).pair, 1);
    EXPECT_EQ(table.slot(3, 4).pair, 2);
    const auto full = table.slot(5, 6);
    EXPECT_EQ(full.pair, 0);
    // Not fresh, so that the caller does not take the default pair for a new one.
    EXPECT_FALSE(full.fresh);
    // A full table still finds the combinations it handed out earlier.
    EXPECT_EQ(table.slot(1, 2).pair, 1);
}

}  // namespace
}  // namespace platform::tui
