// ia5term: the ASCII RTTY terminal.
#include "ascii/ascii_line.hpp"
#include "platform/posix/linux_platform.hpp"
#include "shell/main_loop.hpp"
#include "tools/tools.hpp"

int main() {
    platform::posix::LinuxPlatform machine;
    ascii::AsciiLine line;
    shell::TerminalDescription description = ascii::describeAscii(line);
    description.tools = tools::standardTools();
    shell::Terminal terminal{machine.io(), description};
    const int status = shell::runTerminal(terminal);
    machine.finish();
    return status;
}
