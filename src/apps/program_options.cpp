/*
 * Settles the folder of the receive log from the command line, then ties a log in that folder to a
 * terminal. An empty folder leaves the terminal without one. The terminal holds a plain pointer to
 * the log, set on construction and cleared on destruction, so it must outlive the TerminalLog.
 */
#include "apps/program_options.hpp"

#include <getopt.h>

#include <cstdio>

#include "platform/posix/log_folder.hpp"
#include "shell/receive_log.hpp"

namespace apps {

std::optional<ProgramOptions> readProgramOptions(int argc, char** argv, std::string_view program,
                                                 const char* logVariable) {
    ProgramOptions options;
    // This is the variable's value, not its name; a --log read later replaces it, and the last
    // --log wins.
    if (logVariable != nullptr) options.logFolder = logVariable;
    const std::string name(program);
    static const option kLongOptions[] = {{"log", required_argument, nullptr, 'l'},
                                          {nullptr, 0, nullptr, 0}};
    // An error only clears this flag, so the scan goes on and the usage line comes once, after
    // every complaint.
    bool understood = true;
    optind = 0;  // a fresh scan (GNU getopt starts over at 0)
    for (int opt; (opt = getopt_long(argc, argv, "", kLongOptions, nullptr)) != -1;) {
        if (opt == 'l')
            options.logFolder = optarg;
        else
            understood = false;  // getopt_long has said which option
    }
    if (optind < argc) {
        std::fprintf(stderr, "%s: argomento inatteso: %s\n", name.c_str(), argv[optind]);
        understood = false;
    }
    if (!understood) {
        std::fprintf(stderr, "Uso: %s [--log CARTELLA]\n", name.c_str());
        return std::nullopt;
    }
    return options;
}

struct TerminalLog::Parts {
    Parts(const std::string& folder, std::string_view program, platform::Clock& clock)
        : files(folder), log(std::string(program), clock, files) {}
    // Declared before log, which is constructed with it: members are built in this order and
    // destroyed in reverse.
    platform::posix::LogFolder files;
    shell::ReceiveLog log;
};

TerminalLog::TerminalLog(const ProgramOptions& options, std::string_view program,
                         platform::Clock& clock, shell::Terminal& terminal)
    : terminal_(terminal) {
    if (options.logFolder.empty()) return;
    parts_ = std::make_unique<Parts>(options.logFolder, program, clock);
    terminal_.log = &parts_->log;
}

TerminalLog::~TerminalLog() {
    if (parts_) terminal_.log = nullptr;
}

}  // namespace apps
