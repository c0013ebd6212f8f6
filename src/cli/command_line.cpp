/*
 * Turns argv into stored option values and operands, or into a status to end with. The caller's
 * option table drives two things: parse builds getopt_long's own table and letter string from it,
 * and helpText prints it in the same order. parse works in stages: it collects every option,
 * answers help or version, checks the operand count, and only then lets store convert and write
 * the values. A status left empty means the program should run on; usage errors go to standard
 * error and give 2.
 */
#include "cli/command_line.hpp"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace cli {

namespace {

// These values lie above any char, so an option without a letter cannot be confused with one that
// has a letter.
constexpr int kHelp = 256;  // getopt_long values of the options without a letter start here
constexpr int kVersion = 257;
constexpr int kFirstUnlettered = 258;

constexpr const char* kLicence =
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

void emit(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

constexpr std::size_t kHelpColumn = 24;
constexpr std::size_t kHelpWidth = 79;  // --help fits an 80-column terminal

// "  -p, --port=DEVICE" or "      --printer=DEST", padded to the help column.
std::string optionColumn(const char* name, char letter, const char* argument) {
    std::string column = letter != 0 ? std::string("  -") + letter + ", " : std::string(6, ' ');
    column += "--";
    column += name;
    if (argument != nullptr) column += std::string("=") + argument;
    // At least two blanks must separate the option from its help: "  -p, --port=DEVICE" has 19
    // characters and gets 5 blanks, while one longer than 22 puts its help on the next line.
    column += column.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - column.size(), ' ')
                                               : std::string("\n") + std::string(kHelpColumn, ' ');
    return column;
}

// An option's help after its column, broken between words so that every line ends by
// kHelpWidth, the lines after the first indented to the help column.
std::string wrappedHelp(const std::string& help) {
    std::string text, line;
    std::size_t at = 0;
    while (at < help.size()) {
        const std::size_t space = help.find(' ', at);
        const std::string word =
            help.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? help.size() : space + 1;
        // The 1 is the blank before the word, so a line of help holds at most 79 - 24 = 55
        // characters. A longer single word is not split: it stands alone and overruns.
        if (!line.empty() && kHelpColumn + line.size() + 1 + word.size() > kHelpWidth) {
            text += line + "\n" + std::string(kHelpColumn, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return text + line + "\n";
}

// Stores an option's value (text is nullptr for a switch) in its target; false when the
// target does not take it.
bool store(const Option& o, const char* text) {
    return std::visit(
        [&](auto target) -> bool {
            using T = decltype(target);
            if constexpr (std::is_same_v<T, bool*>) {
                *target = true;
                return true;
            } else if constexpr (std::is_same_v<T, std::string*> ||
                                 std::is_same_v<T, std::optional<std::string>*>) {
                *target = text;
                return true;
            } else if constexpr (std::is_same_v<T, Reader>) {
                return target(text);
            } else {
                double v = 0;
                // The range check includes both ends and comes before any write, so a refused
                // number leaves the target as it was.
                if (!parseNumber(text, v) || v < o.range.low || v > o.range.high) return false;
                if constexpr (std::is_same_v<T, int*>) {
                    constexpr double kLow = std::numeric_limits<int>::min();
                    constexpr double kHigh = std::numeric_limits<int>::max();
                    // An int target takes "1e3" as 1000 but refuses "2.5". The limits of int are
                    // tested here as well because the default range is infinite and converting a
                    // double that does not fit is undefined.
                    if (v != std::floor(v) || v < kLow || v > kHigh) return false;
                    *target = static_cast<int>(v);
                } else {
                    *target = v;
                }
                return true;
            }
        },
        o.target);
}

}  // namespace

std::string helpText(const Program& program, std::span<const Option> options) {
    std::string text = std::string("Usage: ") + program.name + " [OPTION]...";
    // Empty texts are skipped by looking at their first character, so operands, summary and
    // epilogue may be "" but not nullptr.
    if (*program.operands != '\0') text += std::string(" ") + program.operands;
    text += "\n";
    if (*program.summary != '\0') text += std::string(program.summary) + "\n";
    text += "\nOptions:\n";
    for (const Option& o : options)
        text += optionColumn(o.name, o.letter, o.argument) + wrappedHelp(o.help);
    text += optionColumn("help", 'h', nullptr) + "show this help and exit\n";
    text += optionColumn("version", 'V', nullptr) + "show the version and exit\n";
    if (*program.epilogue != '\0') text += std::string("\n") + program.epilogue;
    text += std::string("\nThe manual page tells more: man ") + program.name + "\n";
    return text;
}

std::string versionText(const Program& program) {
    // RTTY_VERSION is joined to its neighbours as adjacent literals, so it must be a string
    // literal.
    return std::string(program.name) + " (rtty) " RTTY_VERSION "\n" + kLicence;
}

Parsed parse(const Program& program, std::span<const Option> options, int argc, char** argv) {
    // getopt's own messages are the GNU form: "baud: unrecognized option '--x'".
    std::string letters = "hV";
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const Option& o = options[i];
        const int has = o.argument != nullptr ? required_argument : no_argument;
        // The value getopt_long hands back identifies the row: the letter if there is one, else
        // 258 plus the index, so an unlettered option at index 2 gives 260. byValue repeats this
        // formula and must change with it.
        const int value = o.letter != 0 ? o.letter : kFirstUnlettered + static_cast<int>(i);
        table.push_back({o.name, has, nullptr, value});
        if (o.letter != 0) letters += std::string(1, o.letter) + (o.argument ? ":" : "");
    }
    table.push_back({"help", no_argument, nullptr, kHelp});
    table.push_back({"version", no_argument, nullptr, kVersion});
    // getopt_long finds the end of the table by this row of zeros.
    table.push_back({nullptr, 0, nullptr, 0});

    const auto byValue = [&](int value) -> const Option* {
        for (std::size_t i = 0; i < options.size(); ++i) {
            const Option& o = options[i];
            if (value == (o.letter != 0 ? o.letter : kFirstUnlettered + static_cast<int>(i)))
                return &o;
        }
        return nullptr;
    };

    Parsed parsed;
    // The text pointers come from optarg and point into argv, so they stay valid after the loop
    // without a copy.
    std::vector<std::pair<const Option*, const char*>> given;  // stored once all is read
    optind = 0;  // start afresh (GNU), also when parse runs more than once
    opterr = 1;
    bool help = false, version = false;
    for (;;) {
        const int c = getopt_long(argc, argv, letters.c_str(), table.data(), nullptr);
        if (c == -1) break;
        if (c == 'h' || c == kHelp) {
            help = true;
        } else if (c == 'V' || c == kVersion) {
            version = true;
        } else if (c == '?') {
            // getopt has told what is wrong, naming the program and the option.
            (void)usageError(argv[0]);
            // An unknown option ends the reading here, even if --help follows it; an unsuitable
            // value such as a word for a number is not noticed until the store loop.
            parsed.status = 2;
            return parsed;
        } else if (const Option* o = byValue(c)) {
            given.emplace_back(o, o->argument != nullptr ? optarg : nullptr);
        }
    }
    if (help || version) {
        // --help wins over --version, as in GNU programs; the rest is not looked at.
        emit(stdout, help ? helpText(program, options) : versionText(program));
        parsed.status = 0;
        return parsed;
    }
    // getopt_long has by default moved the operands behind the options, so they run from optind to
    // the end.
    for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[i]);
    if (parsed.operands.size() > program.maxOperands) {
        parsed.status =
            usageError(argv[0], "extra operand '" + parsed.operands[program.maxOperands] + "'");
        return parsed;
    }
    // Storing in order lets a repeated option overwrite its earlier value. The loop stops at the
    // first refusal, with the values before it already stored.
    for (const auto& [o, text] : given) {
        if (store(*o, text)) continue;
        parsed.status = usageError(
            argv[0], std::string("invalid argument '") + text + "' for '--" + o->name + "'");
        return parsed;
    }
    return parsed;
}

int usageError(const char* invokedAs) {
    std::fprintf(stderr, "Try '%s --help' for more information.\n", invokedAs);
    return 2;
}

int usageError(const char* invokedAs, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", invokedAs, reason.c_str());
    return usageError(invokedAs);
}

bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    out = std::strtod(text, &end);
    // Refuses text without a number (end has not moved), trailing characters as in "12x", and
    // "inf" or "nan". out is overwritten even when the result is false.
    return errno == 0 && end != text && *end == '\0' && std::isfinite(out);
}

bool enterDirectory(const char* invokedAs, const std::string& directory) {
    // The change holds for the whole process: relative paths used afterwards start from the new
    // directory.
    if (::chdir(directory.c_str()) == 0) return true;
    std::fprintf(stderr, "%s: cannot change to directory '%s': %s\n", invokedAs, directory.c_str(),
                 std::strerror(errno));
    return false;
}

}  // namespace cli
