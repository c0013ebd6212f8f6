/*
 * Puts the options shared by both terminals and those of one terminal into a single table, has it
 * parsed, and then settles the folders. The values land directly in the caller's TerminalOptions,
 * through pointers in the rows. The log folder has to be fixed before the working directory
 * changes, since a relative path means something else afterwards.
 */
#include "apps/terminal_command.hpp"

#include <filesystem>
#include <system_error>

namespace apps {

// The extern declaration in the header is what makes this constant visible to the programs; a
// const pointer alone would stay local to its source.
const char* const kTerminalEpilogue =
    "Environment:\n"
    "  RTTY_COM1     the serial device of the demodulator (default /dev/ttyS0), or a\n"
    "                network port: rfc2217://HOST:PORT or tcp://HOST:PORT\n"
    "  RTTY_PRINTER  a printer device or file; when unset, the default CUPS queue\n"
    "                (CUPS_SERVER, PRINTER and LPDEST choose it)\n"
    "  RTTY_LOG      the folder of the receive log, when --log is not given\n"
    "  LANGUAGE, LC_ALL, LC_MESSAGES, LANG\n"
    "                the screens' language: Italian, or English with an en locale\n";

// The rows point into options, which must therefore outlive the table.
std::vector<cli::Option> terminalOptions(TerminalOptions& options) {
    return {
        {"port", 'p', "DEVICE", "use DEVICE as COM1 (instead of RTTY_COM1)", &options.devices.com1},
        {"printer", 0, "DEST", "print to the device or file DEST (instead of RTTY_PRINTER)",
         &options.devices.printer},
        {"dir", 'C', "DIR", "work in DIR: colour file, saved texts, scratch file",
         &options.directory},
        {"log", 0, "DIR", "keep a log of all received in DIR (instead of RTTY_LOG)",
         &options.devices.logFolder},
    };
}

std::optional<int> readTerminalCommand(const cli::Program& program, int argc, char** argv,
                                       TerminalOptions& options, std::span<const cli::Option> own) {
    auto table = terminalOptions(options);
    table.insert(table.end(), own.begin(), own.end());
    const cli::Parsed parsed = cli::parse(program, table, argc, argv);
    if (parsed.status) return parsed.status;
    // Started in /home/op with --log=logs and --dir=/tmp/work, the log goes to /home/op/logs, not
    // /tmp/work/logs. If no absolute path can be made, the folder stays as given.
    if (!options.devices.logFolder.empty() && !options.directory.empty()) {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(options.devices.logFolder, error);
        if (!error) options.devices.logFolder = absolute.string();
    }
    if (!options.directory.empty() && !cli::enterDirectory(argv[0], options.directory)) return 1;
    return std::nullopt;
}

}  // namespace apps
