// The keys of a burst of input: typed bytes decoded as UTF-8, the function-key
// sequences curses did not recognise, and each key in the form the programs read.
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

// Typed bytes decoded as UTF-8, one byte at a time. A byte that can neither start
// nor continue a character (not UTF-8: a Latin-1 letter, 0xFF) is dropped alone; a
// character cut short by another byte is dropped, and that byte taken on its own.
class Utf8Input {
  public:
    // The character this byte completes, if any.
    std::optional<char32_t> take(std::uint8_t byte);

  private:
    char32_t ch_ = 0;
    int missing_ = 0;        // continuation bytes still to come
    char32_t smallest_ = 0;  // the least character of this length (no overlong forms)
};

// The keys of a burst of input (what curses hands out without waiting). A sequence
// the terminal sent that curses did not recognise (ESC [ ... final, ESC O x) arrives
// as ESC and stray characters: it is dropped whole instead of being read as Esc.
std::vector<Key> keysOfBurst(const std::vector<InputEvent>& events);

}  // namespace platform::tui
