// A colour file written by the installer, read back by a terminal's colour reader.
#include "colore_fixture.hpp"
#include "shell/colour_set.hpp"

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
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip,
                         ::testing::Values(RoundTripCase{"Baudot", "B", "ttycol.val"},
                                           RoundTripCase{"Ascii", "A", "asccol.val"}),
                         CaseName());

}  // namespace
}  // namespace colore::testing
