// Keys from curses as the programs read them: the terminal's function and cursor keys
// become extended keys with their scan code, typed characters their CP437 code.
#pragma once

#include "platform/keys.hpp"

namespace platform::tui {

// A curses key code (KEY_F(1), KEY_UP, ...): no key for keys the programs do not know.
Key keyFromCode(int code);
// A typed character: controls as their byte, Enter 13, both Backspace forms 8, other
// characters their CP437 code; no key for characters CP437 does not have.
Key keyFromChar(char32_t ch);

}  // namespace platform::tui
