// The character frames the demodulator receives: a start element, the data bits
// (first received = bit 0 of the code) and the stop elements, at a signalling rate.
#pragma once

#include <optional>

#include "line/speed_table.hpp"

namespace demod {

struct LineFormat {
    double baud = line::kBaudotSpeeds[0].baud;
    int dataBits = line::kIta2Frame.dataBits;  // 5 for ITA2; 8 for the 8 bits of an ASCII frame
    double stopElements = line::kIta2Frame.stopElements;  // the length of the stop, in elements
    bool operator==(const LineFormat&) const = default;
};

// What the demodulator receives of a speed: a parity bit is one more data bit.
LineFormat formatOf(const line::Speed& speed);

// The line for the rate the terminal set; nothing for a rate it never sets.
std::optional<LineFormat> formatForPtyRate(unsigned rate, bool ascii);

// The line for a rate given in baud (45.45, 45, 57, 110 ...); nothing when unknown.
std::optional<LineFormat> formatForBaud(double baud, bool ascii);

// Elements from one start to the next when characters follow back to back.
constexpr double frameElements(const LineFormat& f) { return 1 + f.dataBits + f.stopElements; }

}  // namespace demod
