// A colour file written by the installer, read back by a terminal's colour reader.
#include "ascii/ascii_line.hpp"
#include "baudot/baudot_line.hpp"
#include "colore_fixture.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/colour_set.hpp"
#include "shell/main_loop.hpp"

namespace colore::testing {
namespace {

struct RoundTripCase {
    const char* name;
    std::string choice;
    std::string file;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public ColoreTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Every value the summary shows is the value the terminal takes, halves included.
TEST_P(RoundTrip, TerminalReadsTheChosenColours) {
    const RoundTripCase& c = GetParam();
    type(c.choice);
    enterAll({"2.5", "07", "30.5", "6.5e0", "ciano"});
    type("S");
    ASSERT_FALSE(run());

    const shell::ColourSet read = shell::readColourFile(c.file);
    EXPECT_EQ(read, (shell::ColourSet{2, 7, 30, 6, 0}));
    const int values[5] = {read.screenBackground, read.highlightBackground, read.menuColour,
                           read.textColour, read.markBackground};
    for (int j = 0; j < 5; ++j) {
        const std::string shown = (values[j] < 10 ? " " : "") + std::to_string(values[j]);
        EXPECT_EQ(screen.rowText(14 + j, 21, 22), shown) << "entry " << j;
    }

    // The terminal itself starts in those colours: frame in the menu colour on the
    // screen background, the title in the text colour on the highlight background.
    baudot::BaudotLine baudotLine;
    ascii::AsciiLine asciiLine;
    const shell::TerminalDescription description = c.file == "ttycol.val"
                                                       ? baudot::describeBaudot(baudotLine)
                                                       : ascii::describeAscii(asciiLine);
    platform::fake::FakePlatform terminalPlatform;
    shell::Terminal terminal{terminalPlatform.io, description};
    shell::startUp(terminal);
    const auto& shownScreen = terminalPlatform.screen;
    EXPECT_EQ(shownScreen.cell(21, 1).colour, (platform::Colour{30, 2}));
    EXPECT_EQ(shownScreen.cell(10, 40).colour.bg, 2);
    EXPECT_EQ(shownScreen.cell(1, 25).colour, (platform::Colour{6, 7}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip,
                         ::testing::Values(RoundTripCase{"Baudot", "B", "ttycol.val"},
                                           RoundTripCase{"Ascii", "A", "asccol.val"}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace colore::testing
