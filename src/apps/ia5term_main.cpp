// ia5term: the ASCII RTTY terminal.
#include <cstdlib>

#include "apps/program_options.hpp"
#include "ascii/ascii_line.hpp"
#include "platform/posix/linux_platform.hpp"
#include "shell/main_loop.hpp"
#include "tools/tools.hpp"

int main(int argc, char** argv) {
    const auto options = apps::readProgramOptions(argc, argv, "ia5term", std::getenv("RTTY_LOG"));
    if (!options) return 2;
    platform::posix::LinuxPlatform machine;
    ascii::AsciiLine line;
    shell::TerminalDescription description = ascii::describeAscii(line);
    description.tools = tools::standardTools();
    shell::Terminal terminal{machine.io(), description};
    const apps::TerminalLog log(*options, "ia5term", machine.io().clock, terminal);
    const int status = shell::runTerminal(terminal);
    machine.finish();
    return status;
}
