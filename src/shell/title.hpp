// The title line at the top of the text window, the exit question and the closing box.
#pragma once

#include <array>
#include <string_view>

#include "shell/terminal.hpp"

namespace shell {

void drawTitle(Terminal& t);
// Esc: asks " Sei SICURO ? (S/N) "; true when the user confirmed (the closing screen
// is then drawn), false after row 24 was given back.
bool confirmExit(Terminal& t);
void closingScreen(Terminal& t);

// The publisher's box lines of the closing screen (rows 7 to 12, from column 18).
extern const std::array<std::string_view, 6> kExitBox;

}  // namespace shell
