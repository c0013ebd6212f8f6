// The ASCII line of `ia5term`: COM1 opened straight at 110 baud 8N2 or 300 baud 7E2 by
// its settings text alone, and 7-bit character handling with no shift state.
#pragma once

#include "shell/terminal.hpp"

namespace ascii {

class AsciiLine : public shell::Line {
  public:
    void enterReceive(shell::Terminal& t) override;
    void decodeOne(shell::Terminal& t) override;
};

// The description of `ia5term`: its speeds, texts and files; the tools are added by the program.
shell::TerminalDescription describeAscii(AsciiLine& line);

}  // namespace ascii
