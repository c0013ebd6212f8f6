// Characters keep coming while a dialog waits for a key: the program keeps draining
// the port, so the writer never stalls, and takes nothing into the ring until the
// dialog ends. Then reception catches up: the counter reaches what its formula gives,
// and the ring's 5001 cells hold the last characters sent, which a save shows.
#include <gtest/gtest.h>

#include <cstdint>

#include "faults_support.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

constexpr long kRingCells = 5001;  // bufferLast + 1
constexpr long kBufferLast = 5000;
constexpr long kLineLength = 78;  // the 79th character of a line starts the next one

enum class Dialog { SavePrompt, OffOnly };

struct DialogCase {
    const char* name;
    Dialog dialog;
    long characters;
};
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

constexpr std::string_view kSavePrompt = " File destinazione ? ";
constexpr std::string_view kOffOnly = " Questa funzione e' utilizzabile solo nel modo OFF !!! ";

// Printable ASCII (32..126), no line ends: every character received takes one cell,
// and every 78 a line break takes one more.
std::string printableStream(long n) {
    std::string s;
    s.reserve(static_cast<std::size_t>(n));
    std::uint32_t x = 12345;
    for (long i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s.push_back(static_cast<char>(32 + (x >> 16) % 95));
    }
    return s;
}

// The count shown after n characters: bufferLast x wrapCount + rxWrite, frozen at the
// last value that fitted in 16 bits.
long shownCount(long n) {
    long shown = 0;
    for (long k = 1; k <= n; ++k) {
        const long count = kBufferLast * (k / kRingCells) + k % kRingCells;
        if (count > 32767) break;
        shown = count;
    }
    return shown;
}

// A wrapped ring saves all 5001 cells oldest first, from textEnd round to the cell
// before it: the last 5001 cells shown, a line break after every 78 characters.
std::string wrappedSaveBody(const std::string& sent) {
    std::string cells;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (i > 0 && i % kLineLength == 0) cells += '\r';
        cells += sent[i];
    }
    std::string body;
    for (char c : std::string_view(cells).substr(cells.size() - kRingCells))
        body += c == '\r' ? std::string("\r\n") : std::string(1, c);
    return body;
}

// Rows 19 and 20 of the text window once all of the stream is shown: the last full
// line, then the line in progress.
std::pair<std::string, std::string> lastRows(const std::string& sent) {
    const std::size_t n = sent.size();
    const std::size_t lastStart =
        (n - 1) / kLineLength * kLineLength;  // first of the line in progress
    std::string last = sent.substr(lastStart);
    std::string previous = sent.substr(lastStart - kLineLength, kLineLength);
    last.resize(80, ' ');
    previous.resize(80, ' ');
    return {previous, last};
}

class BusyDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(BusyDialog, PortIsDrainedAndTheRingHoldsTheLastCharacters) {
    const DialogCase param = GetParam();
    Line line;
    const auto session = testing_support::startReceiving(line, "exec " + shellQuote(kIa5term));
    ASSERT_TRUE(session);
    TmuxSession& s = *session;

    // The first few characters before the dialog: the save prompt needs a buffer
    // that is not empty.
    const std::string sent = printableStream(param.characters);
    constexpr long kBefore = 10;
    ASSERT_TRUE(line.write(std::string_view(sent).substr(0, kBefore)));
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(22, 65, 75) == counterText(kBefore);
    })) << s.capture().text();

    const std::string_view dialogText = param.dialog == Dialog::SavePrompt ? kSavePrompt : kOffOnly;
    ASSERT_TRUE(s.sendKeys({param.dialog == Dialog::SavePrompt ? "F7" : "F6"}));
    ASSERT_TRUE(s.waitForText(dialogText)) << s.capture().text();

    // Far more than the kernel holds for a pty: only a program that drains the port
    // while the dialog waits lets all of it in.
    ASSERT_TRUE(line.write(std::string_view(sent).substr(kBefore))) << "the writer stalled";
    const Capture during = s.capture();
    EXPECT_TRUE(during.contains(dialogText));
    EXPECT_EQ(during.row(22, 65, 75), counterText(kBefore));

    const auto [row19, row20] = lastRows(sent);
    const auto allShown = [&, row19 = row19, row20 = row20](const Capture& c) {
        return c.row(19) == row19 && c.row(20) == row20;
    };
    // End the dialog: an empty name, or any key.
    const char* endKey = param.dialog == Dialog::SavePrompt ? "Enter" : "x";
    if (param.characters > (1 << 16)) {
        // F6 right behind: keys are served between two characters of the backlog, so
        // it is refused long before the last of the backlog is shown.
        ASSERT_TRUE(s.sendKeys({endKey, "F6"}));
        const auto refused = s.waitForText(kOffOnly);
        ASSERT_TRUE(refused) << s.capture().text();
        EXPECT_FALSE(allShown(*refused));
        ASSERT_TRUE(s.sendKeys({"x"}));
    } else {
        ASSERT_TRUE(s.sendKeys({endKey}));
    }
    const std::string counter = counterText(shownCount(param.characters));
    const auto caughtUp = s.waitFor(
        [&](const Capture& c) { return allShown(c) && c.row(22, 65, 75) == counter; }, 60s);
    ASSERT_TRUE(caughtUp) << s.capture().text();

    ASSERT_TRUE(s.sendKeys({"F7"}));
    ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.capture().text();
    ASSERT_TRUE(s.sendText("anello"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    std::string file;
    ASSERT_TRUE(pollUntil([&] {
        file = readFile(std::filesystem::path(s.directory()) / "anello.asc");
        return file.ends_with(" -----FINE----\r\n \r\n");
    })) << s.capture().text();
    const auto body = savedBody(file);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, wrappedSaveBody(sent));
}

INSTANTIATE_TEST_SUITE_P(Faults, BusyDialog,
                         ::testing::Values(DialogCase{"SavePrompt", Dialog::SavePrompt, 30000},
                                           DialogCase{"OffOnlyMessage", Dialog::OffOnly, 30000},
                                           DialogCase{"SavePromptOneMebibyte", Dialog::SavePrompt,
                                                      1L << 20}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace e2e::faults
