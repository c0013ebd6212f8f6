#include "shell/receive_display.hpp"

#include "shell/screen_ops.hpp"
#include "shell/status_area.hpp"
#include "shell/terminal_log.hpp"

namespace shell {

bool enterReceiveWindow(Terminal& t, std::string_view settingsText) {
    auto& screen = t.io.screen;
    screen.setWindow(kTextTop, kTextBottom);
    screen.locate(t.cursorRow, t.cursorColumn);
    screen.showCursor(true);
    textColours(t);
    if (t.portOpen == 1) return false;
    t.lineMessage.clear();
    t.portOpen = 1;
    if (auto opened = t.io.serial.open(settingsText); !opened) {
        showLineMessage(t, opened.reason);
        t.lineMessage = opened.reason;
        return false;
    }
    logReceiving(t);
    return true;
}

void showDecoded(Terminal& t, Decoded kind, std::uint8_t ch) {
    auto& screen = t.io.screen;
    if (t.cursorColumn >= 79) {
        // The line is full: the character is dropped and a line break takes its place.
        t.cursorColumn = 1;
        kind = Decoded::LineFeed;
    }
    switch (kind) {
        case Decoded::LineFeed:
            ch = static_cast<std::uint8_t>(kLineBreak);
            screen.newline();
            screen.locate(screen.cursorRow(), t.cursorColumn);
            break;
        case Decoded::CarriageReturn: t.cursorColumn = 1; return;
        case Decoded::Invisible: return;
        case Decoded::Printable: screen.print(ch); break;
    }
    t.cursorColumn = static_cast<std::int16_t>(screen.cursorColumn());
    t.cursorRow = static_cast<std::int16_t>(screen.cursorRow());
    screen.locate(t.cursorRow, t.cursorColumn);
    screen.showCursor(true);
    t.buffer.storeText(ch);
    logShown(t, ch);
    drawCounter(t);
}

}  // namespace shell
