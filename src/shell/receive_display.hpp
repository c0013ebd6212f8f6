// What both lines do around their own decoding: placing the receive cursor and
// opening the port on entry, and showing and storing a decoded character.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/terminal.hpp"

namespace shell {

// The receive cursor placed; then, when the port is closed, open it with the settings
// text. A failure is told on the prompt line and turns receive mode OFF. True when it
// was opened now.
bool enterReceiveWindow(Terminal& t, std::string_view settingsText);

// A decoded character as the text window takes it.
enum class Decoded {
    LineFeed,        // down one row, keeping the column
    CarriageReturn,  // back to column 1 for the next character, nothing moves yet
    Invisible,       // no display form: dropped, unless it arrives on a full line
    Printable,
};

// Show and store one decoded character. A line holds 78 characters: a printable
// character that would go to column 79 goes to column 1 of the next line, after a
// line break; any other code arriving there is replaced by a line feed. Line feeds
// are stored as the line break.
void showDecoded(Terminal& t, Decoded kind, std::uint8_t ch = 0);

}  // namespace shell
