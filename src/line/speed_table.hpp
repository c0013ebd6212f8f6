// What a line is: one row per speed of each terminal, with its label, the UART divisor
// that sets it, the whole rate a pseudo-terminal reports for it and its character frame.
// The terminals, the simulator, the demodulator and the benchmarks all read this table:
// a new speed is one row.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace line {

// A character: a start element, the data bits (first sent = bit 0), a parity bit unless
// the parity is 'n', and the stop elements.
struct Frame {
    int dataBits = 5;
    char parity = 'n';  // 'n', 'e' or 'o'
    double stopElements = 1.5;
    constexpr bool operator==(const Frame&) const = default;
};

// Elements from one start to the next when characters follow back to back.
constexpr double frameElements(const Frame& f) {
    return 1 + f.dataBits + (f.parity == 'n' ? 0 : 1) + f.stopElements;
}

// Seconds per character at `rate` baud; 0 for no rate.
constexpr double characterSeconds(double rate, const Frame& f) {
    return rate > 0 ? frameElements(f) / rate : 0;
}

struct Speed {
    std::string_view label;  // as the status line and the saved files show it
    double baud;
    int divisor;       // of the UART's clock
    unsigned ptyRate;  // the whole rate a pseudo-terminal reports
    Frame frame;
};

inline constexpr int kUartClock = 115200;  // Hz

// baud: 5-bit ITA2 characters with one and a half stop elements.
inline constexpr Frame kIta2Frame{5, 'n', 1.5};
inline constexpr std::array<Speed, 4> kBaudotSpeeds{{
    {" 45.45 Baudot - 60 wpm", 45.45, 2534, 45, kIta2Frame},
    {" 50.00 Baudot - 66 wpm", 50.0, 2304, 50, kIta2Frame},
    {" 56.88 Baudot - 75 wpm", 56.88, 2025, 57, kIta2Frame},
    {" 75.00 Baudot -100 wpm", 75.0, 1536, 75, kIta2Frame},
}};
inline constexpr std::size_t kBaudotStartSpeed = 1;

// ia5term: 110 baud 8N2 and 300 baud 7E2.
inline constexpr std::array<Speed, 2> kAsciiSpeeds{{
    {" Ascii 110-N-8-2", 110.0, 1047, 110, {8, 'n', 2}},
    {" Ascii 300-E-7-2", 300.0, 384, 300, {7, 'e', 2}},
}};
inline constexpr std::size_t kAsciiStartSpeed = 0;

// The speeds of one terminal: ia5term's when ascii, else baud's.
std::span<const Speed> speeds(bool ascii);

// The speed a pseudo-terminal's rate stands for; nothing for a rate the terminal never sets.
std::optional<Speed> speedForPtyRate(unsigned rate, bool ascii);

// The speed of a rate given in baud, exactly (45.45) or whole (45); nothing when unknown.
std::optional<Speed> speedForBaud(double baud, bool ascii);

// The settings text that opens COM1 straight at a speed of whole stop elements (the
// ASCII speeds): "com1:300,e,7,2".
std::string settingsText(const Speed& speed);

namespace detail {
constexpr double distance(double a, double b) { return a > b ? a - b : b - a; }
// The divisor gives the rate within half a percent, and the pty reports it rounded.
constexpr bool consistent(std::span<const Speed> table) {
    for (const Speed& s : table) {
        const double rate = static_cast<double>(kUartClock) / s.divisor;
        if (distance(rate, s.baud) > s.baud * 0.005) return false;
        if (distance(s.ptyRate, s.baud) > 0.5) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::consistent(kBaudotSpeeds));
static_assert(detail::consistent(kAsciiSpeeds));
static_assert(kBaudotStartSpeed < kBaudotSpeeds.size() && kAsciiStartSpeed < kAsciiSpeeds.size());

}  // namespace line
