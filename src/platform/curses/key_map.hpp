// Keys from the terminal in the DOS form the programs read: the terminal's function
// and cursor keys become a zero and the scan code, typed characters their CP437 code.
#pragma once

#include "platform/keys.hpp"

namespace platform::tui {

// A curses key code (KEY_F(1), KEY_UP, ...): "" for keys the programs do not know.
Key keyFromCode(int code);
// A typed character: controls as their byte, Enter 13, both Backspace forms 8, other
// characters their CP437 code; "" for characters CP437 does not have.
Key keyFromChar(char32_t ch);

}  // namespace platform::tui

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::tui {

// One input event of a burst: a curses key code, or a typed character.
struct InputEvent {
    bool isCode = false;
    int value = 0;
};

// The keys of a burst of input (what curses hands out without waiting). A sequence
// the terminal sent that curses did not recognise (ESC [ ... final, ESC O x) arrives
// as ESC and stray characters: it is dropped whole instead of being read as Esc.
std::vector<Key> keysOfBurst(const std::vector<InputEvent>& events);

}  // namespace platform::tui
