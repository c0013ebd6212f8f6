/*
 * Checks the line speed arithmetic and the lookups that turn a rate into a row of the speed
 * tables. One table of cases drives both lookups, the one by whole pty rate and the one by
 * fractional baud, so their answers can be compared side by side. The settings text built from a
 * row is then fed to the serial port's parser, which ties the two modules together: a change in
 * the text's format has to be matched in the parser.
 */
#include "line/speed_table.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/serial.hpp"

namespace line {
namespace {

TEST(CharacterSeconds, GivesTheTeleprinterRates) {
    EXPECT_DOUBLE_EQ(1 / characterSeconds(45, kIta2Frame), 6.0);  // 7.5 bits at 45 baud
    EXPECT_DOUBLE_EQ(1 / characterSeconds(75, kIta2Frame), 10.0);
    // The frame counts a start bit too: 1 + 8 + 2 = 11 bits at 110 baud last 0.1 s. In the next
    // line the parity bit makes up for the missing data bit: 1 + 7 + 1 + 2 = 11.
    EXPECT_DOUBLE_EQ(characterSeconds(110, Frame{8, 'n', 2}), 0.1);
    EXPECT_DOUBLE_EQ(characterSeconds(300, Frame{7, 'e', 2}), 11.0 / 300);
    // A zero rate gives zero seconds instead of a division by zero.
    EXPECT_EQ(characterSeconds(0, kIta2Frame), 0.0);
}

struct Lookup {
    const char* name;
    double rate;
    bool ascii;
    std::optional<double> byPtyRate;  // the speed's baud, or none
    std::optional<double> byBaud;
};

const Lookup kLookups[] = {
    {"45 is 45.45", 45, false, 45.45, 45.45},
    {"45.45 is itself", 45.45, false, std::nullopt, 45.45},
    {"50", 50, false, 50.0, 50.0},
    {"57 is 56.88", 57, false, 56.88, 56.88},
    {"56.88 is itself", 56.88, false, std::nullopt, 56.88},
    {"75", 75, false, 75.0, 75.0},
    {"110 ASCII", 110, true, 110.0, 110.0},
    {"300 ASCII", 300, true, 300.0, 300.0},
    {"110 is no Baudot speed", 110, false, std::nullopt, std::nullopt},
    {"45 is no ASCII speed", 45, true, std::nullopt, std::nullopt},
    {"150, the Baudot open rate, is no speed", 150, false, std::nullopt, std::nullopt},
    {"no rate", 0, false, std::nullopt, std::nullopt},
    {"46 is too far from 45.45", 46, false, std::nullopt, std::nullopt},
};

// Reduces a found row to its baud, so that a miss and a hit compare as plain optionals.
std::optional<double> baudOf(const std::optional<Speed>& s) {
    if (!s) return std::nullopt;
    return s->baud;
}

TEST(SpeedTable, FindsTheSpeedOfARate) {
    for (const Lookup& c : kLookups) {
        SCOPED_TRACE(c.name);
        // The pty lookup takes an unsigned rate, so 45.45 would reach it as 45 and find a row by
        // accident. Such rates go to the baud lookup alone.
        const bool whole = c.rate == static_cast<unsigned>(c.rate);
        if (whole) {
            EXPECT_EQ(baudOf(speedForPtyRate(static_cast<unsigned>(c.rate), c.ascii)), c.byPtyRate);
        }
        EXPECT_EQ(baudOf(speedForBaud(c.rate, c.ascii)), c.byBaud);
    }
}

// The settings text of each speed that COM1 opens at straight reads back, through the
// serial port's own parser, as that row's rate and frame.
TEST(SpeedTable, SettingsTextsReadBackAsTheRow) {
    for (const Speed& s : kAsciiSpeeds) {
        SCOPED_TRACE(std::string(s.label));
        const auto parsed = platform::parseSerialSettings(settingsText(s));
        ASSERT_TRUE(parsed.has_value()) << settingsText(s);
        EXPECT_EQ(parsed->baud, static_cast<int>(s.ptyRate));
        EXPECT_EQ(parsed->dataBits, s.frame.dataBits);
        EXPECT_EQ(parsed->parity, s.frame.parity);
        EXPECT_EQ(parsed->stopBits, s.frame.stopElements);
    }
    // Pins the order of the table as well as the text: 110 baud first, 300 second.
    EXPECT_EQ(settingsText(kAsciiSpeeds[0]), "com1:110,n,8,2");
    EXPECT_EQ(settingsText(kAsciiSpeeds[1]), "com1:300,e,7,2");
}

}  // namespace
}  // namespace line
