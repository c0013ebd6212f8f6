// DOS colour numbers in the terminal's colours. DOS counts blue, green, cyan, red
// where the terminal counts red, green, yellow, blue; 8..15 are the bright forms.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen.hpp"

namespace platform::tui {

// The terminal colour of each DOS colour 0..7.
inline constexpr std::array<short, 8> kDosToTerminal{0, 4, 2, 6, 1, 5, 3, 7};

// How one DOS colour pair is shown: terminal colour numbers (-1 on a terminal
// without colours), and the attributes that stand in for what the colours cannot show.
struct TermStyle {
    short fg = -1;
    short bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const TermStyle&) const = default;
};

// `colours` is the terminal's number of colours. With 16 or more the bright forms
// are colours 8..15; with 8 a bright foreground is bold and a bright background
// shows as its normal colour. Without colours a bright foreground is bold, and a
// background other than the screen's (`screenBackground`, -1 when unknown) is shown
// in reverse video, so that highlights and marks stand out.
TermStyle termStyle(Colour dos, int colours, int screenBackground = -1);

// Colour pairs handed out as they are first needed, up to what the terminal has.
// When the terminal cannot hold one pair for every combination, white on black
// takes pair 0 (the terminal's default pair) so that the others fit.
class PairTable {
  public:
    PairTable(int pairs, int colours);

    struct Slot {
        short pair = 0;
        bool fresh = false;  // first use: the caller defines it (init_pair)
    };
    // The pair for terminal colours fg on bg; pair 0 once the terminal has no more.
    Slot slot(short fg, short bg);

  private:
    std::array<short, 16 * 16> pairs_{};  // 0: not handed out yet
    int capacity_;
    short next_ = 1;
    bool whiteOnBlackIsDefault_;
};

}  // namespace platform::tui
