/*
 * Covers the conversions between code page 437, Unicode and UTF-8: single glyphs in both
 * directions, whole file names, and a decoder that takes typed bytes one at a time. The name
 * conversion replaces what it cannot express with a question mark, while the decoder drops broken
 * bytes and counts them. Its caller has to add up the drops of each step and those reported at the
 * end of the input.
 */
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

// Codes below 32 and code 127 are shown as pictures rather than treated as controls, and code 0 is
// shown as a space.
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

// If two codes shared a glyph, the reverse lookup could return just one of them and the round trip
// would fail for the other.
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
    // Esc is 27 and DEL is 127, codes that have the glyphs ← and ⌂ on the page. The control
    // characters still map to nothing, since it is the glyph that is looked up and not the number.
    EXPECT_EQ(unicodeToCp437(U'\x1b'), std::nullopt);
    EXPECT_EQ(unicodeToCp437(U'\x7f'), std::nullopt);
}

TEST(Cp437, Utf8OfOneToFourBytes) {
    // Each call appends to the same string, so the result is 1 + 2 + 3 + 4 = 10 bytes.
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
    // These names survive both directions unchanged, so each pair is checked both ways.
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
    // One way only, since a question mark cannot be turned back into what it replaced. The number
    // of marks matters: a valid character of four bytes gives one, but the three bytes of a
    // surrogate are each stray and give three.
    for (const Case& c : toCodes) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8ToCp437(c.utf8), c.codes);
    }
}

// Bytes as characters: what is not UTF-8 is dropped and counted, and never the byte
// after it.
TEST(Utf8Decoder, DecodesAndDropsOnlyWhatIsNotUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string chars;
        // Bytes lost, not characters: an overlong form of two bytes counts as 2.
        int dropped;
    };
    const Case cases[] = {
        {"ASCII", "ab", U"ab", 0},
        {"two, three and four bytes", "\xc3\xa8\xe2\x95\x90\xf0\x9f\x98\x80", U"è═\U0001F600", 0},
        {"a Latin-1 letter, then a key", "\xe8x", U"x", 1},
        {"a lone continuation byte", "\x80y", U"y", 1},
        {"0xFF", "\xffz", U"z", 1},
        {"a character cut short by another", "\xe8\x80q\xc3\xa8", U"qè", 2},
        {"a lead byte after a lead byte", "\xc3\xc3\xa8", U"è", 1},
        {"an overlong form", "\xc1\x81k", U"k", 2},
        {"a surrogate", "\xed\xa0\x80k", U"k", 3},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80k", U"k", 4},
        {"three stray bytes, three times", "\xe8\x80\xff\xe8\x80\xff\xe8\x80\xffS", U"S", 9},
        {"cut short by the end", "a\xe2\x82", U"a", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Utf8Decoder decoder;
        std::u32string chars;
        int dropped = 0;
        for (char b : c.bytes) {
            const auto step = decoder.take(static_cast<std::uint8_t>(b));
            // One step can both drop bytes and yield a character. In E8 80 q the first two bytes
            // are held as a possible character until q arrives, which costs those two and still
            // comes through itself.
            dropped += step.dropped;
            if (step.ch) chars += *step.ch;
        }
        // Bytes still held when the input ends are known to be lost only now, such as the E2 82
        // after the a.
        dropped += decoder.finish();
        EXPECT_EQ(chars, c.chars);
        EXPECT_EQ(dropped, c.dropped);
    }
    // A character whose bytes come in two bursts.
    Utf8Decoder split;
    // The lead byte yields nothing yet, and the decoder keeps it until the next call.
    EXPECT_FALSE(split.take(0xC3).ch);
    EXPECT_EQ(split.take(0xA8).ch, std::optional<char32_t>(U'è'));
}

}  // namespace
}  // namespace platform
