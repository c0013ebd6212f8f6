// The character frames the demodulator receives: a start element, the data bits
// (first received = bit 0 of the code) and the stop elements, at a signalling rate.
#pragma once

#include <array>
#include <optional>

namespace demod {

struct LineFormat {
    double baud = 45.45;
    int dataBits = 5;           // 5 for ITA2; 8 for the 8 bits of an ASCII frame
    double stopElements = 1.5;  // the length of the stop, in elements
    bool operator==(const LineFormat&) const = default;
};

// The rates a pseudo-terminal reports (whole numbers) and the lines they stand for.
struct RateEntry {
    unsigned ptyRate;
    LineFormat format;
};

inline constexpr std::array<RateEntry, 4> kBaudotRates{{
    {45, {45.45, 5, 1.5}},
    {50, {50.0, 5, 1.5}},
    {57, {56.88, 5, 1.5}},
    {75, {75.0, 5, 1.5}},
}};

// 110 baud 8N2 and 300 baud 7E2: eight bits between the start and two stop elements.
inline constexpr std::array<RateEntry, 2> kAsciiRates{{
    {110, {110.0, 8, 2.0}},
    {300, {300.0, 8, 2.0}},
}};

// The line for the rate the terminal set; nothing for a rate it never sets.
std::optional<LineFormat> formatForPtyRate(unsigned rate, bool ascii);

// The line for a rate given in baud (45.45, 45, 57, 110 ...); nothing when unknown.
std::optional<LineFormat> formatForBaud(double baud, bool ascii);

// Elements from one start to the next when characters follow back to back.
constexpr double frameElements(const LineFormat& f) { return 1 + f.dataBits + f.stopElements; }

}  // namespace demod
