/*
 * Plays scripted sessions of the ASCII terminal against a fake console, serial port and screen,
 * then checks what they left behind. A test queues function keys and received bytes in the order
 * they should arrive, calls run() once, and afterwards reads screen rows, stored text, buffer
 * counters and the list of port openings. F10 has to be queued before the bytes, because it turns
 * receive mode on and opens the port.
 */
#include "ascii/ascii_line.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ascii_fixture.hpp"
#include "support/case_name.hpp"

namespace ascii {
namespace {

using testing::AsciiTerminal;
using testing::frameRow;

// ---------------------------------------------------------------------------
// Character handling: bytes received at 8 data bits from row 2, column 1.

struct DecodeCase {
    std::string name;
    std::string received;
    std::vector<std::string> rows;  // text window rows from row 2; the row after them is blank
    std::string stored;             // display text, a line break shown as '|'
};

// googletest finds this overload by argument lookup and prints the case name in a failure instead
// of a dump of the object.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Fills columns 1 to 78 of a row, so that the next byte meets the line-break rule at column 79.
const std::string k78(78, 'a');

// Bit 7 is cleared before a byte is judged: 0xC1 becomes 0x41, 'A', and 0x8D 0x8A act as CR LF. A
// lone LF keeps the column, so after AB the next letter lands at column 3, while the stored text
// gets a plain break without the two spaces. After 78 letters, CR LF gives two breaks and LF alone
// gives one. The s suffix keeps the zero byte of the first case.
std::vector<DecodeCase> decodeCases() {
    using namespace std::string_literals;
    // A letter that is no hex digit follows each hex escape.
    return {
        {"ControlCodesDropped", "A\x01\x07\x00\x1B\x1FZ"s, {"AZ"}, "AZ"},
        {"Bit7Dropped", "\xC1\xE2", {"Ab"}, "Ab"},
        {"HighControlCodesDropped", "A\x80\x87\x9FZ", {"AZ"}, "AZ"},
        {"HighCrLfActAsCrLf", "AB\x8D\x8AZ", {"AB", "Z"}, "AB|Z"},
        {"HighLfActsAsLf", "AB\x8AZ", {"AB", "  Z"}, "AB|Z"},
        {"DelShownAndStored", "A\x7F", {"A\x7F"}, "A\x7F"},
        {"FfStoredAs127", "\xFFZ", {"\x7FZ"}, "\x7FZ"},
        {"CrLfStartsNextRowAtColumnOne", "AB\r\nC", {"AB", "C"}, "AB|C"},
        {"LfAloneKeepsTheColumn", "AB\nC", {"AB", "  C"}, "AB|C"},
        {"CrAloneMovesNothing", "AB\rC", {"ABC"}, "ABC"},
        {"LfCrLikeLfAlone", "AB\n\rC", {"AB", "  C"}, "AB|C"},
        {"SeventyNinthCharacterStartsTheNextRow", k78 + "XY", {k78, "XY"}, k78 + "|XY"},
        {"ControlCodeAtColumn79IsTheOneReplaced", k78 + "\x07Y", {k78, "Y"}, k78 + "|Y"},
        {"CrAtColumn79BecomesBreakAndLfAddsOne", k78 + "\r\nY", {k78, "", "Y"}, k78 + "||Y"},
        {"LfAtColumn79GivesOneBreak", k78 + "\nY", {k78, "Y"}, k78 + "|Y"},
        {"BreakAfterFullLineAlsoAfterLfAlone",
         "AB\n" + std::string(76, 'b') + "XY",
         {"AB", "  " + std::string(76, 'b'), "XY"},
         "AB|" + std::string(76, 'b') + "|XY"},
    };
}

class AsciiDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AsciiDecode, ShowsAndStoresByTheRules) {
    const DecodeCase& c = GetParam();
    AsciiTerminal term;
    term.fkey(10);
    term.bytes(c.received);
    EXPECT_EQ(term.run(), -1);

    for (std::size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(term.textRow(2 + static_cast<int>(i)), c.rows[i]) << "row " << 2 + i;
    // Catches text that spilled past the last expected row, which the loop above would not see.
    EXPECT_EQ(term.textRow(2 + static_cast<int>(c.rows.size())), "");
    EXPECT_EQ(term.storedText(), c.stored);
    // Every received byte is a raw cell, shown or not; the counter counts them.
    EXPECT_EQ(term.t.buffer.rxWrite, static_cast<int>(c.received.size()));
    EXPECT_EQ(term.t.buffer.rxRead, term.t.buffer.rxWrite);
    // Some cases contain 0x07 or 0x87, and those bells are dropped without a sound.
    EXPECT_EQ(term.fake.console.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Received, AsciiDecode, ::testing::ValuesIn(decodeCases()),
                         testing_support::CaseName{});

TEST(AsciiLine, CounterIncludesDroppedControlCodes) {
    AsciiTerminal term;
    term.fkey(10);
    // The explicit length 5 keeps the zero byte; built from the bare literal, the string would end
    // after 0x07 and the count would be 2.
    term.bytes(std::string("A\x07\x00\x1BZ", 5));
    EXPECT_EQ(term.run(), -1);
    EXPECT_EQ(term.row(22, 65, 75), "Chrx=>    5");
    EXPECT_EQ(term.storedText(), "AZ");
}

// A lone CR leaves the cursor where it is, as the case CrAloneMovesNothing shows. With a key in
// between, C is written at column 1 over the A and the row reads CB. The stored text gets C
// appended instead, so screen and buffer differ here.
TEST(AsciiLine, KeyAfterCarriageReturnPutsTheCursorAtColumnOne) {
    AsciiTerminal term;
    term.fkey(10);
    term.bytes("AB\r");
    term.fkey(9);  // no effect, but the receive loop is entered again
    term.bytes("C");
    EXPECT_EQ(term.run(), -1);
    EXPECT_EQ(term.textRow(2), "CB");
    EXPECT_EQ(term.storedText(), "ABC");
}

TEST(AsciiLine, SecondWindowRowScrollsTheTitleAway) {
    AsciiTerminal term;
    term.fkey(10);
    // From row 2, 18 line feeds reach row 20, the last of the text window; the 19th scrolls, and Z
    // then lands on row 20.
    term.bytes(std::string(19, '\n') + "Z");
    EXPECT_EQ(term.run(), -1);
    EXPECT_EQ(term.textRow(20), "Z");
    EXPECT_EQ(term.textRow(1), "");  // row 2's blank line moved up over the title
    EXPECT_EQ(term.row(22, 1, 1), std::string(1, static_cast<char>(186)));  // the frame stays
}

// ---------------------------------------------------------------------------
// The start screen and the status area.

const std::string kLegend = "F1-F2=Speed   F5=Edit   F6=File   F7=Save   F8=Clear Buffer   ";

// Each pair is a start column and its text. The pieces sit at fixed columns, so the shorter ON
// leaves column 48 blank and moves nothing. The count must come already padded to five characters
// to fill columns 71 to 75.
std::string statusRow(const std::string& label, const std::string& mode, const std::string& count) {
    return frameRow({{4, label},
                     {28, " F10 => RX mode = "},
                     {46, mode},
                     {50, " Esc= FINE !"},
                     {65, "Chrx=>"},
                     {71, count}});
}

TEST(AsciiStatus, StartScreen) {
    AsciiTerminal term;
    EXPECT_EQ(term.run(), -1);
    EXPECT_EQ(term.row(22), statusRow(" Ascii 110-N-8-2", "OFF", "    0"));
    EXPECT_EQ(term.row(24), frameRow({{5, kLegend}}));
    EXPECT_EQ(term.row(24, 5, 66), kLegend);
    EXPECT_EQ(term.row(24, 67, 72), std::string(6, ' '));
    EXPECT_EQ(term.row(1, 20, 61), "   OMBRA Strumentale  -  RTTY ASCII  IA5  ");
    // The re-draw test of the text window looks for these five cells.
    EXPECT_EQ(term.row(1, 23, 27), "OMBRA");
    EXPECT_TRUE(std::filesystem::exists(term.dir.path() / "asccol.val"));
    EXPECT_TRUE(term.fake.serial.opens.empty());
}

TEST(AsciiStatus, ReceiveModeOnKeepsTheColumns) {
    AsciiTerminal term;
    term.fkey(10);
    EXPECT_EQ(term.run(), -1);
    EXPECT_EQ(term.row(22), statusRow(" Ascii 110-N-8-2", "ON", "    0"));
}

TEST(AsciiStatus, DescriptionTexts) {
    AsciiLine line;
    const auto d = describeAscii(line);
    // The lengths decide where the neighbouring text falls: 18 characters from column 28 put the
    // mode at column 46, and 62 from column 5 end at column 66.
    EXPECT_EQ(d.rxModeText.size(), 18u);
    EXPECT_EQ(d.legend.size(), 62u);
    EXPECT_EQ(d.reviewLegendTail.size(), 34u);
    for (const auto& label : d.speedLabels) EXPECT_EQ(label.size(), 16u);
    EXPECT_EQ(d.colourFile, "asccol.val");
    EXPECT_EQ(d.extension, ".asc");
    EXPECT_EQ(d.listPattern, "*.asc");
    EXPECT_TRUE(line.shiftLabel().empty());  // no F9 shift
    // The description holds the address of the line, so the line must outlive it.
    EXPECT_EQ(d.line, &line);
}

// ---------------------------------------------------------------------------
// Function keys and the port.

TEST(AsciiKeys, F3F4F9DoNothingInTheMainLoop) {
    AsciiTerminal before;
    EXPECT_EQ(before.run(), -1);
    AsciiTerminal term;
    term.fkey(3);
    term.fkey(4);
    term.fkey(9);
    EXPECT_EQ(term.run(), -1);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(term.row(r), before.row(r)) << "row " << r;
    EXPECT_EQ(term.t.rx.speedIndex, 0);
    EXPECT_EQ(term.t.rx.mode, shell::RxMode::Off);
    EXPECT_TRUE(term.fake.serial.opens.empty());
}

TEST(AsciiKeys, F3F4F9DoNothingWhileReceiving) {
    AsciiTerminal term;
    term.fkey(10);
    term.bytes("AB");
    term.fkey(3);
    term.bytes("C");
    term.fkey(4);
    term.bytes("D");
    term.fkey(9);
    term.bytes("E");
    EXPECT_EQ(term.run(), -1);
    EXPECT_EQ(term.textRow(2), "ABCDE");
    EXPECT_EQ(term.row(22), statusRow(" Ascii 110-N-8-2", "ON", "    5"));
    EXPECT_EQ(term.row(24), frameRow({{5, kLegend}}));
    EXPECT_EQ(term.fake.serial.opens, std::vector<std::string>{"com1:110,n,8,2"});
    EXPECT_EQ(term.fake.serial.closes, 0);
    EXPECT_TRUE(term.fake.serial.isOpen());
}

TEST(AsciiKeys, F2WhileReceivingReopensAt300SevenEvenTwo) {
    AsciiTerminal term;
    term.fkey(10);
    term.bytes("A");
    term.fkey(2);
    term.bytes("B");
    term.fkey(2);  // the speed already selected: the port stays open
    term.bytes("C");
    EXPECT_EQ(term.run(), -1);
    EXPECT_EQ(term.fake.serial.opens,
              (std::vector<std::string>{"com1:110,n,8,2", "com1:300,e,7,2"}));
    // Changing speed while receiving means one close and one new open; text and count carry on
    // across it.
    EXPECT_EQ(term.fake.serial.closes, 1);
    EXPECT_TRUE(term.fake.serial.isOpen());
    EXPECT_EQ(term.textRow(2), "ABC");
    EXPECT_EQ(term.row(22), statusRow(" Ascii 300-E-7-2", "ON", "    3"));
}

TEST(AsciiKeys, F1BackTo110AndF10ClosesThePort) {
    AsciiTerminal term;
    term.fkey(2);  // while OFF: only the label changes
    term.fkey(10);
    term.fkey(1);
    term.fkey(10);
    EXPECT_EQ(term.run(), -1);
    // F2 while OFF opens nothing, so the first open is F10's at 300. F1 then closes and reopens at
    // 110, and the last F10 makes the second close.
    EXPECT_EQ(term.fake.serial.opens,
              (std::vector<std::string>{"com1:300,e,7,2", "com1:110,n,8,2"}));
    EXPECT_EQ(term.fake.serial.closes, 2);
    EXPECT_FALSE(term.fake.serial.isOpen());
    EXPECT_EQ(term.t.rx.port, shell::PortState::Closed);
    EXPECT_EQ(term.row(22), statusRow(" Ascii 110-N-8-2", "OFF", "    0"));
}

TEST(AsciiKeys, PortThatCannotOpenIsToldAndReceiveModeGoesOff) {
    AsciiTerminal term;
    term.fake.serial.failOpen =
        platform::Result::errnoFailure(platform::Failure::DeviceOpen, ENOENT, "/dev/ttyS0");
    term.fkey(10);
    term.bytes("lost");
    EXPECT_EQ(term.run(), -1);
    EXPECT_EQ(term.row(24, 5, 46), " COM1 /dev/ttyS0: dispositivo inesistente ");
    EXPECT_EQ(term.t.rx.mode, shell::RxMode::Off);
    EXPECT_EQ(term.t.rx.port, shell::PortState::Closed);
    EXPECT_EQ(term.row(22), statusRow(" Ascii 110-N-8-2", "OFF", "    0"));
    // The bytes queued after the failed F10 are not taken in.
    EXPECT_EQ(term.t.buffer.rxWrite, 0);
    // Every F10 tries again; any other key brings the legend back.
    AsciiTerminal again;
    again.fake.serial.failOpen = platform::Result::failure(platform::Failure::InUse, "/dev/ttyS0");
    again.fkey(10);
    again.fkey(9);
    again.fkey(10);
    again.fkey(10);
    EXPECT_EQ(again.run(), -1);
    // Three opens for three F10 presses show that a failure leaves the mode OFF: were it ON, the
    // next press would turn it off without an open.
    EXPECT_EQ(again.fake.serial.opens.size(), 3u);
    EXPECT_EQ(again.t.rx.mode, shell::RxMode::Off);
    AsciiTerminal legend;
    legend.fake.serial.failOpen = platform::Result::failure(platform::Failure::InUse, "/dev/ttyS0");
    legend.fkey(10);
    // The script ends on F9 because row 24 is read after the run; ending on F10 would leave the
    // error message there.
    legend.fkey(9);
    EXPECT_EQ(legend.run(), -1);
    EXPECT_EQ(legend.row(24), frameRow({{5, kLegend}}));
}

}  // namespace
}  // namespace ascii
