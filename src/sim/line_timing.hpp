// How long one character takes on the line, for pacing the simulator at the rate the
// terminal set: a start bit, the data bits, a parity bit if any, and the stop bits.
#pragma once

namespace sim {

struct LineFrame {
    int dataBits = 8;
    bool parity = false;
    double stopBits = 1;
};

// A teleprinter's 5-bit character with its 1.5 stop bits: 7.5 bits in all.
inline constexpr LineFrame kIta2Frame{5, false, 1.5};

// Seconds per character at rate baud; 0 for no rate.
constexpr double characterSeconds(unsigned rate, const LineFrame& frame) {
    if (rate == 0) return 0;
    return (1 + frame.dataBits + (frame.parity ? 1 : 0) + frame.stopBits) / rate;
}

}  // namespace sim
