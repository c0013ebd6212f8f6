/*
 * Draws the terminal's screen as two areas on one shared platform screen: the text window above
 * and a framed status area below it. The window, colours and cursor are state that each call
 * leaves behind in that screen, so an operation sets what it needs before it prints, and a caller
 * that prints next must know which window it was left in. Clearing the text window also redraws
 * the frame's lower line, then selects the text window again. Saving and restoring work as a pair
 * through one copy and its saved flag.
 */
#include "shell/screen_ops.hpp"

#include <string>

#include "shell/title.hpp"

namespace shell {

namespace {

constexpr std::uint8_t kTopLeft = 201, kTopRight = 187, kVertical = 186;
constexpr std::uint8_t kLeftTee = 204, kRightTee = 185, kBottomLeft = 200, kBottomRight = 188;
constexpr std::uint8_t kHorizontal = 205;

// One corner or side, 78 fill characters and the other side make a row of exactly 80 columns.
std::string frameRow(std::uint8_t left, std::uint8_t fill, std::uint8_t right) {
    std::string row(1, static_cast<char>(left));
    row.append(kFrameInside, static_cast<char>(fill));
    row += static_cast<char>(right);
    return row;
}

}  // namespace

// Unlike the other colour functions this one also moves the window, so a caller that goes on in
// the text area must select that window again.
void statusColours(Canvas c) {
    c.screen.setWindow(kStatusTop, kStatusBottom);
    menuColours(c);
}

void menuColours(Canvas c) {
    c.screen.setColours(c.colours.menuColour, c.colours.screenBackground);
}
void textColours(Canvas c) {
    c.screen.setColours(c.colours.textColour, c.colours.screenBackground);
}
void highlightColours(Canvas c) {
    c.screen.setColours(c.colours.textColour, c.colours.highlightBackground);
}
void markColours(Canvas c) { c.screen.setColours(c.colours.textColour, c.colours.markBackground); }

void printAt(platform::Screen& screen, int row, int column, std::string_view text) {
    screen.locate(row, column);
    screen.print(text);
}

void clearPromptLine(Canvas c) {
    statusColours(c);
    printAt(c.screen, kPromptRow, kPromptColumn, std::string(kPromptWidth, ' '));
    // Printing the 73 blanks moved the cursor, so it goes back to column 5, where the caller's
    // next print starts.
    c.screen.locate(kPromptRow, kPromptColumn);
    c.screen.showCursor(true);
}

void drawBottomFrameLine(Canvas c) {
    statusColours(c);
    printAt(c.screen, kStatusBottom, 1, frameRow(kBottomLeft, kHorizontal, kBottomRight));
}

void clearTextWindow(Canvas c) {
    auto& screen = c.screen;
    screen.setWindow(kTextTop, kTextBottom);
    // The blanks take the screen background; the foreground is the one in effect.
    screen.setColours(screen.colours().fg, c.colours.screenBackground);
    screen.clearWindow();
    drawBottomFrameLine(c);
    // drawBottomFrameLine left the status window selected; without this the caller's next text
    // would go to rows 21 to 25.
    screen.setWindow(kTextTop, kTextBottom);
    textColours(c);
}

void saveTextWindow(Canvas c, TextWindowCopy& copy, std::string_view title) {
    auto& screen = c.screen;
    screen.setWindow(kTextTop, kTextBottom);
    screen.showCursor(false);
    // Row by row from index 0: row 2, column 1 goes to cell 80, and row 20, column 80 to cell
    // 1599. restoreTextWindow prints the cells in this same order.
    for (int r = kTextTop; r <= kTextBottom; ++r)
        for (int col = 1; col <= platform::kColumns; ++col)
            copy.cells[80 * (r - 1) + (col - 1)] = screen.codeAt(r, col);
    copy.saved = true;
    copy.titleShown = titleShown(screen, title);
}

void restoreTextWindow(Canvas c, TextWindowCopy& copy, std::string_view title) {
    if (!copy.saved) return;
    auto& screen = c.screen;
    clearTextWindow(c);
    // A copy is good for one restore; a second call returns at once until the window is saved
    // again.
    copy.saved = false;
    screen.showCursor(false);
    screen.locate(1, 1);
    textColours(c);
    // Each cell back to its own place; the last one ends at row 20, column 80 without scrolling.
    for (std::uint8_t code : copy.cells) screen.print(code);
    if (copy.titleShown) drawTitle(c, title);
}

void firstScreen(Canvas c, ReceiveCursor& cursor, std::string_view title) {
    clearTextWindow(c);
    cursor = ReceiveCursor{2, 1};
    drawTitle(c, title);
    drawBottomFrameLine(c);
}

void drawFrame(Canvas c) {
    // The whole screen stays selected as the window afterwards.
    c.screen.setWindow(1, platform::kRows);
    menuColours(c);
    const std::string rows[5] = {
        frameRow(kTopLeft, kHorizontal, kTopRight), frameRow(kVertical, ' ', kVertical),
        frameRow(kLeftTee, kHorizontal, kRightTee), frameRow(kVertical, ' ', kVertical),
        frameRow(kBottomLeft, kHorizontal, kBottomRight)};
    for (int i = 0; i < 5; ++i) printAt(c.screen, kStatusTop + i, 1, rows[i]);
}

void placeReceiveCursor(Canvas c, const ReceiveCursor& cursor) {
    c.screen.setWindow(kTextTop, kTextBottom);
    textColours(c);
    c.screen.locate(cursor.row, cursor.column);
    c.screen.showCursor(true);
}

}  // namespace shell
