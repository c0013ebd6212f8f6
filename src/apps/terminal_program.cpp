#include "apps/terminal_program.hpp"

#include "apps/terminal_command.hpp"
#include "shell/main_loop.hpp"
#include "tools/tools.hpp"

namespace apps {

int runTerminalProgram(const cli::Program& program, int argc, char** argv,
                       shell::TerminalDescription description) {
    TerminalOptions options;
    if (const auto status = readTerminalCommand(program, argc, argv, options)) return *status;
    platform::posix::LinuxPlatform machine(options.devices);
    description.tools = tools::standardTools();
    description.logName = program.name;
    shell::Terminal terminal{machine.io(), description};
    const int status = shell::runTerminal(terminal);
    machine.finish();
    return status;
}

}  // namespace apps
