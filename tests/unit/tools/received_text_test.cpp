// Long traffic through the real lines of both terminals, full of shifts in baud: after
// the ring has wrapped, a save and the review hold the text that was shown, oldest
// first, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ascii/ascii_line.hpp"
#include "baudot/baudot_line.hpp"
#include "line/ita2_encoder.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"
#include "support/fake_terminal.hpp"
#include "support/files.hpp"
#include "support/traffic.hpp"
#include "tools/tools.hpp"

namespace tools_test {
namespace {

using platform::functionKey;
using testing_support::savedBody;
using testing_support::shownCells;

constexpr std::size_t kRing = shell::kBufferLast + 1;

// The lines of both terminals: a terminal of either kind uses one of them.
struct EitherLine {
    baudot::BaudotLine baudot;
    ascii::AsciiLine ascii;
};

// How one terminal receives: its description and what its line carries for a text.
struct TerminalKind {
    const char* name;
    std::function<shell::TerminalDescription(EitherLine&)> describe;
    std::function<std::string(std::string_view)> lineBytes;
    std::string extension;
};

const TerminalKind kKinds[] = {
    {"Baud", [](EitherLine& lines) { return baudot::describeBaudot(lines.baudot); },
     [](std::string_view text) {
         line::Ita2Encoder encoder;
         const auto codes = encoder.encode(text);
         return std::string(codes.begin(), codes.end());
     },
     ".tty"},
    {"Ia5term", [](EitherLine& lines) { return ascii::describeAscii(lines.ascii); },
     [](std::string_view text) {
         std::string bytes;
         for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return bytes;
     },
     ".asc"},
};

void PrintTo(const TerminalKind& k, std::ostream* os) { *os << k.name; }

struct TrafficCase {
    const char* name;
    std::size_t characters;  // of text, line ends included
};
void PrintTo(const TrafficCase& c, std::ostream* os) { *os << c.name; }
const TrafficCase kSizes[] = {{"TwoHundredLines", 6000}, {"FortyThousand", 40000}};

// One terminal of a kind on the fake platform, with a receive log, in a fresh folder.
struct Receiver : testing_support::FakeTerminal<EitherLine> {
    explicit Receiver(const TerminalKind& k)
        : FakeTerminal(
              [&k](EitherLine& lines) {
                  shell::TerminalDescription d = k.describe(lines);
                  d.tools = tools::standardTools();
                  d.logName = "rx";
                  return d;
              },
              testing_support::Log::Kept),
          kind(k) {}

    // F10, the text, F10 again, then the steps the test scripts; run until the script
    // is used up.
    void receiveThen(std::string_view text,
                     const std::function<void(platform::fake::FakeConsole&)>& steps) {
        fake.console.key(functionKey(10));
        fake.console.bytes(kind.lineBytes(text));
        fake.console.key(functionKey(10));
        steps(fake.console);
        run();
    }
    // The body of a saved file: between its five header lines and its trailer.
    std::string bodyOf(const std::string& name) {
        const std::string file = testing_support::readFile(dir.path() / (name + kind.extension));
        std::size_t at = 0;
        for (int header = 0; header < 5; ++header) at = file.find("\r\n", at) + 2;
        constexpr std::string_view kTrailer = "\r\n\r\n -----FINE----\r\n \r\n";
        EXPECT_TRUE(file.ends_with(kTrailer)) << name;
        if (at < 2 || file.size() < at + kTrailer.size()) return {};
        return file.substr(at, file.size() - at - kTrailer.size());
    }
    // The receive log's lines of the day, without their times.
    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        const std::string& log = fake.logFolder.files[desc.logName + "-2026-12-20.log"];
        for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(log.substr(at + 21, end - at - 21));
        return lines;
    }

    const TerminalKind& kind;
};

using Param = std::tuple<TerminalKind, TrafficCase>;

class ReceivedText : public testing::TestWithParam<Param>, public Receiver {
  protected:
    ReceivedText() : Receiver(std::get<0>(GetParam())) {
        text = testing_support::bulletin(std::get<1>(GetParam()).characters);
        cells = shownCells(text);
        tail = cells.substr(cells.size() - kRing);
    }
    void receiveThen(const std::function<void(platform::fake::FakeConsole&)>& steps) {
        Receiver::receiveThen(text, steps);
    }

    std::string text;   // what was sent, "\n" at each line end
    std::string cells;  // what the terminal shows of it
    std::string tail;   // its last 5001 cells
};

// Every byte a raw code would leave: a control code that is not part of a CR LF pair.
bool holdsNoRawCode(std::string_view body) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c < 32 || c > 127) return false;
    }
    return true;
}

TEST_P(ReceivedText, WrappedSaveHoldsTheLastCellsShownOldestFirst) {
    std::vector<std::string> shownRows;
    receiveThen([&](platform::fake::FakeConsole& console) {
        console.then([&] {
            for (int r = 1; r <= 19; ++r) shownRows.push_back(textRow(r));
        });
        console.key(functionKey(7));
        console.keys("wrapped\r");
    });
    const std::string body = bodyOf("wrapped");
    EXPECT_TRUE(holdsNoRawCode(body));
    EXPECT_EQ(body, savedBody(tail));
    // What the window showed last is what the save ends with.
    std::string shown;
    for (const auto& row : shownRows) shown += row + "\r\n";
    EXPECT_TRUE(body.ends_with(shown)) << shown;
}

TEST_P(ReceivedText, ReviewAndItsScratchFileHoldTheSameText) {
    // F5 reorders the ring through the scratch file; Esc leaves; F7 saves the text.
    std::string scratch;
    std::vector<std::string> reviewRows;
    receiveThen([&](platform::fake::FakeConsole& console) {
        console.key(functionKey(5));
        console.then([&] {
            scratch = testing_support::readFile(dir.path() / "RTTY.tmp");
            for (int r = 1; r <= 19; ++r) reviewRows.push_back(textRow(r));
        });
        console.key(platform::Key(platform::kEsc));
        console.key(functionKey(7));
        console.keys("review\r");
    });
    // The scratch file is the ring as it stood, cell by cell: the last cells shown,
    // starting wherever the text ended.
    ASSERT_EQ(scratch.size(), kRing);
    EXPECT_NE((scratch + scratch).find(tail), std::string::npos);

    // The review's page: the text's last lines but one, each whole on its row (the
    // last line is the one below the page, where the receive cursor stood).
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(reviewRows.size(), 19u);
    for (std::size_t r = 0; r < 19; ++r)
        EXPECT_EQ(reviewRows[r], lines[lines.size() - 20 + r]) << "row " << r + 1;

    std::string compact = tail;
    compact.erase(0, compact.find_first_not_of('\r'));
    EXPECT_EQ(bodyOf("review"), savedBody(compact));
}

// A line of 200 letters and no line end: every letter on the screen, in the save and in
// the receive log, broken into lines of 78 where the window breaks it.
class LongLine : public testing::TestWithParam<TerminalKind>, public Receiver {
  protected:
    LongLine() : Receiver(GetParam()) {}
};

TEST_P(LongLine, EveryLetterShownSavedAndLogged) {
    std::string letters;
    for (int i = 0; i < 200; ++i) letters += static_cast<char>('A' + i % 26);
    receiveThen(letters, [](platform::fake::FakeConsole& console) {
        console.key(functionKey(7));
        console.keys("long\r");
    });
    const std::vector<std::string> lines = {letters.substr(0, 78), letters.substr(78, 78),
                                            letters.substr(156)};
    for (int r = 0; r < 3; ++r) EXPECT_EQ(textRow(2 + r), lines[r]) << "row " << 2 + r;
    EXPECT_EQ(bodyOf("long"), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2]);
    const auto logged = logLines();
    ASSERT_EQ(logged.size(), 5u);  // ON, the three lines, OFF
    EXPECT_EQ(std::vector<std::string>(logged.begin() + 1, logged.end() - 1), lines);
}

// The longest name a save takes runs, with its extension, up to the frame: once the
// save is done the legend row holds the legend and nothing else.
TEST_P(LongLine, LegendRowIsCleanAfterALongName) {
    receiveThen("AB", [](platform::fake::FakeConsole& console) {
        console.key(functionKey(7));
        console.keys(std::string(80, 'n') + "\r");
    });
    std::string legend = desc.legend + std::string(desc.line->shiftLabel());
    std::string row = fake.screen.rowText(24, 2, 79);
    EXPECT_EQ(row, "   " + legend + std::string(78 - 3 - legend.size(), ' '));
    // The name was cut where the room ended, and the file has it.
    bool saved = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        saved = saved || entry.path().filename().string().starts_with("nnnnnnnnnn");
    EXPECT_TRUE(saved);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LongLine, testing::ValuesIn(kKinds), testing_support::CaseName{});

INSTANTIATE_TEST_SUITE_P(Traffic, ReceivedText,
                         testing::Combine(testing::ValuesIn(kKinds), testing::ValuesIn(kSizes)),
                         [](const testing::TestParamInfo<Param>& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    std::get<1>(p.param).name;
                         });

}  // namespace
}  // namespace tools_test
