// The Baudot terminal: its start screen, its keys and the ITA2 decoding, driven
// through the fake platform.
#include "baudot/baudot_line.hpp"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"
#include "support/fake_terminal.hpp"

namespace baudot {
namespace {

using platform::functionKey;

// Each number is cut to one byte, so 225 keeps its bits even where char is signed, and a 0 is
// appended as a real byte rather than ending the string.
std::string codes(std::initializer_list<int> list) {
    std::string s;
    for (int c : list) s += static_cast<char>(c);
    return s;
}

// The fixture is itself the scripted terminal, so a test calls run() and storedText() directly.
// Tests that loop over several sessions build a FakeTerminal of their own for each pass, which
// gives each one the start state.
class BaudotTerminal : public testing::Test, public testing_support::FakeTerminal<BaudotLine> {
  protected:
    BaudotTerminal() : FakeTerminal(describeBaudot) {}
    // Receive these raw bytes with receive mode ON.
    void receive(const std::string& raw) {
        // F10 is queued first so that receive mode is on by the time the bytes arrive.
        fkey(10);
        bytes(raw);
        run();
    }
};

TEST_F(BaudotTerminal, StartScreen) {
    EXPECT_EQ(run(), -1);
    auto& s = fake.screen;
    EXPECT_EQ(s.rowText(22, 4, 75),
              " 50.00 Baudot - 66 wpm  "
              "  F10 => RX mode = OFF  Esc= FINE !  Chrx=>    0");
    EXPECT_EQ(s.rowText(24, 5, 72),
              "F1-F4=Speed  F5=Edit  F6=File  F7=Save  F8=Clear Buffer   F9=LET/NUM");
    EXPECT_EQ(s.rowText(1, 20, 61), "   OMBRA Strumentale  -  RTTY Baudot ITA2 ");
}

// F9 is a toggle, so pressing it twice gives the starting text again. The last case types a
// letter, an arrow and F11, and the status area stays as at the start.
TEST_F(BaudotTerminal, FunctionKeysChangeTheStatusArea) {
    struct Case {
        std::vector<platform::Key> keys;
        std::string label;  // row 22, columns 4..25
        std::string mode;   // row 22, columns 47..62
        std::string f9;     // row 24, columns 63..72
    };
    const std::vector<Case> cases = {
        {{functionKey(1)}, " 45.45 Baudot - 60 wpm", "OFF  Esc= FINE !", "F9=LET/NUM"},
        {{functionKey(3)}, " 56.88 Baudot - 75 wpm", "OFF  Esc= FINE !", "F9=LET/NUM"},
        {{functionKey(4)}, " 75.00 Baudot -100 wpm", "OFF  Esc= FINE !", "F9=LET/NUM"},
        {{functionKey(9)}, " 50.00 Baudot - 66 wpm", "OFF  Esc= FINE !", "F9=NUM/LET"},
        {{functionKey(9), functionKey(9)},
         " 50.00 Baudot - 66 wpm",
         "OFF  Esc= FINE !",
         "F9=LET/NUM"},
        {{functionKey(10)}, " 50.00 Baudot - 66 wpm", "ON   Esc= FINE !", "F9=LET/NUM"},
        {{"x", platform::extendedKey(platform::scan::kUp),
          platform::extendedKey(platform::scan::kF11)},
         " 50.00 Baudot - 66 wpm",
         "OFF  Esc= FINE !",
         "F9=LET/NUM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        testing_support::FakeTerminal<BaudotLine> term(describeBaudot);
        for (const auto& k : c.keys) term.key(k);
        term.run();
        EXPECT_EQ(term.row(22, 4, 25), c.label);
        EXPECT_EQ(term.row(22, 47, 62), c.mode);
        EXPECT_EQ(term.row(24, 63, 72), c.f9);
    }
}

// The port is opened at a fixed 150 baud and the real speed is set afterwards through the UART
// divisor, 115200 divided by the speed with the fraction dropped: 115200 / 45.45 = 2534.65 gives
// 2534, 115200 / 56.88 gives 2025 and 115200 / 50 gives exactly 2304.
TEST_F(BaudotTerminal, DivisorFollowsTheSpeed) {
    fake.console.key(functionKey(1));
    fake.console.key(functionKey(10));  // open at 150, then 45.45 baud
    fake.console.key(functionKey(1));   // same speed: stays open, written again
    fake.console.key(functionKey(3));   // closed, opened again at 56.88
    fake.console.key(functionKey(2));   // and 50
    run();
    EXPECT_EQ(fake.serial.opens,
              (std::vector<std::string>{"com1:150,n,5,1", "com1:150,n,5,1", "com1:150,n,5,1"}));
    EXPECT_EQ(fake.serial.divisors, (std::vector<int>{2534, 2534, 2025, 2304}));
    EXPECT_EQ(fake.serial.closes, 2);
    // 2304 is 0x0900, so the last speed leaves 9 in the high byte and 0 in the low one.
    EXPECT_EQ(fake.uart.divisorHigh(), 0x09);
    EXPECT_EQ(fake.uart.divisorLow(), 0x00);
    EXPECT_EQ(fake.uart.lineControl() & 0x80, 0);  // latch access cleared again
    EXPECT_EQ(fake.uart.lineControl(), 0x00);      // 5 data bits, 1 stop, no parity
}

TEST_F(BaudotTerminal, MissingPortShowsWhyAndLeavesReceiveModeOff) {
    fake.serial.failOpen =
        platform::Result::errnoFailure(platform::Failure::DeviceOpen, ENOENT, "/dev/ttyS0");
    fake.console.key(functionKey(10));
    run();
    EXPECT_EQ(fake.screen.rowText(24, 5, 16), " COM1 /dev/t");
    EXPECT_EQ(fake.screen.rowText(22, 47, 50), "OFF ");
    EXPECT_EQ(t.rx.mode, shell::RxMode::Off);
    // No divisor is written when the open fails.
    EXPECT_TRUE(fake.serial.divisors.empty());
    EXPECT_EQ(t.buffer.rxWrite, 0);
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::string stored;  // display text, line breaks as '|'
    std::string row2;    // what row 2 shows from column 1
    int beeps = 0;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// TestWithParam would bring in a second testing::Test base, since the fixture already has one;
// WithParamInterface adds the parameter alone.
class Decoding : public BaudotTerminal, public testing::WithParamInterface<DecodeCase> {};

TEST_P(Decoding, ShowsAndStores) {
    const auto& c = GetParam();
    receive(c.input);
    EXPECT_EQ(storedText(), c.stored) << c.name;
    // The length of row2 sets how many columns are compared, so its trailing spaces are a check
    // too: AA followed by two blanks shows that S went to another row.
    EXPECT_EQ(fake.screen.rowText(2, 1, static_cast<int>(c.row2.size())), c.row2) << c.name;
    EXPECT_EQ(fake.console.beeps, c.beeps) << c.name;
    // The counter counts raw cells, shifts and codes that show nothing included.
    EXPECT_EQ(t.buffer.rxWrite, static_cast<int>(c.input.size())) << c.name;
}

// Code 27 switches to figures and 31 back to letters, so one code has two meanings: 10 and 21 are
// R and Y in Ryry but 4 and 6 in Digits. Code 11 after 27 rings the bell and stores nothing, and
// the space, code 4, does not end the figures shift. In HighBitsIgnored, 225 keeps its low five
// bits, 225 - 224 = 1, which is E; code 0 and the shifts add nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decoding,
    testing::Values(DecodeCase{"Ryry", codes({10, 21, 10, 21}), "RYRY", "RYRY"},
                    DecodeCase{"Digits", codes({27, 23, 19, 1, 10, 16, 21, 7, 6, 24, 22, 31, 12}),
                               "1234567890N", "1234567890N"},
                    DecodeCase{"FiguresCommaBlank", codes({27, 12, 9, 12}), ", ,", ", ,"},
                    DecodeCase{"Bell", codes({27, 11, 3}), "-", "-", 1},
                    DecodeCase{"SpaceKeepsTheShift", codes({27, 1, 4, 1}), "3 3", "3 3"},
                    DecodeCase{"HighBitsIgnored", codes({225, 0, 27, 27, 31}), "E", "E"},
                    DecodeCase{"CrLf", codes({3, 3, 8, 2, 5}), "AA|S", "AA  "},
                    DecodeCase{"LfAloneKeepsTheColumn", codes({3, 3, 2, 5}), "AA|S", "AA  "},
                    DecodeCase{"CrAloneMovesNothing", codes({3, 3, 8, 5}), "AAS", "AAS"}),
    testing_support::CaseName{});

TEST_F(BaudotTerminal, LineFeedRowsAndColumns) {
    receive(codes({3, 3, 2, 5, 8, 2, 1}));  // AA, LF, S under column 3, CR LF, E at column 1
    EXPECT_EQ(fake.screen.rowText(3, 1, 4), "  S ");
    EXPECT_EQ(fake.screen.rowText(4, 1, 2), "E ");
}

// A character that would go to column 79 starts the next row; a shift or the bell
// there shows nothing and leaves the row as it is.
TEST_F(BaudotTerminal, SeventyNinthCharacterStartsTheNextRow) {
    struct Case {
        std::string after;  // codes after 78 letters A
        std::string row3;
        std::string stored;  // after the 78 letters
        int beeps;
    };
    // The 78 letters leave the cursor at column 79. In the second case 27 is taken without a
    // break, then 23 shows as 1 and starts row 3. In the third the bell sounds with the row
    // unchanged, and the break comes with the A.
    for (const Case& c :
         {Case{codes({29, 21}), "XY", "|XY", 0}, Case{codes({27, 23, 31, 3}), "1A", "|1A", 0},
          Case{codes({27, 11, 31, 3}), "A", "|A", 1}}) {
        SCOPED_TRACE(c.row3);
        testing_support::FakeTerminal<BaudotLine> term(describeBaudot);
        term.fkey(10);
        term.bytes(std::string(78, static_cast<char>(3)) + c.after);
        term.run();
        EXPECT_EQ(term.row(2), std::string(78, 'A') + "  ");
        EXPECT_EQ(term.row(3, 1, 3), c.row3 + std::string(3 - c.row3.size(), ' '));
        // Cells are numbered from 0, so starting at 78 skips the letters.
        EXPECT_EQ(testing_support::storedText(term.t.buffer, 78, term.t.buffer.textEnd), c.stored);
        EXPECT_EQ(term.fake.console.beeps, c.beeps);
    }
}

// A full row followed by CR LF gives two breaks, not one: row 3 stays empty and S appears on row
// 4.
TEST_F(BaudotTerminal, ExactLineThenCrLfGivesAnEmptyLine) {
    std::string input(78, static_cast<char>(3));
    input += codes({8, 2, 5});
    receive(input);
    EXPECT_EQ(storedText(), std::string(78, 'A') + "||S");
    EXPECT_EQ(fake.screen.rowText(4, 1, 1), "S");
}

TEST_F(BaudotTerminal, NineteenthLineFeedScrollsTheTitleAway) {
    // Tests both sides of the limit: 18 line feeds bring the cursor from row 2 to row 20 and the
    // title stays, the 19th scrolls it off row 1.
    for (int lineFeeds : {18, 19}) {
        testing_support::FakeTerminal<BaudotLine> term(describeBaudot);
        std::string input;
        for (int i = 0; i < lineFeeds; ++i) input += codes({3, 2, 8});
        term.fkey(10);
        term.bytes(input);
        term.run();
        EXPECT_EQ(term.row(1, 20, 28) == "   OMBRA ", lineFeeds == 18) << lineFeeds;
        EXPECT_EQ(term.fake.screen.codeAt(21, 1), 201);  // the status area never moves
    }
}

TEST_F(BaudotTerminal, AnyByteKeepsTheBufferRules) {
    std::string all;
    // Since 7 and 256 share no factor, b * 7 passes through each byte value once per round, and
    // adding round shifts the sequence. That makes 30 * 256 = 7680 bytes, more than the ring's
    // 5001 cells, so the write position wraps at least once.
    for (int round = 0; round < 30; ++round)
        for (int b = 0; b < 256; ++b) all += static_cast<char>((b * 7 + round) & 0xFF);
    receive(all);
    EXPECT_EQ(t.buffer.rxRead, t.buffer.rxWrite);
    EXPECT_GE(t.buffer.wrapCount, 1);
    EXPECT_GE(t.cursor.row, 1);
    EXPECT_LE(t.cursor.row, 20);
    // Column 79 is allowed: the cursor waits there after a full row until a later code brings the
    // break.
    EXPECT_LE(t.cursor.column, 79);
    EXPECT_EQ(fake.screen.codeAt(21, 1), 201);
}

}  // namespace
}  // namespace baudot
