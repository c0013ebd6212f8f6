#include "shell/status_area.hpp"

#include <cstdio>
#include <string>

#include "shell/screen_ops.hpp"

namespace shell {

namespace {

// Where the status line and the legend stand.
struct StatusColumns {
    int speedLabel = 4;
    int rxModeText = 28;
    int counter = 65;
    int legend = 5;
};
constexpr StatusColumns kColumns{};

constexpr std::string_view kExitHint = " Esc= FINE !";
constexpr std::string_view kCounterLabel = "Chrx=>";
constexpr std::string_view kF9Labels[2] = {"F9=LET/NUM", "F9=NUM/LET"};
constexpr std::string_view kOffOnly = " Questa funzione e' utilizzabile solo nel modo OFF !!! ";
constexpr std::string_view kBufferEmpty = " BUFFER VUOTO!!!! ";
constexpr std::string_view kAnyKey = "dai un tasto per continuare";

}  // namespace

void redrawStatus(Terminal& t) {
    auto& screen = t.io.screen;
    statusColours(t);
    screen.showCursor(false);
    const auto& labels = t.desc.speedLabels;
    if (t.speedIndex >= 0 && t.speedIndex < static_cast<int>(labels.size()))
        printAt(t, kStatusRow, kColumns.speedLabel, labels[t.speedIndex]);
    screen.showCursor(false);
    printAt(t, kStatusRow, kColumns.rxModeText, t.desc.rxModeText);
    const bool on = t.rxMode == RxMode::On;
    screen.print(on ? "ON" : "OFF");
    screen.print(" ");
    if (on) screen.print(" ");
    screen.print(kExitHint);
    screen.print("   ");
    if (!on && t.portOpen > 0) {
        t.io.serial.close();
        t.portOpen = 0;
    }
    drawLegend(t);
    drawCounter(t);
}

void drawLegend(Terminal& t) {
    printAt(t, kPromptRow, kColumns.legend, t.desc.legend);
    if (t.desc.hasShift) t.io.screen.print(kF9Labels[t.figuresShift == 1 ? 1 : 0]);
    t.lineMessageShown = false;
}

void drawCounter(Terminal& t) {
    auto& screen = t.io.screen;
    statusColours(t);
    screen.showCursor(false);
    screen.locate(kStatusRow, kColumns.counter);
    // Counted in 16 bits: once the count no longer fits, it keeps its last value.
    const long count = static_cast<long>(kBufferLast) * t.buffer.wrapCount + t.buffer.rxWrite;
    if (count <= 32767) t.receiveCount = static_cast<std::int16_t>(count);
    char field[8];
    std::snprintf(field, sizeof field, "%5d", static_cast<int>(t.receiveCount));
    screen.print(kCounterLabel);
    screen.print(field);
    if (t.rxMode == RxMode::Off) return;
    screen.setWindow(kTextTop, kTextBottom);
    textColours(t);
    screen.locate(t.cursorRow, t.cursorColumn);
    screen.showCursor(true);
}

void showOffOnly(Terminal& t) {
    t.io.console.beep();
    clearPromptLine(t);
    t.io.screen.print(kOffOnly);
    t.io.console.waitKey();
}

void showBufferEmpty(Terminal& t) {
    clearPromptLine(t);
    t.io.screen.print(kBufferEmpty);
    t.io.screen.print(kAnyKey);
    t.io.console.waitKey();
}

void waitAnyKey(Terminal& t) {
    t.io.screen.print(kAnyKey);
    t.io.console.waitKey();
}

void showPromptMessage(Terminal& t, std::string_view text) {
    clearPromptLine(t);
    t.io.screen.print(text.substr(0, kPromptWidth));
}

}  // namespace shell

namespace shell {

void showLineMessage(Terminal& t, std::string_view reason) {
    showPromptMessage(t, std::string(" COM1 ") + std::string(reason));
    t.lineMessageShown = true;
    auto& screen = t.io.screen;
    screen.setWindow(kTextTop, kTextBottom);
    textColours(t);
    screen.locate(t.cursorRow, t.cursorColumn);
    screen.showCursor(true);
}

}  // namespace shell
