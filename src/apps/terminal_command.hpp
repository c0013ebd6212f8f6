// The command line of the two terminals: the options they share, read before the
// console starts, so that nothing is drawn or touched when the program only answers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "platform/posix/linux_platform.hpp"

namespace apps {

struct TerminalOptions {
    platform::posix::DeviceNames devices = platform::posix::DeviceNames::fromEnvironment();
    std::string directory;  // empty: the current directory
};

// The options of both terminals, one row each.
std::vector<cli::Option> terminalOptions(TerminalOptions& options);

// Reads the command line and enters the working directory (a relative log folder is
// taken from where the program was started), with the rows of a terminal's own
// options after the shared ones. The status to end with at once, or nothing when the
// terminal is to run.
std::optional<int> readTerminalCommand(const cli::Program& program, int argc, char** argv,
                                       TerminalOptions& options,
                                       std::span<const cli::Option> own = {});

// What follows the options in both terminals' --help.
extern const char* const kTerminalEpilogue;

}  // namespace apps
