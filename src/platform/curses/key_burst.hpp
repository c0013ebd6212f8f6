// The keys of a burst of input: the function-key sequences curses did not recognise,
// and each key in the form the programs read (typed bytes are decoded by Utf8Decoder).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/keys.hpp"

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
