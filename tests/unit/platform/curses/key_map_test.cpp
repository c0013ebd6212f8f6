#include "platform/curses/key_map.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include "platform/curses/key_burst.hpp"

namespace platform::tui {
namespace {

TEST(KeyMap, TerminalKeysGiveTheirScanCodes) {
    const struct {
        int code;
        std::uint8_t scan;
    } cases[] = {
        {KEY_F(1), 59},   {KEY_F(4), 62},   {KEY_F(9), 67}, {KEY_F(10), 68},
        {KEY_F(11), 133}, {KEY_F(12), 134}, {KEY_UP, 72},   {KEY_DOWN, 80},
        {KEY_LEFT, 75},   {KEY_RIGHT, 77},  {KEY_HOME, 71}, {KEY_END, 79},
        {KEY_PPAGE, 73},  {KEY_NPAGE, 81},  {KEY_IC, 82},   {KEY_DC, 83},
    };
    for (const auto& c : cases) EXPECT_EQ(keyFromCode(c.code), extendedKey(c.scan)) << c.code;
}

TEST(KeyMap, EnterAndBackspaceAreOrdinaryCharacters) {
    EXPECT_EQ(keyFromCode(KEY_ENTER), "\r");
    EXPECT_EQ(keyFromCode(KEY_BACKSPACE), "\b");
    EXPECT_EQ(keyFromChar(U'\r'), "\r");
    EXPECT_EQ(keyFromChar(0x7F), "\b");
    EXPECT_EQ(keyFromChar(U'\b'), "\b");
}

TEST(KeyMap, UnknownTerminalKeysAreNoKey) {
    EXPECT_EQ(keyFromCode(KEY_MOUSE), "");
    EXPECT_EQ(keyFromCode(KEY_F(20)), "");
}

TEST(KeyMap, TypedCharacters) {
    const struct {
        char32_t ch;
        Key key;
    } cases[] = {
        {U'\x1b', "\x1b"},  // Esc
        {U'\x03', "\x03"},  // Ctrl-C is an ordinary key
        {U's', "s"},       {U'S', "S"},    {U' ', " "},
        {U'è', "\x8a"},    {U'°', "\xf8"}, {U'€', ""},  // not in the code page
        {U'\0', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(keyFromChar(c.ch), c.key) << int(c.ch);
}

}  // namespace
}  // namespace platform::tui

namespace platform::tui {
namespace {

std::vector<InputEvent> chars(std::u32string_view text) {
    std::vector<InputEvent> events;
    for (char32_t ch : text) events.push_back({false, static_cast<int>(ch)});
    return events;
}

TEST(KeysOfBurst, UnknownSequencesAreDroppedWhole) {
    struct Case {
        std::u32string input;
        std::vector<Key> keys;
    };
    const std::vector<Case> cases = {
        {U"\x1b", {"\x1b"}},           // Esc alone
        {U"\x1b[1;5H", {}},            // a CSI sequence curses did not know
        {U"\x1b[200~ab", {"a", "b"}},  // and the characters after it
        {U"\x1bOH", {}},               // an SS3 sequence
        {U"\x1bx", {"\x1b", "x"}},     // Esc then a letter in one burst
        {U"a\x1b", {"a", "\x1b"}},
        {U"\x1b[", {}},  // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        EXPECT_EQ(keysOfBurst(chars(c.input)), c.keys);
    }
    EXPECT_EQ(keysOfBurst({{false, 27}, {true, KEY_F(1)}}),
              (std::vector<Key>{"\x1b", functionKey(1)}));
}

TEST(KeysOfBurst, CommonFunctionKeyEncodingsBesidesTerminfo) {
    struct Case {
        std::u32string input;
        std::vector<Key> keys;
    };
    const std::vector<Case> cases = {
        // PuTTY's F1..F4
        {U"\x1b[11~", {functionKey(1)}},
        {U"\x1b[12~", {functionKey(2)}},
        {U"\x1b[13~", {functionKey(3)}},
        {U"\x1b[14~", {functionKey(4)}},
        // F5..F12 from emulators that claim to be a vt100 (16 and 22 are not keys)
        {U"\x1b[15~", {functionKey(5)}},
        {U"\x1b[17~", {functionKey(6)}},
        {U"\x1b[18~", {functionKey(7)}},
        {U"\x1b[19~", {functionKey(8)}},
        {U"\x1b[20~", {functionKey(9)}},
        {U"\x1b[21~", {functionKey(10)}},
        {U"\x1b[23~", {extendedKey(scan::kF11)}},
        {U"\x1b[24~", {extendedKey(scan::kF12)}},
        {U"\x1b[16~", {}},
        {U"\x1b[22~", {}},
        // the vt100's F1..F4 and the Linux console's F1..F5
        {U"\x1bOP", {functionKey(1)}},
        {U"\x1bOS", {functionKey(4)}},
        {U"\x1b[[A", {functionKey(1)}},
        {U"\x1b[[E", {functionKey(5)}},
        // cursor keys in the terminal's normal mode
        {U"\x1b[A", {extendedKey(scan::kUp)}},
        {U"\x1b[D", {extendedKey(scan::kLeft)}},
        // with modifiers they are not in the table: dropped whole
        {U"\x1b[15;2~", {}},
        {U"\x1b[1;2P", {}},
        // several in one burst, with characters between them
        {U"\x1b[11~s\x1b[21~\x1b", {functionKey(1), "s", functionKey(10), "\x1b"}},
        {U"\x1b[[Zq", {"q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input.begin(), c.input.end())));
        EXPECT_EQ(keysOfBurst(chars(c.input)), c.keys);
    }
}

}  // namespace
}  // namespace platform::tui
