// baud: the Baudot RTTY terminal.
#include "apps/terminal_program.hpp"
#include "baudot/baudot_line.hpp"

namespace {

const cli::Program kProgram{
    .name = "baud",
    .summary =
        "Receive 5-bit Baudot (ITA2) radio-teletype from the demodulator on COM1 at\n"
        "45.45, 50, 56.88 or 75 baud, full screen; review, save and print the text.",
    .epilogue = apps::kTerminalEpilogue,
};

}  // namespace

int main(int argc, char** argv) {
    // The option below stores through a pointer into this object, so it is declared first and
    // lives until the terminal program returns.
    baudot::BaudotLine line;
    const cli::Option own[] = {
        {"unshift-on-space", 0, nullptr,
         "a blank in figures returns to letters (for senders that send no letters shift "
         "after one)",
         &line.unshiftOnSpace},
    };
    // The description is made before the call reads the command line, so unshiftOnSpace still has
    // its initial value at that moment.
    return apps::runTerminalProgram(kProgram, argc, argv, baudot::describeBaudot(line), own);
}
