#include "ascii/ascii_line.hpp"

#include "shell/screen_ops.hpp"
#include "shell/status_area.hpp"

namespace ascii {

using shell::Terminal;

namespace {

constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kFirstPrintable = 32;

}  // namespace

void AsciiLine::enterReceive(Terminal& t) const {
    auto& screen = t.io.screen;
    screen.setWindow(shell::kTextTop, shell::kTextBottom);
    screen.locate(t.cursorRow, t.cursorColumn);
    screen.showCursor(true);
    shell::textColours(t);
    if (t.portOpen != 1) {
        t.lineMessage.clear();
        // Speed and frame come from the settings text alone; no UART register is touched.
        const auto settings = kOpenStrings[t.speedIndex == 1 ? 1 : 0];
        if (auto opened = t.io.serial.open(settings); !opened) {
            shell::showLineMessage(t, opened.reason);
            t.lineMessage = opened.reason;
        }
        t.portOpen = 1;
    }
}

void AsciiLine::decodeOne(Terminal& t) const {
    std::uint8_t raw = 0;
    if (!t.buffer.takeRaw(raw)) return;
    // Bit 7 of a character received with 8 data bits is dropped.
    std::uint8_t ch = raw & 127;

    auto& screen = t.io.screen;
    // The full-line test comes first: whatever arrives at column 79, a control
    // character or CR included, is the one replaced by the line break.
    if (t.cursorColumn >= 79) {
        t.cursorColumn = 1;
        ch = kLineFeed;
    }
    if (ch == kLineFeed) {
        ch = shell::kLineBreak;
        screen.newline();
        screen.locate(screen.cursorRow(), t.cursorColumn);
        screen.showCursor(true);
    } else if (ch == kCarriageReturn) {
        t.cursorColumn = 1;
        return;
    } else if (ch < kFirstPrintable) {
        return;  // no display form (a BEL makes no sound either)
    } else {
        screen.print(ch);  // 127 shows as its screen glyph
    }
    t.cursorColumn = static_cast<std::int16_t>(screen.cursorColumn());
    t.cursorRow = static_cast<std::int16_t>(screen.cursorRow());
    screen.locate(t.cursorRow, t.cursorColumn);
    screen.showCursor(true);
    t.buffer.storeText(ch);
    shell::drawCounter(t);
}

shell::TerminalDescription describeAscii(const AsciiLine& line) {
    shell::TerminalDescription d;
    d.speedLabels = {" Ascii 110-N-8-2", " Ascii 300-E-7-2"};
    d.startSpeed = 0;
    d.rxModeText = " F10 => RX mode = ";
    d.legend = "F1-F2=Speed   F5=Edit   F6=File   F7=Save   F8=Clear Buffer   ";
    d.hasShift = false;
    d.reviewLegendTail = " <I> <F> per marcare,     Esc=fine";
    d.colourFile = "asccol.val";
    d.extension = ".asc";
    d.listPattern = "*.asc";
    d.storedTitle = shell::storeTitle("   OMBRA Strumentale  -  RTTY ASCII  IA5  ");
    d.line = &line;
    return d;
}

}  // namespace ascii
