#include "shell/colour_set.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/case_name.hpp"
#include "support/file_size_limit_child.hpp"
#include "support/temp_dir.hpp"

namespace shell {
namespace {

std::string readAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ColourFile, MissingFileIsCreatedWithTheDefaults) {
    testing_support::TempDir dir;
    EXPECT_EQ(readColourFile("ttycol.val"), (ColourSet{1, 4, 7, 15, 4}));
    EXPECT_EQ(readAll("ttycol.val"), "1\r\n4\r\n7\r\n15\r\n4\r\n");
}

TEST(ColourFile, UnwritablePlaceGivesTheDefaults) {
    testing_support::TempDir dir;
    std::filesystem::create_directory("ttycol.val");  // can be neither read nor created
    EXPECT_EQ(readColourFile("ttycol.val"), (ColourSet{1, 4, 7, 15, 4}));
}

struct ReadCase {
    const char* name;
    std::string content;
    ColourSet expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ColourFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ColourFileRead, ConvertsRoundsAndClamps) {
    testing_support::TempDir dir;
    std::ofstream("ttycol.val", std::ios::binary) << GetParam().content;
    EXPECT_EQ(readColourFile("ttycol.val"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColourFileRead,
    testing::Values(
        ReadCase{"ClampedFromAbove",
                 "20\r\n20\r\n40\r\n40\r\n20\r\n",
                 {15, 15, 31, 31, 15}},                               // clamped from above
        ReadCase{"LastValueRepeats", "2\r\n3\r\n", {2, 3, 3, 3, 3}},  // the last value repeats
        ReadCase{"NoItemGivesTheDefaults", "", {1, 4, 7, 15, 4}},     // no item: the defaults
        ReadCase{"NoNumberGivesTheDefaults",
                 "rosso\r\nblu\r\n",
                 {1, 4, 7, 15, 4}},                            // no number: the defaults
        ReadCase{"AZeroIsANumber", "0\r\n", {0, 0, 0, 0, 0}},  // a number, if only a zero
        ReadCase{"HalvesToEvenNegativesStay",
                 "abc\r\n7.5\r\n6.5\r\n2.5\r\n-3\r\n",
                 {0, 8, 6, 2, -3}},  // halves to even, negatives stay
        ReadCase{"SeveralOnALine",
                 "1,2, 3\r\n4\r\n5\r\n9\r\n",
                 {1, 2, 3, 4, 5}},  // several on a line, extras ignored
        ReadCase{"BeyondSixteenBitsIsZero",
                 "1e10\r\n-99999\r\n7\r\n15\r\n4\r\n",
                 {0, 0, 7, 15, 4}},  // beyond 16 bits: 0
        ReadCase{"QuotesAndBlanks",
                 "\"5\"\r\n  6  \r\n7\r\n8\r\n9\r\n",
                 {5, 6, 7, 8, 9}},                                        // quotes and blanks
        ReadCase{"LinuxLineEnds", "1\n4\n7\n15\n4\n", {1, 4, 7, 15, 4}},  // Linux line ends
        ReadCase{
            "MixedQuotedCommas", "2\r\n3\n\"5\"\n6,7\n", {2, 3, 5, 6, 7}},  // mixed, quoted, commas
        ReadCase{"EmptyLineIsAnItem", "2\n\n3\n", {2, 0, 3, 3, 3}},  // an empty line is an item
        ReadCase{
            "BinaryGivesTheDefaults", std::string("\x00\xff\x1a", 3) + "junk", {1, 4, 7, 15, 4}}),
    testing_support::CaseName{});

// A file with no number in it gives the defaults, and is left as it is.
TEST(ColourFile, FileWithoutNumbersIsLeftAsItIs) {
    for (const std::string content : {"", "solo testo\r\n"}) {
        SCOPED_TRACE(content);
        testing_support::TempDir dir;
        std::ofstream("ttycol.val", std::ios::binary) << content;
        EXPECT_EQ(readColourFile("ttycol.val"), (ColourSet{1, 4, 7, 15, 4}));
        EXPECT_EQ(readAll("ttycol.val"), content);
    }
}

// A disk that takes no byte (full, or over quota): the defaults for this run, and no
// file left behind, not even an empty one; with room again the file is made.
TEST(ColourFile, FullDiskLeavesNoFile) {
    testing_support::TempDir dir;
    testing_support::expectInChildWithFileLimit(0, [] {
        return readColourFile("ttycol.val") == ColourSet{1, 4, 7, 15, 4} ? 0 : 11;
    });
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()))
        << "a file was left behind";

    EXPECT_EQ(readColourFile("ttycol.val"), (ColourSet{1, 4, 7, 15, 4}));
    EXPECT_EQ(readAll("ttycol.val"), "1\r\n4\r\n7\r\n15\r\n4\r\n");
}

// Only the first 4 KiB of a colour file are read: a huge file costs nothing at
// start-up, and what lies past them is as if the file ended there.
TEST(ColourFile, HugeFileReadsOnlyItsFirstKibibytes) {
    struct Case {
        const char* name;
        std::string content;
        ColourSet expected;
    };
    const Case cases[] = {
        // The last value repeats: the number cut at 4 KiB, far beyond 16 bits, gives 0.
        {"HugeNumberThenMore", "3\r\n" + std::string(4 << 20, '9') + "\r\n5\r\n", {3, 0, 0, 0, 0}},
        {"ValuesFirstThenAnythingAtAll",
         "2\r\n3\r\n5\r\n14\r\n6\r\n" + std::string(8 << 20, 'x'),
         {2, 3, 5, 14, 6}},
        {"NothingButBlanksIn4KiB", std::string(5000, ' ') + "3\r\n", {1, 4, 7, 15, 4}},
        {"LastValueJustInside", std::string(4093, ' ') + "3\r\n", {3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        std::ofstream("ttycol.val", std::ios::binary) << c.content;
        EXPECT_EQ(readColourFile("ttycol.val"), c.expected);
    }
}

}  // namespace
}  // namespace shell
