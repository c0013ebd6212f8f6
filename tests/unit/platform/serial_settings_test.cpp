/*
 * Checks how a text such as "com1:150,n,5,1" is parsed into speed, parity, data bits and stop
 * bits. One parameterized suite takes texts that must give exactly the expected settings, the
 * other takes texts that must give nothing at all, not settings filled in part. Each suite is fed
 * from its own table, whose names label the cases in the report.
 */
#include <gtest/gtest.h>

#include "platform/serial.hpp"
#include "support/case_name.hpp"

namespace platform {
namespace {

// The expected settings hold the parity in lower case whatever the text uses: "COM1:150,N,5,1"
// gives 'n'.
struct ValidCase {
    const char* name;
    const char* text;
    SerialSettings expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

class ParseSerialSettingsValid : public ::testing::TestWithParam<ValidCase> {};

// The expected value is wrapped in an optional, so a refused text shows up as a failed comparison
// and no empty result is ever dereferenced.
TEST_P(ParseSerialSettingsValid, GivesTheFrameAndSpeed) {
    EXPECT_EQ(parseSerialSettings(GetParam().text), std::optional(GetParam().expected))
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseSerialSettingsValid,
    ::testing::Values(ValidCase{"Baudot", "com1:150,n,5,1", {150, 'n', 5, 1}},
                      ValidCase{"Ascii110", "com1:110,n,8,2", {110, 'n', 8, 2}},
                      ValidCase{"Ascii300", "com1:300,e,7,2", {300, 'e', 7, 2}},
                      ValidCase{"OddParity", "com1:1200,o,6,1", {1200, 'o', 6, 1}},
                      ValidCase{"Capitals", "COM1:150,N,5,1", {150, 'n', 5, 1}}),
    testing_support::CaseName{});

struct MalformedCase {
    const char* name;
    const char* text;
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class ParseSerialSettingsMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ParseSerialSettingsMalformed, GivesNothing) {
    EXPECT_EQ(parseSerialSettings(GetParam().text), std::nullopt) << GetParam().text;
}

// The numeric rows sit just outside what the valid table shows accepted: 4 and 9 data bits around
// 5 to 8, and 0 and 3 stop bits around 1 and 2. The overflowing speed does not fit in 32 bits and
// must be refused, not wrapped to some other number.
INSTANTIATE_TEST_SUITE_P(Texts, ParseSerialSettingsMalformed,
                         ::testing::Values(MalformedCase{"Nothing", ""},
                                           MalformedCase{"NoColon", "com1"},
                                           MalformedCase{"NoFields", "com1:"},
                                           MalformedCase{"AFieldMissing", "com1:150,n,5"},
                                           MalformedCase{"OneTooMany", "com1:150,n,5,1,x"},
                                           MalformedCase{"NotCom1", "com2:150,n,5,1"},
                                           MalformedCase{"BadParity", "com1:150,x,5,1"},
                                           MalformedCase{"ParityOfTwoLetters", "com1:150,ne,5,1"},
                                           MalformedCase{"EmptyParity", "com1:150,,5,1"},
                                           MalformedCase{"NineDataBits", "com1:150,n,9,1"},
                                           MalformedCase{"FourDataBits", "com1:150,n,4,1"},
                                           MalformedCase{"ThreeStopBits", "com1:150,n,5,3"},
                                           MalformedCase{"NoStopBit", "com1:150,n,5,0"},
                                           MalformedCase{"NoSpeed", "com1:0,n,5,1"},
                                           MalformedCase{"NegativeSpeed", "com1:-150,n,5,1"},
                                           MalformedCase{"GarbageSpeed", "com1:fast,n,5,1"},
                                           MalformedCase{"BlankInANumber", "com1: 150,n,5,1"},
                                           MalformedCase{"TrailingBlank", "com1:150,n,5,1 "},
                                           MalformedCase{"Overflow", "com1:99999999999,n,5,1"},
                                           MalformedCase{"NotText", "\xff\x00garbage"}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace platform
