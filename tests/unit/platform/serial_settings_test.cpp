#include <gtest/gtest.h>

#include "platform/serial.hpp"

namespace platform {
namespace {

struct ValidCase {
    const char* text;
    SerialSettings expected;
};

class ParseSerialSettingsValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ParseSerialSettingsValid, GivesTheFrameAndSpeed) {
    EXPECT_EQ(parseSerialSettings(GetParam().text), std::optional(GetParam().expected))
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseSerialSettingsValid,
                         ::testing::Values(ValidCase{"com1:150,n,5,1", {150, 'n', 5, 1}},
                                           ValidCase{"com1:110,n,8,2", {110, 'n', 8, 2}},
                                           ValidCase{"com1:300,e,7,2", {300, 'e', 7, 2}},
                                           ValidCase{"com1:1200,o,6,1", {1200, 'o', 6, 1}},
                                           ValidCase{"COM1:150,N,5,1", {150, 'n', 5, 1}}));

class ParseSerialSettingsMalformed : public ::testing::TestWithParam<const char*> {};

TEST_P(ParseSerialSettingsMalformed, GivesNothing) {
    EXPECT_EQ(parseSerialSettings(GetParam()), std::nullopt) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseSerialSettingsMalformed,
                         ::testing::Values("",                        // nothing
                                           "com1",                    // no colon
                                           "com1:",                   // no fields
                                           "com1:150,n,5",            // a field missing
                                           "com1:150,n,5,1,x",        // one too many
                                           "com2:150,n,5,1",          // not COM1
                                           "com1:150,x,5,1",          // bad parity
                                           "com1:150,ne,5,1",         // parity of two letters
                                           "com1:150,,5,1",           // empty parity
                                           "com1:150,n,9,1",          // 9 data bits
                                           "com1:150,n,4,1",          // 4 data bits
                                           "com1:150,n,5,3",          // 3 stop bits
                                           "com1:150,n,5,0",          // no stop bit
                                           "com1:0,n,5,1",            // no speed
                                           "com1:-150,n,5,1",         // negative speed
                                           "com1:fast,n,5,1",         // garbage speed
                                           "com1: 150,n,5,1",         // blank in a number
                                           "com1:150,n,5,1 ",         // trailing blank
                                           "com1:99999999999,n,5,1",  // overflow
                                           "\xff\x00garbage"));

}  // namespace
}  // namespace platform
