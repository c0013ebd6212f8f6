/*
 * Receives Baudot through a UART whose speed is set by its divisor, and turns the raw codes into
 * what the screen shows. Entering receive mode opens the port with one fixed setting and then
 * programs the chosen speed over it. After that each raw code goes through a decoder that
 * remembers the shift, which the operator can also turn by hand.
 */
#include "baudot/baudot_line.hpp"

#include "line/colour_files.hpp"
#include "line/speed_table.hpp"
#include "platform/catalog.hpp"
#include "shell/receive_display.hpp"
#include "shell/status_area.hpp"
#include "shell/system_words.hpp"

namespace baudot {

using shell::Terminal;

void BaudotLine::enterReceive(Terminal& t) {
    // The UART is told the settings only when the port has opened, and before the divisor is
    // written. The parsed result is used unchecked, so kOpenSettings must always be a valid text.
    if (shell::enterReceiveWindow(t, kOpenSettings))
        t.io.uart.opened(*platform::parseSerialSettings(kOpenSettings));
    if (t.rx.on()) programDivisor(t);  // not for a port that could not be opened
}

// Sets the speed through the UART's registers. speedIndex must be a valid row of kBaudotSpeeds.
void BaudotLine::programDivisor(Terminal& t) {
    const int divisor = line::kBaudotSpeeds[static_cast<std::size_t>(t.rx.speedIndex)].divisor;
    // The divisor goes out as two bytes: 2535, which is 0x09E7, would give 0xE7 low and 0x09 high.
    const auto low = static_cast<std::uint8_t>(divisor & 0xFF);
    const auto high = static_cast<std::uint8_t>(divisor >> 8);
    auto& uart = t.io.uart;
    // Bit 7 of line control turns the first two registers into the divisor's bytes. The old value
    // is kept to be written back last, or they would not serve for data and interrupts again.
    const std::uint8_t lineControl = uart.in(platform::Uart::kLineControl);
    // Only the last write tells whether the UART took the setting.
    (void)uart.out(platform::Uart::kLineControl, lineControl | 0x80);
    (void)uart.out(platform::Uart::kBase, low);
    (void)uart.out(platform::Uart::kBase + 1, high);
    auto applied = uart.out(platform::Uart::kLineControl, lineControl);
    // A refused setting is told once, not again after every key.
    if (!applied && t.io.serial.isOpen()) {
        if (const std::string reason = shell::systemWords(applied); reason != t.rx.message)
            shell::showLineMessage(t.canvas(), t.rx, t.cursor, reason);
    }
}

void BaudotLine::toggleShift() {
    decoder_.setShift(shift() == line::Shift::Figures ? line::Shift::Letters
                                                      : line::Shift::Figures);
}

// The shift in force is named first.
std::string_view BaudotLine::shiftLabel() const {
    return shift() == line::Shift::Figures ? "F9=NUM/LET" : "F9=LET/NUM";
}

void BaudotLine::decodeOne(Terminal& t) {
    std::uint8_t raw = 0;
    if (!t.buffer.takeRaw(raw)) return;
    // Passed on before each code, so a change of the setting counts from the next character.
    decoder_.setUnshiftOnSpace(unshiftOnSpace);
    const line::Ita2Entry entry = decoder_.decode(raw);
    // The decoder has already taken note of a shift code, so nothing is left to show for it.
    switch (entry.kind) {
        case line::Ita2Kind::LettersShift:
        case line::Ita2Kind::FiguresShift:
        case line::Ita2Kind::Nothing:
            return;
        case line::Ita2Kind::Bell:
            t.io.console.beep();
            return;
        case line::Ita2Kind::LineFeed:
            shell::showDecoded(t, shell::Decoded::LineFeed);
            return;
        case line::Ita2Kind::CarriageReturn:
            shell::showDecoded(t, shell::Decoded::CarriageReturn);
            return;
        case line::Ita2Kind::Character:
            shell::showDecoded(t, shell::Decoded::Printable, static_cast<std::uint8_t>(entry.ch));
            return;
    }
}

shell::TerminalDescription describeBaudot(BaudotLine& line) {
    shell::TerminalDescription d;
    // The labels follow the order of kBaudotSpeeds, the same table that programDivisor indexes
    // with the chosen speed.
    for (const line::Speed& s : line::kBaudotSpeeds) d.speedLabels.emplace_back(s.label);
    d.startSpeed = static_cast<int>(line::kBaudotStartSpeed);
    d.rxModeText = "  F10 => RX mode = ";
    d.legend = "F1-F4=Speed  F5=Edit  F6=File  F7=Save  F8=Clear Buffer   ";
    d.reviewLegendTail = platform::N_(" <I> <F> per marcare,       Esc=fine");
    d.colourFile = line::kBaudotColourFile;
    d.extension = ".tty";
    d.listPattern = "*.tty";
    d.title = "   OMBRA Strumentale  -  RTTY Baudot ITA2 ";
    // Only the address is kept, so the line must live as long as the terminal that uses it.
    d.line = &line;
    return d;
}

}  // namespace baudot
