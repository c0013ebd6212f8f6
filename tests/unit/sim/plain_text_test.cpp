#include "sim/plain_text.hpp"

#include <gtest/gtest.h>

namespace sim {
namespace {

TEST(PlainText, SpellsItalianAccentsWithAnApostrophe) {
    EXPECT_EQ(plainText("perché è così, città più"), "perche' e' cosi', citta' piu'");
    EXPECT_EQ(plainText("È"), "E'");
}

TEST(PlainText, KeepsAsciiAndLeavesOutTheRest) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"CQ de Q1SIM 599\r\n", "CQ de Q1SIM 599\r\n"},
        {"l’ora “esatta” – 12", "l'ora \"esatta\" - 12"},
        {"niño über", "nio ber"},  // no ASCII form
        {"a\xff"
         "b\xc3"
         "c",
         "abc"},           // no UTF-8: a stray byte, a cut sequence
        {"\xe2\x82", ""},  // a sequence cut by the end of the text
    };
    for (const auto& [text, plain] : cases) EXPECT_EQ(plainText(text), plain) << text;
}

TEST(WithCrLf, EndsEveryLineWithCrLf) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\nb", "a\r\nb\r\n"}, {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb", "a\r\nb\r\n"}, {"a\n\n", "a\r\n\r\n"},
        {"\n", "\r\n"},         {"", ""},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(withCrLf(text), lines);
    }
}

}  // namespace
}  // namespace sim
