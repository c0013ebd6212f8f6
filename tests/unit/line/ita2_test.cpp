// The ITA2 encoder and decoder against each other and against real texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "line/ita2_decoder.hpp"
#include "line/ita2_encoder.hpp"

namespace line {
namespace {

using Codes = std::vector<std::uint8_t>;

constexpr std::uint8_t LTRS = kLettersShiftCode;
constexpr std::uint8_t FIGS = kFiguresShiftCode;

std::string decode(const Codes& codes) { return ita2Text(codes); }

class Ita2EncoderTest : public ::testing::Test {
  protected:
    Ita2Encoder encoder;
};

TEST_F(Ita2EncoderTest, RoundTripGivesTheUpperCaseTextWithCrLf) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ryryryry", "RYRYRYRY"},
        {"CQ CQ DE Q1SIM Q1SIM PSE K\n", "CQ CQ DE Q1SIM Q1SIM PSE K\r\n"},
        {"rst 599 qth roma\nname mario\n", "RST 599 QTH ROMA\r\nNAME MARIO\r\n"},
        {"0123456789", "0123456789"},
        {"-'8,$:(5+)2#6019?&./=", "-'8,$:(5+)2#6019?&./="},
        {"visibilita' buona (10 km).", "VISIBILITA' BUONA (10 KM)."},
        {"A1B2 C3\n\nD4", "A1B2 C3\r\n\r\nD4"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        encoder.reset();
        EXPECT_EQ(decode(encoder.encode(text)), expected);
    }
}

TEST_F(Ita2EncoderTest, ShiftsOnlyWhereTheCaseChanges) {
    const std::vector<std::pair<std::string, Codes>> cases = {
        {"AB", {LTRS, 3, 25}},
        {"A B", {LTRS, 3, 4, 25}},  // the blank keeps the letters case
        {"12", {FIGS, 23, 19}},
        {"1 2", {FIGS, 23, 4, 19}},  // and the figures case
        {"A1B", {LTRS, 3, FIGS, 23, LTRS, 25}},
        {"A\nB", {LTRS, 3, 8, 2, 25}},  // CR LF in either case, no shift after them
        {"\n", {8, 2}},
        {" ", {4}},
        {"\a", {FIGS, 11}},  // the bell is a figure
    };
    for (const auto& [text, codes] : cases) {
        SCOPED_TRACE(text);
        encoder.reset();
        EXPECT_EQ(encoder.encode(text), codes);
    }
}

TEST_F(Ita2EncoderTest, ShiftCarriesOverFromOneTextToTheNext) {
    EXPECT_EQ(encoder.encode("1"), (Codes{FIGS, 23}));
    EXPECT_EQ(encoder.encode("2"), (Codes{19}));
    EXPECT_EQ(encoder.encode("A"), (Codes{LTRS, 3}));
    encoder.reset();
    EXPECT_EQ(encoder.encode("B"), (Codes{LTRS, 25}));
}

TEST_F(Ita2EncoderTest, CharactersWithoutAnItaForm) {
    Ita2Encoder plain;
    EXPECT_EQ(encoder.encode("A!B\"C@D*E_"), plain.encode("ABCDE")) << "left out";
    encoder.reset();
    EXPECT_EQ(encoder.encode("a\tb\r\nc"), (Codes{LTRS, 3, 4, 25, 8, 2, 14}))
        << "tab as blank, CR dropped, LF as CR LF";
    encoder.reset();
    EXPECT_EQ(encoder.encode(std::string("\x80\xff\x01", 3)), Codes{});
}

// What a teleprinter prints from codes that other hands wrote out: it starts in the
// letters case, a shift prints nothing, a blank keeps the case (no unshift on space), CR
// and LF are the same in both cases, only the low five bits count.
TEST(Ita2Decoder, PrintsCodesAsATeleprinterDoes) {
    const struct {
        const char* name;
        Codes codes;
        std::string printed;
    } cases[] = {
        {"letters at the start", {20, 3, 22}, "HAP"},  // H A P
        {"figures after FIGS", {FIGS, 23, 19, 1}, "123"},
        {"a blank keeps the figures case", {FIGS, 23, 4, 19}, "1 2"},
        {"CR LF keep it too", {FIGS, 23, 8, 2, 19}, "1\r\n2"},
        {"back to letters after LTRS", {FIGS, 23, LTRS, 23}, "1Q"},
        {"a shift twice is one shift", {FIGS, FIGS, 23}, "1"},
        {"the bell is in the figures case", {FIGS, 11, LTRS, 11}, "\aJ"},
        {"code 0 prints nothing", {0, 3, FIGS, 0, 3}, "A-"},
        {"the upper bits are noise", {0xE3, 0x3B, 0x37}, "A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ita2Text(c.codes), c.printed);
    }
}

// Unshift on space, asked for: a blank in figures goes back to letters after it is
// printed; in letters it changes nothing, and a figures shift still holds up to a blank.
TEST(Ita2Decoder, UnshiftsOnSpaceWhenAsked) {
    const struct {
        const char* name;
        Codes codes;
        std::string off, on;
    } cases[] = {
        {"figures, a blank, then letters", {FIGS, 23, 4, 23}, "1 1", "1 Q"},
        {"a blank in letters", {20, 4, 3}, "H A", "H A"},
        {"figures on up to the blank", {FIGS, 23, 19, 8, 2, 1, 4, 1}, "12\r\n3 3", "12\r\n3 E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ita2Text(c.codes), c.off);
        EXPECT_EQ(ita2Text(c.codes, true), c.on);
    }
}

TEST(Ita2Decoder, TellsAndTakesTheCase) {
    Ita2Decoder decoder;
    EXPECT_EQ(decoder.shift(), Shift::Letters);
    EXPECT_EQ(decoder.decode(FIGS).kind, Ita2Kind::FiguresShift);
    EXPECT_EQ(decoder.shift(), Shift::Figures);
    EXPECT_EQ(decoder.decode(4).ch, ' ');
    EXPECT_EQ(decoder.shift(), Shift::Figures);
    decoder.setShift(Shift::Letters);
    EXPECT_EQ(decoder.decode(23).ch, 'Q');
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a teleprinter can print of a text: upper case, tabs as blanks, each line ended
// by CR LF, and only the characters of its two cases (written out here from the
// alphabet, not from the tables).
std::string printable(std::string_view text) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -'$:(+)#?&./=,";
    std::string out;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '\t') c = ' ';
        if (c == '\n') out += "\r\n";
        if (kAlphabet.find(c) != std::string_view::npos) out += c;
    }
    return out;
}

// Long real texts full of figures and signs go through the encoder and back through the
// decoder as what was sent: the licence of this project (digits, section numbers,
// brackets, dates) and the texts the line round trips send.
TEST(Ita2RoundTrip, RealTextsComeBackAsSent) {
    const struct {
        const char* path;
        long leastFiguresShifts;  // so that the text really moves between the cases
    } texts[] = {
        {RTTY_TEST_DATA "/../../LICENSE", 100},
        {RTTY_TEST_DATA "/teletype_notes.txt", 20},
        {RTTY_TEST_DATA "/station_notes.txt", 10},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.path);
        const std::string text = slurp(t.path);
        ASSERT_GT(text.size(), 4000u);
        Ita2Encoder encoder;
        const Codes codes = encoder.encode(text);
        EXPECT_GE(std::count(codes.begin(), codes.end(), FIGS), t.leastFiguresShifts);
        EXPECT_EQ(ita2Text(codes), printable(text));
    }
}

}  // namespace
}  // namespace line
