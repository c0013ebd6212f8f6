#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(Cp437, GlyphsOfTheFrameArrowsAndBlocks) {
    const struct {
        std::uint8_t code;
        char32_t glyph;
    } cases[] = {
        {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCD, U'═'},
        {0xBA, U'║'}, {0xCC, U'╠'}, {0xB9, U'╣'}, {24, U'↑'},   {25, U'↓'},
        {26, U'→'},   {27, U'←'},   {127, U'⌂'},  {219, U'█'},  {1, U'☺'},
        {0x82, U'é'}, {0xE1, U'ß'}, {0xFE, U'■'}, {'A', U'A'},  {0, U' '},
    };
    for (const auto& c : cases) EXPECT_EQ(cp437ToUnicode[c.code], c.glyph) << int(c.code);
}

TEST(Cp437, UpperHalfHasNoDuplicatesSoTypedCharactersMapBack) {
    std::set<char32_t> seen;
    for (int code = 0x80; code <= 0xFF; ++code) {
        EXPECT_TRUE(seen.insert(cp437ToUnicode[code]).second) << code;
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode[code]), code);
    }
}

TEST(Cp437, TypedCharactersOutsideThePageHaveNoCode) {
    EXPECT_EQ(unicodeToCp437(U'a'), 'a');
    EXPECT_EQ(unicodeToCp437(U'è'), 0x8A);
    EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
    EXPECT_EQ(unicodeToCp437(U'\x1b'), std::nullopt);
    EXPECT_EQ(unicodeToCp437(U'\x7f'), std::nullopt);
}

TEST(Cp437, Utf8OfOneToFourBytes) {
    std::string out;
    appendUtf8(U'A', out);
    appendUtf8(U'é', out);
    appendUtf8(U'═', out);
    appendUtf8(U'\U0001F600', out);
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x95\x90\xF0\x9F\x98\x80");
}

TEST(Cp437, FileNamesBetweenTheCodePageAndUtf8) {
    struct Case {
        const char* what;
        std::string codes;  // as typed and shown
        std::string utf8;   // as the file system has it
    };
    const Case both[] = {
        {"plain ASCII", "log-1_a.tty", "log-1_a.tty"},
        {"accented letters", "perch\x82 caff\x8a", "perch\xc3\xa9 caff\xc3\xa8"},
        {"upper half", "\x80\x9c\xe1", "\xc3\x87\xc2\xa3\xc3\x9f"},  // Ç £ ß
        {"line drawing", "\xcd", "\xe2\x95\x90"},
        {"empty", "", ""},
    };
    for (const Case& c : both) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cp437ToUtf8(c.codes), c.utf8);
        EXPECT_EQ(utf8ToCp437(c.utf8), c.codes);
    }
    // What the code page cannot show, one "?" a character or a stray byte.
    const Case toCodes[] = {
        {"a character the code page lacks", "a?b",
         "a\xe2\x82\xac"
         "b"},
        {"a control character", "?x", "\x01x"},
        {"a Latin-1 byte", "l?", "l\xe8"},
        {"a sequence cut short", "?", "\xc3"},
        {"an overlong form", "??", "\xc1\x81"},
        {"a surrogate", "???", "\xed\xa0\x80"},
        {"a character of four bytes", "?", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : toCodes) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8ToCp437(c.utf8), c.codes);
    }
}

}  // namespace
}  // namespace platform
