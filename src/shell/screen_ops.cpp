#include "shell/screen_ops.hpp"

#include <string>

#include "shell/title.hpp"

namespace shell {

namespace {

constexpr std::uint8_t kTopLeft = 201, kTopRight = 187, kVertical = 186;
constexpr std::uint8_t kLeftTee = 204, kRightTee = 185, kBottomLeft = 200, kBottomRight = 188;
constexpr std::uint8_t kHorizontal = 205;

std::string frameRow(std::uint8_t left, std::uint8_t fill, std::uint8_t right) {
    std::string row(1, static_cast<char>(left));
    row.append(78, static_cast<char>(fill));
    row += static_cast<char>(right);
    return row;
}

}  // namespace

void statusColours(Terminal& t) {
    t.io.screen.setWindow(kStatusTop, kStatusBottom);
    menuColours(t);
}

void menuColours(Terminal& t) {
    t.io.screen.setColours(t.colours.menuColour, t.colours.screenBackground);
}
void textColours(Terminal& t) {
    t.io.screen.setColours(t.colours.textColour, t.colours.screenBackground);
}
void highlightColours(Terminal& t) {
    t.io.screen.setColours(t.colours.textColour, t.colours.highlightBackground);
}
void markColours(Terminal& t) {
    t.io.screen.setColours(t.colours.textColour, t.colours.markBackground);
}

void printAt(Terminal& t, int row, int column, std::string_view text) {
    t.io.screen.locate(row, column);
    t.io.screen.print(text);
}

void clearPromptLine(Terminal& t) {
    statusColours(t);
    printAt(t, kPromptRow, kPromptColumn, std::string(kPromptWidth, ' '));
    t.io.screen.locate(kPromptRow, kPromptColumn);
    t.io.screen.showCursor(true);
}

void drawBottomFrameLine(Terminal& t) {
    statusColours(t);
    printAt(t, kStatusBottom, 1, frameRow(kBottomLeft, kHorizontal, kBottomRight));
}

void clearTextWindow(Terminal& t) {
    auto& screen = t.io.screen;
    screen.setWindow(kTextTop, kTextBottom);
    // The blanks take the screen background; the foreground is the one in effect.
    screen.setColours(screen.colours().fg, t.colours.screenBackground);
    screen.clearWindow();
    drawBottomFrameLine(t);
    screen.setWindow(kTextTop, kTextBottom);
    textColours(t);
}

void saveTextWindow(Terminal& t) {
    auto& screen = t.io.screen;
    screen.setWindow(kTextTop, kTextBottom);
    screen.showCursor(false);
    for (int r = kTextTop; r <= kTextBottom; ++r)
        for (int c = 1; c <= platform::kColumns; ++c)
            t.screenCopy[80 * (r - 1) + (c - 1)] = screen.codeAt(r, c);
    t.screenSaved = true;
}

void restoreTextWindow(Terminal& t) {
    if (!t.screenSaved) return;
    auto& screen = t.io.screen;
    clearTextWindow(t);
    t.screenSaved = false;
    screen.showCursor(false);
    screen.locate(1, 1);
    textColours(t);
    // Each cell back to its own place; the last one ends at row 20, column 80 without scrolling.
    for (int i = 0; i < kScreenCopyCells; ++i) screen.print(t.screenCopy[i]);
    std::string marker;
    for (int i = 22; i <= 26; ++i) marker += static_cast<char>(t.screenCopy[i]);
    if (marker == "OMBRA") drawTitle(t);
}

void firstScreen(Terminal& t) {
    clearTextWindow(t);
    t.cursorRow = 2;
    t.cursorColumn = 1;
    drawTitle(t);
    drawBottomFrameLine(t);
}

void drawFrame(Terminal& t) {
    auto& screen = t.io.screen;
    screen.setWindow(1, platform::kRows);
    menuColours(t);
    const std::string rows[5] = {
        frameRow(kTopLeft, kHorizontal, kTopRight), frameRow(kVertical, ' ', kVertical),
        frameRow(kLeftTee, kHorizontal, kRightTee), frameRow(kVertical, ' ', kVertical),
        frameRow(kBottomLeft, kHorizontal, kBottomRight)};
    for (int i = 0; i < 5; ++i) printAt(t, kStatusTop + i, 1, rows[i]);
}

}  // namespace shell
