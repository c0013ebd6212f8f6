/*
 * Runs a terminal from its command line to its exit status. The options come first, so help or a
 * usage error returns before the machine is built from the device names; the shared terminal then
 * runs on the machine's input and output, and the machine is finished after it.
 */
#include "apps/terminal_program.hpp"

#include <cstdio>

#include "apps/terminal_command.hpp"
#include "shell/main_loop.hpp"
#include "shell/system_words.hpp"
#include "tools/tools.hpp"

namespace apps {

int runTerminalProgram(const cli::Program& program, int argc, char** argv,
                       shell::TerminalDescription description, std::span<const cli::Option> own) {
    TerminalOptions options;
    if (const auto status = readTerminalCommand(program, argc, argv, options, own)) return *status;
    platform::posix::LinuxPlatform machine(shell::tooSmallWords, options.devices);
    if (!machine.started()) {
        std::fprintf(stderr, "%s: %s\n", program.name,
                     shell::standardErrorWords(machine.started()).c_str());
        return 1;
    }
    // The description is a copy, so these additions do not reach the caller's.
    description.tools = tools::standardTools();
    description.logName = program.name;
    shell::Terminal terminal{machine.io(), description};
    const int status = shell::runTerminal(terminal);
    machine.finish();
    return status;
}

}  // namespace apps
