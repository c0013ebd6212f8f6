#include "ascii/ascii_line.hpp"

#include "line/colour_files.hpp"
#include "line/speed_table.hpp"
#include "platform/catalog.hpp"
#include "shell/receive_display.hpp"

namespace ascii {

using shell::Terminal;

namespace {

constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kFirstPrintable = 32;

}  // namespace

void AsciiLine::enterReceive(Terminal& t) {
    // Speed and frame come from the settings text alone; no UART register is touched.
    shell::enterReceiveWindow(t,
                              line::settingsText(line::kAsciiSpeeds[t.rx.speedIndex == 1 ? 1 : 0]));
}

void AsciiLine::decodeOne(Terminal& t) {
    std::uint8_t raw = 0;
    if (!t.buffer.takeRaw(raw)) return;
    // Bit 7 of a character received with 8 data bits is dropped. The full-line test
    // comes first, so a control character or CR at column 79 is the one replaced.
    const std::uint8_t ch = raw & 127;
    if (ch == kLineFeed)
        shell::showDecoded(t, shell::Decoded::LineFeed);
    else if (ch == kCarriageReturn)
        shell::showDecoded(t, shell::Decoded::CarriageReturn);
    else if (ch < kFirstPrintable)
        shell::showDecoded(t, shell::Decoded::Invisible);  // a BEL makes no sound either
    else
        shell::showDecoded(t, shell::Decoded::Printable, ch);  // 127 shows as its glyph
}

shell::TerminalDescription describeAscii(AsciiLine& line) {
    shell::TerminalDescription d;
    for (const line::Speed& s : line::kAsciiSpeeds) d.speedLabels.emplace_back(s.label);
    d.startSpeed = static_cast<int>(line::kAsciiStartSpeed);
    d.rxModeText = " F10 => RX mode = ";
    d.legend = "F1-F2=Speed   F5=Edit   F6=File   F7=Save   F8=Clear Buffer   ";
    d.reviewLegendTail = platform::N_(" <I> <F> per marcare,     Esc=fine");
    d.colourFile = line::kAsciiColourFile;
    d.extension = ".asc";
    d.listPattern = "*.asc";
    d.title = "   OMBRA Strumentale  -  RTTY ASCII  IA5  ";
    d.line = &line;
    return d;
}

}  // namespace ascii
