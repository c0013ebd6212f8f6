// Turns one curses key code or one typed character into a Key: codes through a table search,
// characters through range tests and then a CP437 lookup. Neither function keeps state between
// calls, so escape sequences of several characters are put together by keysOfBurst. The
// wide-character switch is defined first because it must be in place when curses.h is read.
#define NCURSES_WIDECHAR 1
#include "platform/curses/key_map.hpp"

#include <curses.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/cp437.hpp"

namespace platform::tui {

namespace {

// A curses key: an ordinary character when `ch` is set, else the extended key `scan`.
struct CodeKey {
    int code;
    char ch;
    std::uint8_t scan;
};

// clang-format off
constexpr std::array<CodeKey, 31> kCodeKeys{{
    {KEY_F(1), 0, 59},          {KEY_F(2), 0, 60},
    {KEY_F(3), 0, 61},          {KEY_F(4), 0, 62},
    {KEY_F(5), 0, 63},          {KEY_F(6), 0, 64},
    {KEY_F(7), 0, 65},          {KEY_F(8), 0, 66},
    {KEY_F(9), 0, 67},          {KEY_F(10), 0, 68},
    {KEY_F(11), 0, scan::kF11}, {KEY_F(12), 0, scan::kF12},
    {KEY_UP, 0, scan::kUp},     {KEY_DOWN, 0, scan::kDown},
    {KEY_LEFT, 0, scan::kLeft}, {KEY_RIGHT, 0, scan::kRight},
    {KEY_HOME, 0, scan::kHome}, {KEY_END, 0, scan::kEnd},
    {KEY_PPAGE, 0, scan::kPgUp}, {KEY_NPAGE, 0, scan::kPgDn},
    {KEY_IC, 0, scan::kIns},    {KEY_DC, 0, scan::kDel},
    // The keypad's corners as the terminal may send them, and Shift-Tab.
    {KEY_A1, 0, scan::kHome},   {KEY_A3, 0, scan::kPgUp},
    {KEY_C1, 0, scan::kEnd},    {KEY_C3, 0, scan::kPgDn},
    {KEY_FIND, 0, scan::kHome}, {KEY_SELECT, 0, scan::kEnd},
    {KEY_BTAB, 0, 15},
    {KEY_BACKSPACE, '\b', 0},   {KEY_ENTER, '\r', 0},
}};
// clang-format on

}  // namespace

Key keyFromCode(int code) {
    for (const auto& k : kCodeKeys) {
        if (k.code != code) continue;
        // KEY_BACKSPACE carries '\b' and becomes character 8; KEY_UP carries 0 and becomes the
        // extended key 72.
        return k.ch != 0 ? Key(k.ch) : extendedKey(k.scan);
    }
    return {};
}

Key keyFromChar(char32_t ch) {
    if (ch == 0x7F || ch == '\b') return Key('\b');
    // Without this test the next line would make NUL a character key with code 0, which none()
    // does not count as no key.
    if (ch == 0) return {};
    if (ch < 0x20) return Key(static_cast<char>(ch));
    if (auto code = unicodeToCp437(ch)) return Key(static_cast<char>(*code));
    return {};
}

}  // namespace platform::tui
