// The buffer tools end to end in the real `baud`: receive, save, mark a region in
// review mode, save only it, and show it back from the file menu.
#include <gtest/gtest.h>

#include <cstdio>

#include "line/ita2_encoder.hpp"
#include "support/case_name.hpp"
#include "support/e2e_start.hpp"
#include "support/files.hpp"
#include "support/pty_pair.hpp"
#include "support/traffic.hpp"
#include "tmux_session.hpp"

namespace e2e {
namespace {

using testing_support::pollUntil;
using testing_support::PtyPair;
using testing_support::readFile;

const std::string kBaud = std::string(RTTY_BIN_DIR) + "/baud";

// The saved file without its header's date and time line.
std::string bodyAndTrailer(const std::string& file) {
    std::size_t at = 0;
    for (int line = 0; line < 5 && at != std::string::npos; ++line) at = file.find("\r\n", at) + 2;
    return file.substr(at);
}

std::function<bool(const Capture&)> rowIs(int row, int first, std::string text) {
    const int last = first + static_cast<int>(text.size()) - 1;
    return [row, first, last, text = std::move(text)](const Capture& c) {
        return c.row(row, first, last) == text;
    };
}

TEST(BaudTools, ReceiveSaveMarkSaveTheRegionAndShowIt) {
    PtyPair pty;
    const auto session = testing_support::startReceiving(pty, "exec " + shellQuote(kBaud));
    ASSERT_TRUE(session);
    TmuxSession& s = *session;
    line::Ita2Encoder encoder;
    const auto codes = encoder.encode("CQ CQ DE TEST\nSECOND LINE\n");
    ASSERT_TRUE(pty.write(std::string(codes.begin(), codes.end())));
    ASSERT_TRUE(s.waitFor(rowIs(3, 1, "SECOND LINE"))) << s.capture().text();

    // F7 while receiving: the first save writes the text received so far.
    ASSERT_TRUE(s.sendKeys({"F7"}));
    ASSERT_TRUE(s.waitForText(" File destinazione ? "));
    ASSERT_TRUE(s.sendText("uno"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    ASSERT_TRUE(s.waitFor(
        [](const Capture& c) { return c.row(24).find("F9=LET/NUM") != std::string::npos; }));
    const std::string first = readFile(s.directory() + "/uno.tty");
    EXPECT_TRUE(first.starts_with("----- Ombra Strumentale -----\r\n 50.00 Baudot - 66 wpm\r\n"))
        << first;
    EXPECT_EQ(bodyAndTrailer(first),
              "CQ CQ DE TEST\r\nSECOND LINE\r\n\r\n\r\n -----FINE----\r\n \r\n");

    // Review: the cursor starts below the text; up one row to "SECOND LINE", I on its
    // first letter, five to the right, F.
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(s.waitFor(rowIs(22, 47, "OFF")));
    ASSERT_TRUE(s.sendKeys({"F5"}));
    ASSERT_TRUE(s.waitForText("per marcare"));
    ASSERT_TRUE(s.sendKeys({"Up", "i", "Right", "Right", "Right", "Right", "Right", "f"}));
    auto marked = s.waitFor(rowIs(20, 72, ">  19<"));
    ASSERT_TRUE(marked) << s.capture().text();
    EXPECT_EQ(marked->dosBg(2, 1), 4);  // "SECOND" on the mark background
    EXPECT_EQ(marked->dosBg(2, 6), 4);
    EXPECT_EQ(marked->dosBg(2, 7), 1);
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitFor(
        [](const Capture& c) { return c.row(24).find("F9=LET/NUM") != std::string::npos; }));

    ASSERT_TRUE(s.sendKeys({"F7"}));
    ASSERT_TRUE(s.waitForText(" File destinazione [ MARCATO ] ? "));
    ASSERT_TRUE(s.sendText("due"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    ASSERT_TRUE(pollUntil([&] { return readFile(s.directory() + "/due.tty").ends_with(" \r\n"); }));
    EXPECT_EQ(bodyAndTrailer(readFile(s.directory() + "/due.tty")),
              "SECOND\r\n\r\n -----FINE----\r\n \r\n");

    // F6, S: the marked save shown back, each line as it stands.
    ASSERT_TRUE(s.sendKeys({"F6"}));
    ASSERT_TRUE(s.waitForText("<D>ir"));
    ASSERT_TRUE(s.sendKeys({"s"}));
    ASSERT_TRUE(s.waitForText(" File da visualizzare ? "));
    ASSERT_TRUE(s.sendText("due"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    auto shown = s.waitFor(rowIs(6, 1, "SECOND"));
    ASSERT_TRUE(shown) << s.capture().text();
    EXPECT_EQ(shown->row(1, 1, 29), "----- Ombra Strumentale -----");
    EXPECT_EQ(shown->row(2, 1, 22), " 50.00 Baudot - 66 wpm");
    EXPECT_EQ(shown->row(8, 1, 14), " -----FINE----");

    // Esc leaves the menu and gives the received text back, title included.
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    auto back = s.waitFor(rowIs(2, 1, "CQ CQ DE TEST"));
    ASSERT_TRUE(back) << s.capture().text();
    EXPECT_EQ(back->row(1, 23, 27), "OMBRA");
}

// Bulletin traffic well past the ring, through the real programs on a pty: the save
// after F10 OFF holds the last 5001 cells the window showed, oldest first.
struct Program {
    const char* name;
    std::string path;
    bool ascii;  // ASCII with CR LF, else ITA2 codes
    std::string extension;
};
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class WrappedTraffic : public ::testing::TestWithParam<Program> {};

TEST_P(WrappedTraffic, SaveHoldsTheLastCellsShownOldestFirst) {
    const Program& program = GetParam();
    PtyPair pty;
    const auto session = testing_support::startReceiving(pty, "exec " + shellQuote(program.path));
    ASSERT_TRUE(session);
    TmuxSession& s = *session;
    const std::string text = testing_support::bulletin(6000);
    std::string bytes;
    if (program.ascii) {
        for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    } else {
        line::Ita2Encoder encoder;
        const auto codes = encoder.encode(text);
        bytes.assign(codes.begin(), codes.end());
    }
    ASSERT_TRUE(pty.write(bytes));
    // The counter: bufferLast x the passes over the ring's end + the position in it.
    const long n = static_cast<long>(bytes.size());
    char counter[32];
    std::snprintf(counter, sizeof counter, "Chrx=>%5ld", 5000 * (n / 5001) + n % 5001);
    ASSERT_TRUE(s.waitFor(rowIs(22, 65, counter), 30s)) << s.capture().text();

    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(
        s.waitFor([](const Capture& c) { return c.row(22).find("OFF") != std::string::npos; }));
    ASSERT_TRUE(s.sendKeys({"F7"}));
    ASSERT_TRUE(s.waitForText(" File destinazione ? "));
    ASSERT_TRUE(s.sendText("wrapped"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    const std::string path = s.directory() + "/wrapped" + program.extension;
    ASSERT_TRUE(pollUntil([&] { return readFile(path).ends_with(" -----FINE----\r\n \r\n"); }));
    const std::string cells = testing_support::shownCells(text);
    const std::string expected = testing_support::savedBody(cells.substr(cells.size() - 5001)) +
                                 "\r\n\r\n -----FINE----\r\n \r\n";
    EXPECT_EQ(bodyAndTrailer(readFile(path)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WrappedTraffic,
    ::testing::Values(Program{"Baud", kBaud, false, ".tty"},
                      Program{"Ia5term", std::string(RTTY_BIN_DIR) + "/ia5term", true, ".asc"}),
    testing_support::CaseName{});

}  // namespace
}  // namespace e2e
