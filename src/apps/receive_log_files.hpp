// The receive log of a terminal, in the day files of a folder, fed by the terminal
// while this lives.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "shell/terminal.hpp"

namespace apps {

class TerminalLog {
  public:
    // No log when `folder` is empty.
    TerminalLog(const std::string& folder, std::string_view program, platform::Clock& clock,
                shell::Terminal& terminal);
    ~TerminalLog();
    TerminalLog(const TerminalLog&) = delete;
    TerminalLog& operator=(const TerminalLog&) = delete;

  private:
    struct Files;
    std::unique_ptr<Files> files_;
    shell::Terminal& terminal_;
};

}  // namespace apps
