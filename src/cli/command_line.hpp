// The command line shared by every program: GNU options read with getopt_long, --help
// and --version answered on standard output, a bad option told on standard error in
// the GNU form. All of it happens before a program draws or touches anything.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace cli {

// The values a number option may take: from low to high, both included.
struct Range {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

// Reads an option's text the program's own way (a word such as "auto", a choice of
// values); false when the text is not one it takes.
using Reader = std::function<bool(const char* text)>;

// Where an option's value goes. A switch (bool) is set to true; a text is kept as it
// is; a number must be a whole decimal number in the option's range, and an int a whole
// one; a Reader takes the text itself.
using Target = std::variant<bool*, std::string*, std::optional<std::string>*, double*,
                            std::optional<double>*, int*, Reader>;

// One option, one row of a program's table: its long name, its short letter (0 for
// none), the name of its argument (nullptr for a switch), its line in --help, where its
// value goes, and the range of a number.
struct Option {
    const char* name;
    char letter;
    const char* argument;
    const char* help;
    Target target;
    Range range{};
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

// Reads argv against the table; --help and --version are added to every table. The
// values are stored once all of argv is read, in the order given (the last of an option
// wins): a value its target does not take is a usage error, "invalid argument".
Parsed parse(const Program& program, std::span<const Option> options, int argc, char** argv);

// The texts of --help and --version.
std::string helpText(const Program& program, std::span<const Option> options);
std::string versionText(const Program& program);

// The line after a usage error of a program's own ("Try 'PROG --help' ..."); 2, the
// status to end with.
int usageError(const char* invokedAs);
// A usage error the program finds itself: "PROG: reason", then that line; 2.
int usageError(const char* invokedAs, const std::string& reason);

// A whole decimal number, such as an option's value; false when `text` is none.
bool parseNumber(const char* text, double& out);

// Changes to `directory` (-C, --dir); false, with the reason on standard error, when it
// cannot. invokedAs names the program in the message.
bool enterDirectory(const char* invokedAs, const std::string& directory);

}  // namespace cli
