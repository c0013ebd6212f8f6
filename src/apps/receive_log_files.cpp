/*
 * Keeps a receive log attached to a terminal from construction to destruction, provided a folder
 * is given; the terminal must outlive this object.
 */
#include "apps/receive_log_files.hpp"

#include "platform/posix/log_folder.hpp"
#include "shell/receive_log.hpp"

namespace apps {

struct TerminalLog::Files {
    Files(const std::string& folder, std::string_view program, platform::Clock& clock)
        : days(folder), log(std::string(program), clock, days) {}
    platform::posix::LogFolder days;
    shell::ReceiveLog log;
};

TerminalLog::TerminalLog(const std::string& folder, std::string_view program,
                         platform::Clock& clock, shell::Terminal& terminal)
    : terminal_(terminal) {
    if (folder.empty()) return;
    files_ = std::make_unique<Files>(folder, program, clock);
    terminal_.log = &files_->log;
}

TerminalLog::~TerminalLog() {
    // The pointer is cleared before files_ is destroyed, so the terminal is not left with a
    // dangling log.
    if (files_) terminal_.log = nullptr;
}

}  // namespace apps
