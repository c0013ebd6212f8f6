// What the two terminals take from the command line and the environment: the folder
// of the receive log, from --log DIR or else RTTY_LOG.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "shell/terminal.hpp"

namespace apps {

struct ProgramOptions {
    std::string logFolder;  // empty: no log
};

// The options of `program`; none (after telling why and how on stderr) when the
// command line is not understood.
std::optional<ProgramOptions> readProgramOptions(int argc, char** argv, std::string_view program,
                                                 const char* logVariable);

// The receive log of a terminal in the folder asked for, fed by the terminal while
// this lives; nothing when no folder was asked for.
class TerminalLog {
  public:
    TerminalLog(const ProgramOptions& options, std::string_view program, platform::Clock& clock,
                shell::Terminal& terminal);
    ~TerminalLog();
    TerminalLog(const TerminalLog&) = delete;
    TerminalLog& operator=(const TerminalLog&) = delete;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    shell::Terminal& terminal_;
};

}  // namespace apps
