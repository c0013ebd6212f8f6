// The screen layout of a terminal and the small screen operations every part calls:
// text window rows 1..20, the framed status area rows 21..25, the prompt line row 24.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/terminal.hpp"

namespace shell {

inline constexpr int kTextTop = 1;
inline constexpr int kTextBottom = 20;
inline constexpr int kStatusTop = 21;
inline constexpr int kStatusBottom = 25;
inline constexpr int kStatusRow = 22;
inline constexpr int kPromptRow = 24;
inline constexpr int kPromptColumn = 5;
inline constexpr int kPromptWidth = 73;  // columns 5..77

// Colour pairs of the terminal; a pair the screen cannot take keeps the one in effect.
void statusColours(Terminal& t);  // window 21..25, menu colour on screen background
void textColours(Terminal& t);    // text colour on screen background
void highlightColours(Terminal& t);
void markColours(Terminal& t);
void menuColours(Terminal& t);

void clearPromptLine(Terminal& t);
void drawBottomFrameLine(Terminal& t);
void clearTextWindow(Terminal& t);
void saveTextWindow(Terminal& t);
void restoreTextWindow(Terminal& t);
void firstScreen(Terminal& t);
// The five frame rows of the status area, drawn over the whole screen.
void drawFrame(Terminal& t);

// Print at (row, column) of the screen.
void printAt(Terminal& t, int row, int column, std::string_view text);

}  // namespace shell
