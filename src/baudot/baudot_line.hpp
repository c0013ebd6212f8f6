// The Baudot line of `baud`: COM1 opened at 150 baud 5N1, the real rate set through
// the UART's divisor latch, and the ITA2 decoder's output shown in the text window.
#pragma once

#include "line/ita2_decoder.hpp"
#include "shell/terminal.hpp"

namespace baudot {

// COM1 opens at 150 baud; the divisor of the selected speed then sets the real rate.
inline constexpr std::string_view kOpenSettings = "com1:150,n,5,1";

class BaudotLine : public shell::Line {
  public:
    void enterReceive(shell::Terminal& t) override;
    void decodeOne(shell::Terminal& t) override;
    void reset() override { decoder_.setShift(line::Shift::Letters); }
    void toggleShift() override;
    std::string_view shiftLabel() const override;

    line::Shift shift() const { return decoder_.shift(); }

    // --unshift-on-space: a blank in figures returns to letters, for senders that send
    // no letters shift after one. Off: only the shift codes (and F9) change the case.
    bool unshiftOnSpace = false;

    // Write the divisor of the selected speed into the UART's latch.
    static void programDivisor(shell::Terminal& t);

  private:
    line::Ita2Decoder decoder_;
};

// The description of `baud`: its speeds, texts and files; the tools are added by the program.
shell::TerminalDescription describeBaudot(BaudotLine& line);

}  // namespace baudot
