#include "shell/title.hpp"

#include <string>

#include "shell/screen_ops.hpp"

namespace shell {

namespace {

constexpr int kTitleRow = 1;
constexpr int kTitleColumn = 20;
constexpr int kBoxTop = 7;
constexpr int kBoxColumn = 18;
constexpr std::string_view kQuestion = " Sei SICURO ? (S/N) ";

}  // namespace

// The publisher's lines are fictional: a street, a post code with town, a telephone.
const std::array<std::string_view, 6> kExitBox = {
    "------------------------------------------",
    "-         Ombra Strumentale              -",
    "-         Via dei Telegrafisti 5         -",
    "-         00000 Borgo Antenna (XX)       -",
    "-         Tel. 000 000000                -",
    "------------------------------------------",
};

void drawTitle(Terminal& t) {
    auto& screen = t.io.screen;
    screen.locate(kTitleRow, kTitleColumn);
    highlightColours(t);
    for (std::uint8_t stored : t.desc.storedTitle) screen.print(static_cast<std::uint8_t>(stored - 1));
    menuColours(t);
}

bool confirmExit(Terminal& t) {
    auto& screen = t.io.screen;
    statusColours(t);
    for (int c = 2; c <= 78; ++c) t.screenCopy[c] = screen.codeAt(kPromptRow, c);
    clearPromptLine(t);
    screen.showCursor(true);
    highlightColours(t);
    printAt(t, kPromptRow, kPromptColumn, kQuestion);
    const platform::Key key = t.io.console.waitKey();
    if (key == "S" || key == "s") {
        closingScreen(t);
        return true;
    }
    screen.locate(kPromptRow, 2);
    menuColours(t);
    for (int c = 2; c <= 78; ++c) screen.print(t.screenCopy[c]);
    screen.showCursor(false);
    textColours(t);
    return false;
}

void closingScreen(Terminal& t) {
    auto& screen = t.io.screen;
    screen.setWindow(1, platform::kRows);
    screen.setColours(15, 1);
    screen.clearAll();
    for (std::size_t i = 0; i < kExitBox.size(); ++i) {
        screen.locate(kBoxTop + static_cast<int>(i), kBoxColumn);
        screen.print(kExitBox[i]);
        screen.newline();
    }
    screen.locate(23, 1);
    screen.showCursor(true);
}

}  // namespace shell
