// ia5term: the ASCII RTTY terminal.
#include "apps/terminal_program.hpp"
#include "ascii/ascii_line.hpp"

namespace {

const cli::Program kProgram{
    .name = "ia5term",
    .summary =
        "Receive ASCII (IA5) radio-teletype from the demodulator on COM1 at 110 baud\n"
        "(8N2) or 300 baud (7E2), full screen; review, save and print the text.",
    .epilogue = apps::kTerminalEpilogue,
};

}  // namespace

int main(int argc, char** argv) {
    ascii::AsciiLine line;
    // This terminal passes no options of its own; the exit status is whatever the shared terminal
    // program returns.
    return apps::runTerminalProgram(kProgram, argc, argv, ascii::describeAscii(line));
}
