/*
 * Turns a DOS colour pair into terminal colours or attributes, and numbers each terminal pair on
 * first use, when the caller has to define it.
 */
#include "platform/curses/colour_map.hpp"

namespace platform::tui {

TermStyle termStyle(Colour dos, int colours, int screenBackground) {
    const int fg = dos.fg & 15;
    const int bg = dos.bg & 15;
    TermStyle style;
    style.blink = dos.fg >= 16;
    if (colours >= 16) {
        // DOS 12 has 12 & 7 = 4, which maps to 1, and the bright bit makes it 9.
        style.fg = static_cast<short>(kDosToTerminal[fg & 7] + (fg & 8));
        style.bg = static_cast<short>(kDosToTerminal[bg & 7] + (bg & 8));
    } else {
        style.bold = (fg & 8) != 0;
        if (colours >= 8) {
            style.fg = kDosToTerminal[fg & 7];
            style.bg = kDosToTerminal[bg & 7];
        } else {
            style.reverse = screenBackground >= 0 && bg != (screenBackground & 15);
        }
    }
    return style;
}

PairTable::PairTable(int pairs, int colours) : capacity_(pairs) {
    const int used = colours >= 16 ? 16 : 8;
    // Pair 0 is not handed out, so 64 pairs leave 63 for the 8 * 8 combinations and this is true.
    whiteOnBlackIsDefault_ = pairs - 1 < used * used;
}

PairTable::Slot PairTable::slot(short fg, short bg) {
    if (fg < 0 || fg > 15 || bg < 0 || bg > 15) return {};
    if (whiteOnBlackIsDefault_ && fg == 7 && bg == 0) return {};
    short& pair = pairs_[fg * 16 + bg];
    if (pair != 0) return {pair, false};
    if (next_ >= capacity_) return {};
    pair = next_++;
    return {pair, true};
}

}  // namespace platform::tui
