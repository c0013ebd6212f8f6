// Line input on the screen: the typed text is echoed at the cursor and edited with
// Backspace; Enter ends it and leaves the cursor right after the text.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.hpp"
#include "platform/screen.hpp"

namespace platform {

// Print the prompt, then read a line. The text never runs past column 79 - reserve
// of the row it starts on, so what the caller prints after it still fits the row.
std::string lineInput(Screen& screen, Console& console, std::string_view prompt, int reserve = 0);

}  // namespace platform
