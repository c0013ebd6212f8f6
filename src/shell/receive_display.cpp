#include "shell/receive_display.hpp"

#include "shell/receive_log.hpp"
#include "shell/screen_ops.hpp"
#include "shell/status_area.hpp"
#include "shell/system_words.hpp"

namespace shell {

bool enterReceiveWindow(Terminal& t, std::string_view settingsText) {
    placeReceiveCursor(t.canvas(), t.cursor);
    if (t.rx.port != PortState::Closed) return false;
    t.rx.message.clear();
    if (auto opened = t.io.serial.open(settingsText); !opened) {
        // Nothing can be received: receive mode is OFF again, so the next F10 tries again.
        t.rx.mode = RxMode::Off;
        showLineMessage(t.canvas(), t.rx, t.cursor, systemWords(opened));
        return false;
    }
    t.rx.port = PortState::Open;
    logReceiving(t);
    return true;
}

namespace {

// Show one decoded character on a line that has room for it, and store it.
void showAndStore(Terminal& t, Decoded kind, std::uint8_t ch) {
    auto& screen = t.io.screen;
    switch (kind) {
        case Decoded::LineFeed:
            ch = static_cast<std::uint8_t>(kLineBreak);
            screen.newline();
            screen.locate(screen.cursorRow(), t.cursor.column);
            break;
        case Decoded::CarriageReturn:
            t.cursor.column = 1;
            return;
        case Decoded::Invisible:
            return;
        case Decoded::Printable:
            screen.print(ch);
            break;
    }
    t.cursor.column = screen.cursorColumn();
    t.cursor.row = screen.cursorRow();
    placeReceiveCursor(t.canvas(), t.cursor);
    t.buffer.storeText(ch);
    logShown(t, ch);
    drawCounter(t.canvas(), t.counter.update(t.buffer), t.rx, t.cursor);
}

}  // namespace

void showDecoded(Terminal& t, Decoded kind, std::uint8_t ch) {
    if (t.cursor.column > kLineLength) {
        // The line is full. A printable character starts the next line: the line
        // break is shown and stored before it. Any other code takes the break's place.
        t.cursor.column = 1;
        if (kind == Decoded::Printable)
            showAndStore(t, Decoded::LineFeed, 0);
        else
            kind = Decoded::LineFeed;
    }
    showAndStore(t, kind, ch);
}

}  // namespace shell
