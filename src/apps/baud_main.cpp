// baud: the Baudot RTTY terminal.
#include "apps/receive_log_files.hpp"
#include "apps/terminal_command.hpp"
#include "baudot/baudot_line.hpp"
#include "shell/main_loop.hpp"
#include "tools/tools.hpp"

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
    apps::TerminalOptions options;
    if (const auto status = apps::readTerminalCommand(kProgram, argc, argv, options))
        return *status;
    platform::posix::LinuxPlatform machine(options.devices);
    baudot::BaudotLine line;
    shell::TerminalDescription description = baudot::describeBaudot(line);
    description.tools = tools::standardTools();
    shell::Terminal terminal{machine.io(), description};
    const apps::TerminalLog log(options.logFolder, "baud", machine.io().clock, terminal);
    const int status = shell::runTerminal(terminal);
    machine.finish();
    return status;
}
