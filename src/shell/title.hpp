// The title line at the top of the text window, the exit question and the closing box.
#pragma once

#include <array>
#include <string_view>

#include "shell/terminal.hpp"

namespace shell {

// The title on row 1 from column 20, blanks after it up to kTitleWidth.
void drawTitle(Canvas c, std::string_view title);
// Whether row 1 shows the title as drawTitle draws it.
bool titleShown(const platform::Screen& screen, std::string_view title);
// Esc: asks " Sei SICURO ? (S/N) "; true when the user confirmed (the closing screen
// is then drawn), false after row 24 was given back.
bool confirmExit(Canvas c, platform::Console& console);
void closingScreen(platform::Screen& screen);

// The publisher's box lines of the closing screen (rows 7 to 12, from column 18).
extern const std::array<std::string_view, 6> kExitBox;

}  // namespace shell
