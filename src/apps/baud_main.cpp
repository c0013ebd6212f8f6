// baud: the Baudot RTTY terminal.
#include "baudot/baudot_line.hpp"
#include "platform/posix/linux_platform.hpp"
#include "shell/main_loop.hpp"
#include "tools/tools.hpp"

int main() {
    platform::posix::LinuxPlatform machine;
    baudot::BaudotLine line;
    shell::TerminalDescription description = baudot::describeBaudot(line);
    description.tools = tools::standardTools();
    shell::Terminal terminal{machine.io(), description};
    const int status = shell::runTerminal(terminal);
    machine.finish();
    return status;
}
