// The whole run of a terminal program: its command line, the Linux machine, the
// buffer tools and the receive log around the shared terminal, for either line.
#pragma once

#include "apps/terminal_command.hpp"  // kTerminalEpilogue for the programs
#include "cli/command_line.hpp"
#include "shell/terminal.hpp"

namespace apps {

// The exit status of the terminal that `description` describes (its line living as
// long as the call), or of its command line when that ends the program at once;
// `own`: the terminal's own options, after the shared ones.
int runTerminalProgram(const cli::Program& program, int argc, char** argv,
                       shell::TerminalDescription description,
                       std::span<const cli::Option> own = {});

}  // namespace apps
