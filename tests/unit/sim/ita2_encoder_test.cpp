/*
 * Checks Ita2Encoder in two ways: by decoding its output back to text through the baudot tables,
 * and by comparing exact code sequences. The second is needed because a superfluous shift decodes
 * to the same text. The encoder remembers the shift in force between calls, so tests call reset()
 * wherever a text must start afresh.
 */
#include "sim/ita2_encoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim {
namespace {

using Codes = std::vector<std::uint8_t>;

constexpr std::uint8_t LTRS = baudot::kLettersShiftCode;
constexpr std::uint8_t FIGS = baudot::kFiguresShiftCode;

// The receiving side, as a teleprinter decodes: the shifts switch the case, a blank
// keeps it, CR and LF come out as themselves.
std::string decode(const Codes& codes) {
    bool figures = false;
    std::string out;
    for (const std::uint8_t code : codes) {
        // The same code means two things depending on the last shift: 25 is B in letters, 19 is 2
        // in figures. The mask keeps the index within 0 to 31.
        const baudot::Ita2Entry entry = (figures ? baudot::kFigures : baudot::kLetters)[code & 31];
        switch (entry.kind) {
            case baudot::Ita2Kind::FiguresShift:
                figures = true;
                break;
            case baudot::Ita2Kind::LettersShift:
                figures = false;
                break;
            case baudot::Ita2Kind::CarriageReturn:
                out += '\r';
                break;
            case baudot::Ita2Kind::LineFeed:
                out += '\n';
                break;
            case baudot::Ita2Kind::Bell:
                out += '\a';
                break;
            case baudot::Ita2Kind::Character:
                out += entry.ch;
                break;
            case baudot::Ita2Kind::Nothing:
                break;
        }
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so no shift carries over from one test to
// another.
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
        // decode() starts in letters each time, so the encoder must start afresh too. Without
        // this, the row after "0123456789" would send no FIGS and its figures would be read as
        // letters.
        encoder.reset();
        EXPECT_EQ(decode(encoder.encode(text)), expected);
    }
}

TEST_F(Ita2EncoderTest, ShiftsOnlyWhereTheCaseChanges) {
    // After a reset the first character that needs a case gets its shift, even a letter; blank, CR
    // and LF alone send none.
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
    // B gets LTRS although A had just set letters: reset() forgets the case instead of choosing
    // letters.
    EXPECT_EQ(encoder.encode("B"), (Codes{LTRS, 25}));
}

TEST_F(Ita2EncoderTest, CharactersWithoutAnItaForm) {
    Ita2Encoder plain;
    // A second, unused encoder gives the reference from the same fresh state. Equality also shows
    // that a dropped character sends no shift of its own.
    EXPECT_EQ(encoder.encode("A!B\"C@D*E_"), plain.encode("ABCDE")) << "left out";
    encoder.reset();
    EXPECT_EQ(encoder.encode("a\tb\r\nc"), (Codes{LTRS, 3, 4, 25, 8, 2, 14}))
        << "tab as blank, CR dropped, LF as CR LF";
    encoder.reset();
    // 0x80 and 0xff are negative where plain char is signed; they must vanish like the control
    // byte 0x01.
    EXPECT_EQ(encoder.encode(std::string("\x80\xff\x01", 3)), Codes{});
}

}  // namespace
}  // namespace sim
