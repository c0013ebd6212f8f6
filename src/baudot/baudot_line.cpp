#include "baudot/baudot_line.hpp"

#include "shell/receive_display.hpp"
#include "shell/status_area.hpp"

namespace baudot {

using shell::Terminal;

void BaudotLine::enterReceive(Terminal& t) const {
    if (shell::enterReceiveWindow(t, kOpenSettings))
        t.io.uart.opened(*platform::parseSerialSettings(kOpenSettings));
    programDivisor(t);
}

void BaudotLine::programDivisor(Terminal& t) {
    const int s = t.speedIndex;
    const std::uint8_t low = kDivisorLow[s];
    const std::uint8_t high = kDivisorHigh[s];
    auto& uart = t.io.uart;
    const std::uint8_t lineControl = uart.in(platform::Uart::kLineControl);
    uart.out(platform::Uart::kLineControl, lineControl | 0x80);
    uart.out(platform::Uart::kBase, low);
    uart.out(platform::Uart::kBase + 1, high);
    auto applied = uart.out(platform::Uart::kLineControl, lineControl);
    // A refused setting is told once, not again after every key.
    if (!applied && t.io.serial.isOpen() && applied.reason != t.lineMessage) {
        shell::showLineMessage(t, applied.reason);
        t.lineMessage = applied.reason;
    }
}

void BaudotLine::decodeOne(Terminal& t) const {
    std::uint8_t raw = 0;
    if (!t.buffer.takeRaw(raw)) return;
    const int code = raw & 31;
    std::string ch = t.figuresShift == 1 ? tables_.figures[code] : tables_.letters[code];
    if (ch == kLettersShift) {
        t.figuresShift = 0;
        return;
    }
    if (ch == kFiguresShift) {
        t.figuresShift = 1;
        return;
    }
    if (ch == kBell) {
        t.io.console.beep();
        return;
    }
    if (ch.empty()) return;

    if (ch == kLineFeed)
        shell::showDecoded(t, shell::Decoded::LineFeed);
    else if (ch == kCarriageReturn)
        shell::showDecoded(t, shell::Decoded::CarriageReturn);
    else
        shell::showDecoded(t, shell::Decoded::Printable, static_cast<std::uint8_t>(ch[0]));
}

shell::TerminalDescription describeBaudot(const BaudotLine& line) {
    shell::TerminalDescription d;
    d.speedLabels = {" 45.45 Baudot - 60 wpm", " 50.00 Baudot - 66 wpm", " 56.88 Baudot - 75 wpm",
                     " 75.00 Baudot -100 wpm"};
    d.startSpeed = 1;
    d.rxModeText = "  F10 => RX mode = ";
    d.legend = "F1-F4=Speed  F5=Edit  F6=File  F7=Save  F8=Clear Buffer   ";
    d.hasShift = true;
    d.reviewLegendTail = " <I> <F> per marcare,       Esc=fine";
    d.colourFile = "ttycol.val";
    d.extension = ".tty";
    d.listPattern = "*.tty";
    d.storedTitle = shell::storeTitle("   OMBRA Strumentale  -  RTTY Baudot ITA2 ");
    d.line = &line;
    return d;
}

}  // namespace baudot
