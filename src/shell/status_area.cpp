#include "shell/status_area.hpp"

#include <algorithm>
#include <array>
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

// The counter's label and the count right-aligned in five columns (as "%5d" prints
// it), in `out`. It is drawn after every character received: one print, no snprintf.
std::string_view counterText(int count, std::array<char, 32>& out) {
    std::copy(kCounterLabel.begin(), kCounterLabel.end(), out.begin());
    char* field = out.data() + kCounterLabel.size();
    if (count < 0 || count > 99999) {
        const int n = std::snprintf(field, out.size() - kCounterLabel.size(), "%5d", count);
        return {out.data(), kCounterLabel.size() + static_cast<std::size_t>(n)};
    }
    int i = 5;
    do {
        field[--i] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count > 0);
    while (i > 0) field[--i] = ' ';
    return {out.data(), kCounterLabel.size() + 5};
}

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
    std::array<char, 32> text;
    screen.print(counterText(t.receiveCount, text));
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
    showReceiveMessage(t, std::string(" COM1 ") + std::string(reason));
}

void showReceiveMessage(Terminal& t, std::string_view text) {
    showPromptMessage(t, text);
    t.lineMessageShown = true;
    auto& screen = t.io.screen;
    screen.setWindow(kTextTop, kTextBottom);
    textColours(t);
    screen.locate(t.cursorRow, t.cursorColumn);
    screen.showCursor(true);
}

}  // namespace shell
