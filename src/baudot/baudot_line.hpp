// The Baudot line of `baud`: COM1 opened at 150 baud 5N1, the real rate set through
// the UART's divisor latch, and ITA2 decoding with the letters and figures shifts.
#pragma once

#include <array>
#include <cstdint>

#include "baudot/ita2.hpp"
#include "shell/terminal.hpp"

namespace baudot {

inline constexpr std::string_view kOpenSettings = "com1:150,n,5,1";

// Divisor latch bytes per speed: 45.45, 50, 56.88 and 75 baud from the 115200 Hz clock.
inline constexpr std::array<std::uint8_t, 4> kDivisorLow = {230, 0, 233, 0};
inline constexpr std::array<std::uint8_t, 4> kDivisorHigh = {9, 9, 7, 6};

class BaudotLine : public shell::Line {
public:
    BaudotLine() : tables_(loadIta2Tables()) {}
    void enterReceive(shell::Terminal& t) const override;
    void decodeOne(shell::Terminal& t) const override;

    // Write the divisor of the selected speed into the UART's latch.
    static void programDivisor(shell::Terminal& t);

private:
    Ita2Tables tables_;
};

// The description of `baud`: its speeds, texts and files; the tools are added by the program.
shell::TerminalDescription describeBaudot(const BaudotLine& line);

}  // namespace baudot
