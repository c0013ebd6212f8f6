/*
 * Draws and recognises the title on row 1 and runs the exit dialogue. One helper builds the 42
 * characters for both drawing and comparing, so the two agree for short and long titles alike. The
 * exit question borrows the prompt row: a yes goes on to the closing screen, another answer puts
 * the row back.
 */
#include "shell/title.hpp"

#include <string>

#include "platform/catalog.hpp"
#include "platform/keys.hpp"
#include "shell/screen_ops.hpp"

namespace shell {

namespace {

constexpr int kTitleRow = 1;
constexpr int kTitleColumn = 20;
constexpr int kBoxTop = 7;
constexpr int kBoxColumn = 18;
constexpr int kClosingCursorRow = 23;  // below the box, where the shell's prompt comes back
constexpr std::string_view kQuestion = platform::N_(" Sei SICURO ? (S/N) ");

}  // namespace

// The publisher's lines are fictional: a street, a post code with town, a telephone.
const std::array<std::string_view, 6> kExitBox = {
    "------------------------------------------", "-         Ombra Strumentale              -",
    "-         Via dei Telegrafisti 5         -", "-         00000 Borgo Antenna (XX)       -",
    "-         Tel. 000 000000                -", "------------------------------------------",
};

namespace {

// Cuts at 42 characters, then pads: a title of 4 characters gets 38 blanks, which also overwrite
// what stood there before.
std::string titleRow(std::string_view title) {
    std::string row(title.substr(0, kTitleWidth));
    row.resize(kTitleWidth, ' ');
    return row;
}

}  // namespace

void drawTitle(Canvas c, std::string_view title) {
    c.screen.locate(kTitleRow, kTitleColumn);
    highlightColours(c);
    c.screen.print(titleRow(title));
    menuColours(c);
}

bool titleShown(const platform::Screen& screen, std::string_view title) {
    // The end column is inclusive: 20 + 42 - 1 = 61.
    return screen.rowText(kTitleRow, kTitleColumn,
                          kTitleColumn + static_cast<int>(kTitleWidth) - 1) == titleRow(title);
}

bool confirmExit(Canvas c, platform::Console& console) {
    auto& screen = c.screen;
    statusColours(c);
    // The prompt row's own copy, given back when the answer is no.
    std::array<std::uint8_t, kPromptRowLast - kPromptRowFirst + 1> promptRow{};
    // The copy must be taken before clearPromptLine wipes the row. It holds character codes only,
    // so the row comes back in the menu colours.
    for (int col = kPromptRowFirst; col <= kPromptRowLast; ++col)
        promptRow[static_cast<std::size_t>(col - kPromptRowFirst)] = screen.codeAt(kPromptRow, col);
    clearPromptLine(c);
    screen.showCursor(true);
    highlightColours(c);
    printAt(screen, kPromptRow, kPromptColumn, platform::translated(kQuestion));
    // The key is judged against the same translated question that the user sees.
    if (platform::isYes(platform::translated(kQuestion), console.waitKey())) {
        closingScreen(screen);
        return true;
    }
    screen.locate(kPromptRow, kPromptRowFirst);
    menuColours(c);
    for (std::uint8_t code : promptRow) screen.print(code);
    screen.showCursor(false);
    textColours(c);
    return false;
}

void closingScreen(platform::Screen& screen) {
    // The window is set to all the rows first, since the box and the final cursor position use the
    // whole screen.
    screen.setWindow(1, platform::kRows);
    screen.setColours(15, 1);
    screen.clearAll();
    for (std::size_t i = 0; i < kExitBox.size(); ++i) {
        screen.locate(kBoxTop + static_cast<int>(i), kBoxColumn);
        screen.print(kExitBox[i]);
        screen.newline();
    }
    screen.locate(kClosingCursorRow, 1);
    screen.showCursor(true);
}

}  // namespace shell
