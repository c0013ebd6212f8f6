// baud: the Baudot RTTY terminal.
#include <cstdlib>

#include "apps/program_options.hpp"
#include "baudot/baudot_line.hpp"
#include "platform/posix/linux_platform.hpp"
#include "shell/main_loop.hpp"
#include "tools/tools.hpp"

int main(int argc, char** argv) {
    const auto options = apps::readProgramOptions(argc, argv, "baud", std::getenv("RTTY_LOG"));
    if (!options) return 2;
    platform::posix::LinuxPlatform machine;
    baudot::BaudotLine line;
    shell::TerminalDescription description = baudot::describeBaudot(line);
    description.tools = tools::standardTools();
    shell::Terminal terminal{machine.io(), description};
    const apps::TerminalLog log(*options, "baud", machine.io().clock, terminal);
    const int status = shell::runTerminal(terminal);
    machine.finish();
    return status;
}
