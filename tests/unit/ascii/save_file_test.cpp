// The save of ia5term: the same tool as in baud, with the ASCII speed label in the
// header and the ".asc" extension.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ascii_fixture.hpp"
#include "support/files.hpp"
#include "tools/tools.hpp"

namespace ascii {
namespace {

using testing_support::readFile;

TEST(AsciiSave, HeaderCarriesThe300BaudLabelAndTheNameGetsAsc) {
    testing::AsciiTerminal term;
    term.desc.tools = tools::standardTools();
    term.fkey(2);
    term.fkey(10);
    term.bytes("HELLO\r\n");
    term.fkey(7);
    term.fake.console.keys("log\r");
    EXPECT_EQ(term.run(), -1);

    const auto saved = term.dir.path() / "log.asc";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(std::filesystem::exists(term.dir.path() / "log.tty"));
    // The body stops before textEnd, the cell the next character takes.
    EXPECT_EQ(readFile(saved),
              "----- Ombra Strumentale -----\r\n"
              " Ascii 300-E-7-2\r\n"
              " 12-20-2026   14:05:09\r\n"
              "-----------------------------\r\n"
              " \r\n"
              "HELLO\r\n"
              "\r\n\r\n -----FINE----\r\n"
              " \r\n");
}

TEST(AsciiSave, HeaderCarriesThe110BaudLabelAtStart) {
    testing::AsciiTerminal term;
    term.desc.tools = tools::standardTools();
    term.fkey(10);
    term.bytes("A");
    term.fkey(7);
    term.fake.console.keys("x\r");
    EXPECT_EQ(term.run(), -1);
    const std::string text = readFile(term.dir.path() / "x.asc");
    EXPECT_EQ(text.substr(0, 52), "----- Ombra Strumentale -----\r\n Ascii 110-N-8-2\r\n 12");
}

}  // namespace
}  // namespace ascii
