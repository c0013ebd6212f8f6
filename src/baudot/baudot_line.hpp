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

enum class Shift { Letters, Figures };

class BaudotLine : public shell::Line {
  public:
    void enterReceive(shell::Terminal& t) override;
    void decodeOne(shell::Terminal& t) override;
    void reset() override { shift_ = Shift::Letters; }
    void toggleShift() override;
    std::string_view shiftLabel() const override;

    Shift shift() const { return shift_; }

    // Write the divisor of the selected speed into the UART's latch.
    static void programDivisor(shell::Terminal& t);

  private:
    Shift shift_ = Shift::Letters;
};

// The description of `baud`: its speeds, texts and files; the tools are added by the program.
shell::TerminalDescription describeBaudot(BaudotLine& line);

}  // namespace baudot
