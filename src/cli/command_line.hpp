// The command line shared by every program: GNU options read with getopt_long, --help
// and --version answered on standard output, a bad option told on standard error in
// the GNU form. All of it happens before a program draws or touches anything.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cli {

// One option, one row of a program's table: its long name, its short letter (0 for
// none), the name of its argument (nullptr for a switch), its line in --help, and
// what to do with it (given the argument, or nullptr for a switch).
struct Option {
    const char* name;
    char letter;
    const char* argument;
    const char* help;
    std::function<void(const char* value)> take;
};

// What --help and --version tell about a program.
struct Program {
    const char* name;             // "baud"
    const char* operands = "";    // after "[OPTION]..." in the usage line, e.g. "[FILE | -]"
    const char* summary = "";     // what the program does, one or two sentences
    const char* epilogue = "";    // after the options: environment, examples
    std::size_t maxOperands = 0;  // operands beyond these are a usage error
};

// The outcome: either run on with the operands, or end now with `status` (0 after
// --help or --version, 2 after a usage error).
struct Parsed {
    std::optional<int> status;
    std::vector<std::string> operands;
};

// Reads argv against the table; --help and --version are added to every table.
Parsed parse(const Program& program, std::span<const Option> options, int argc, char** argv);

// The texts of --help and --version.
std::string helpText(const Program& program, std::span<const Option> options);
std::string versionText(const Program& program);

// The line after a usage error of a program's own ("Try 'PROG --help' ..."); 2, the
// status to end with.
int usageError(const char* invokedAs);

// A whole decimal number, such as an option's value; false when `text` is none.
bool parseNumber(const char* text, double& out);

// Changes to `directory` (-C, --dir); false, with the reason on standard error, when it
// cannot. invokedAs names the program in the message.
bool enterDirectory(const char* invokedAs, const std::string& directory);

}  // namespace cli
