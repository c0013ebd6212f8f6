// ia5term: the ASCII RTTY terminal.
#include "apps/receive_log_files.hpp"
#include "apps/terminal_command.hpp"
#include "ascii/ascii_line.hpp"
#include "shell/main_loop.hpp"
#include "tools/tools.hpp"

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
    apps::TerminalOptions options;
    if (const auto status = apps::readTerminalCommand(kProgram, argc, argv, options))
        return *status;
    platform::posix::LinuxPlatform machine(options.devices);
    ascii::AsciiLine line;
    shell::TerminalDescription description = ascii::describeAscii(line);
    description.tools = tools::standardTools();
    shell::Terminal terminal{machine.io(), description};
    const apps::TerminalLog log(options.logFolder, "ia5term", machine.io().clock, terminal);
    const int status = shell::runTerminal(terminal);
    machine.finish();
    return status;
}
