// The screen layout of a terminal and the small screen operations every part calls:
// text window rows 1..20, the framed status area rows 21..25, the prompt line row 24.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.hpp"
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
// The prompt row inside its frame, which the exit question keeps and gives back.
inline constexpr int kPromptRowFirst = 2;
inline constexpr int kPromptRowLast = 78;
inline constexpr int kReorderingColumn = 4;  // where "reordering the buffer" stands
// Between the frame's two sides (columns 1 and 80).
inline constexpr int kFrameInside = platform::kColumns - 2;
// A received line holds this many characters, from column 1.
inline constexpr int kLineLength = 78;

// Colour pairs of the terminal; a pair the screen cannot take keeps the one in effect.
void statusColours(Canvas c);  // window 21..25, menu colour on screen background
void textColours(Canvas c);    // text colour on screen background
void highlightColours(Canvas c);
void markColours(Canvas c);
void menuColours(Canvas c);

void clearPromptLine(Canvas c);
void drawBottomFrameLine(Canvas c);
void clearTextWindow(Canvas c);
// Copy the text window, noting whether the title stands on row 1.
void saveTextWindow(Canvas c, TextWindowCopy& copy, std::string_view title);
// The saved copy back in place, with the title when it stood there; nothing without a copy.
void restoreTextWindow(Canvas c, TextWindowCopy& copy, std::string_view title);
// A cleared text window with the title, the receive cursor at row 2, column 1.
void firstScreen(Canvas c, ReceiveCursor& cursor, std::string_view title);
// The five frame rows of the status area, drawn over the whole screen.
void drawFrame(Canvas c);
// The screen's cursor at the receive cursor: receive window, text colours, visible.
void placeReceiveCursor(Canvas c, const ReceiveCursor& cursor);

// Print at (row, column) of the screen.
void printAt(platform::Screen& screen, int row, int column, std::string_view text);

}  // namespace shell
