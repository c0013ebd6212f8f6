// The shared command line: what the options' table receives, and what --help,
// --version and a usage error answer, case by case.
#include "cli/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// Optional strings tell an option that was not given from one given an empty argument. The
// defaulted comparison covers the three fields.
struct Chosen {
    std::optional<std::string> port;
    std::optional<std::string> printer;
    bool fast = false;
    bool operator==(const Chosen&) const = default;
};

// One operand is allowed, so "a b" is refused with b named as the extra one. The name prova begins
// each expected error message.
const cli::Program kProgram{
    .name = "prova",
    .operands = "[FILE]",
    .summary = "A program to try the options with.",
    .epilogue = "Environment: none.\n",
    .maxOperands = 1,
};

struct ParseCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program name
    // Empty when the program should go on, 0 after help or version, 2 after a usage error.
    std::optional<int> status;
    Chosen chosen;
    std::vector<std::string> operands;
    std::string out;  // what standard output begins with
    std::string err;  // standard error, whole
};

// --fa and --pri are accepted because just one option begins with each, while --p fits both port
// and printer and is ambiguous. After -- the word --fast is an operand. The mixed cases fix the
// precedence: --help wins over --version and over too many operands, but an unknown option ahead
// of --help is still told as an error.
const std::vector<ParseCase> kParseCases = {
    {"Nothing", {}, std::nullopt, {}, {}, "", ""},
    {"ShortWithArgument",
     {"-p", "/dev/ttyUSB0"},
     std::nullopt,
     {"/dev/ttyUSB0", {}, false},
     {},
     "",
     ""},
    {"ShortJoined", {"-p/dev/ttyUSB0"}, std::nullopt, {"/dev/ttyUSB0", {}, false}, {}, "", ""},
    {"LongWithEquals",
     {"--port=rfc2217://host:2217"},
     std::nullopt,
     {"rfc2217://host:2217", {}, false},
     {},
     "",
     ""},
    {"LongSeparate", {"--printer", "out.txt"}, std::nullopt, {{}, "out.txt", false}, {}, "", ""},
    {"LongAbbreviated", {"--fa", "--pri", "lp"}, std::nullopt, {{}, "lp", true}, {}, "", ""},
    {"LastOneWins", {"-p", "a", "--port", "b"}, std::nullopt, {"b", {}, false}, {}, "", ""},
    {"OperandAmongOptions",
     {"text.txt", "--fast"},
     std::nullopt,
     {{}, {}, true},
     {"text.txt"},
     "",
     ""},
    {"DashIsAnOperand", {"-"}, std::nullopt, {}, {"-"}, "", ""},
    {"DoubleDashEndsOptions", {"--", "--fast"}, std::nullopt, {}, {"--fast"}, "", ""},
    {"Help", {"--help"}, 0, {}, {}, "Usage: prova [OPTION]... [FILE]\n", ""},
    {"HelpShort", {"-h"}, 0, {}, {}, "Usage: prova [OPTION]... [FILE]\n", ""},
    {"HelpBeforeVersion", {"--version", "--help"}, 0, {}, {}, "Usage: prova ", ""},
    {"HelpDespiteABadOperandCount", {"a", "b", "--help"}, 0, {}, {}, "Usage: prova ", ""},
    {"Version", {"--version"}, 0, {}, {}, "prova (rtty) " RTTY_VERSION "\n", ""},
    {"VersionShort", {"-V"}, 0, {}, {}, "prova (rtty) " RTTY_VERSION "\n", ""},
    {"UnknownLong",
     {"--bogus"},
     2,
     {},
     {},
     "",
     "prova: unrecognized option '--bogus'\nTry 'prova --help' for more information.\n"},
    {"UnknownShort",
     {"-x"},
     2,
     {},
     {},
     "",
     "prova: invalid option -- 'x'\nTry 'prova --help' for more information.\n"},
    {"MissingShortArgument",
     {"-p"},
     2,
     {},
     {},
     "",
     "prova: option requires an argument -- 'p'\nTry 'prova --help' for more information.\n"},
    {"MissingLongArgument",
     {"--printer"},
     2,
     {},
     {},
     "",
     "prova: option '--printer' requires an argument\nTry 'prova --help' for more "
     "information.\n"},
    {"ArgumentToASwitch",
     {"--fast=yes"},
     2,
     {},
     {},
     "",
     "prova: option '--fast' doesn't allow an argument\nTry 'prova --help' for more "
     "information.\n"},
    {"Ambiguous",
     {"--p=x"},
     2,
     {},
     {},
     "",
     "prova: option '--p=x' is ambiguous; possibilities: '--port' '--printer'\nTry 'prova "
     "--help' for more information.\n"},
    {"ErrorBeforeHelp",
     {"--bogus", "--help"},
     2,
     {},
     {},
     "",
     "prova: unrecognized option '--bogus'\nTry 'prova --help' for more information.\n"},
    {"ExtraOperand",
     {"a", "b"},
     2,
     {},
     {},
     "",
     "prova: extra operand 'b'\nTry 'prova --help' for more information.\n"},
};

struct Outcome {
    cli::Parsed parsed;
    std::string out, err;
};

// "prova" and the arguments read against the table, what it printed kept.
Outcome parseWith(std::span<const cli::Option> options, const std::vector<const char*>& arguments) {
    // Copies are needed because parse takes writable char pointers, as main receives them, and the
    // cases hold const literals.
    std::vector<std::string> words{"prova"};
    for (const char* a : arguments) words.emplace_back(a);
    std::vector<char*> argv;
    // Pointers are taken once words is complete: a later emplace_back could move the strings and
    // leave the pointers dangling.
    for (auto& w : words) argv.push_back(w.data());
    // The array ends in a null pointer as main's does; the count passed to parse leaves it out.
    argv.push_back(nullptr);
    // Both streams are captured around parse, so output on the one where a case expects none is
    // noticed too.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome o;
    o.parsed = cli::parse(kProgram, options, static_cast<int>(words.size()), argv.data());
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

TEST(CommandLine, ParsesEachCase) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        Chosen chosen;
        // The table points into chosen, so both are made anew for each case and no value lingers
        // from the previous one. fast has no argument name and is therefore a switch, which is why
        // --fast=yes is refused; a short letter of 0 means that there is none.
        const cli::Option options[] = {
            {"port", 'p', "DEVICE", "the port", &chosen.port},
            {"printer", 0, "DEST", "the printer", &chosen.printer},
            {"fast", 0, nullptr, "go fast", &chosen.fast},
        };
        const auto [parsed, out, err] = parseWith(options, c.arguments);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(out.substr(0, c.out.size()), c.out);
        // An empty expectation matches the start of any output, so silence needs its own check.
        if (c.out.empty()) {
            EXPECT_EQ(out, "");
        }
        // The targets and operands are compared only when the program would go on; after help,
        // version or an error their contents are not laid down.
        if (!c.status) {
            EXPECT_EQ(chosen, c.chosen);
            EXPECT_EQ(parsed.operands, c.operands);
        }
    }
}

// The values a program's typed targets receive: numbers in their range, whole ones for
// an int, a word a Reader takes; anything else is told as an invalid argument.
struct Values {
    // The initial values double as the defaults: an option that is not given leaves its field
    // alone, so --baud auto still goes with a mark of 2125.
    double mark = 2125;
    std::optional<double> baud;
    int channel = 1;
    bool automatic = false;
    bool operator==(const Values&) const = default;
};

struct ValueCase {
    const char* name;
    std::vector<const char*> arguments;
    std::optional<int> status;
    Values values;
    std::string err;
};

// The ranges are 100 to 20000 for mark and 1 to 999 for channel, ends included: 100 and 999 pass,
// 99.9 and 1000 do not. In FirstBadOneTold both values are bad and the channel is named, because
// it comes first on the command line although mark comes first in the table.
const std::vector<ValueCase> kValueCases = {
    {"Defaults", {}, std::nullopt, {}, ""},
    {"NumbersInRange",
     {"--mark", "1000.5", "--baud=45.45", "--channel", "2"},
     std::nullopt,
     {1000.5, 45.45, 2, false},
     ""},
    {"RangeEndsIncluded",
     {"--mark", "100", "--baud", "0", "--channel", "999"},
     std::nullopt,
     {100, 0, 999, false},
     ""},
    {"LastNumberWins", {"--mark", "900", "--mark", "800"}, std::nullopt, {800, {}, 1, false}, ""},
    {"ReaderTakesItsWord", {"--baud", "auto"}, std::nullopt, {2125, {}, 1, true}, ""},
    {"BelowTheRange",
     {"--mark", "99.9"},
     2,
     {},
     "prova: invalid argument '99.9' for '--mark'\nTry 'prova --help' for more information.\n"},
    {"AboveTheRange",
     {"--channel", "1000"},
     2,
     {},
     "prova: invalid argument '1000' for '--channel'\nTry 'prova --help' for more "
     "information.\n"},
    {"NotWhole",
     {"--channel", "1.5"},
     2,
     {},
     "prova: invalid argument '1.5' for '--channel'\nTry 'prova --help' for more "
     "information.\n"},
    {"NotANumber",
     {"--mark", "12x"},
     2,
     {},
     "prova: invalid argument '12x' for '--mark'\nTry 'prova --help' for more information.\n"},
    {"NotFinite",
     {"--mark", "inf"},
     2,
     {},
     "prova: invalid argument 'inf' for '--mark'\nTry 'prova --help' for more information.\n"},
    {"ReaderRefuses",
     {"--baud", "fast"},
     2,
     {},
     "prova: invalid argument 'fast' for '--baud'\nTry 'prova --help' for more information.\n"},
    {"FirstBadOneTold",
     {"--channel", "0", "--mark", "1"},
     2,
     {},
     "prova: invalid argument '0' for '--channel'\nTry 'prova --help' for more information.\n"},
    // Values are looked at only once the whole command line is read.
    {"HelpDespiteABadNumber", {"--mark", "1", "--help"}, 0, {}, ""},
    {"UnknownOptionBeforeABadNumber",
     {"--mark", "1", "--bogus"},
     2,
     {},
     "prova: unrecognized option '--bogus'\nTry 'prova --help' for more information.\n"},
};

TEST(CommandLine, StoresTypedValuesInTheirRanges) {
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.name);
        Values values;
        // A target is a pointer to a field, here with a range after it, or a function that reads
        // the text itself and returns false to refuse it.
        const cli::Option options[] = {
            {"mark", 0, "HZ", "mark tone", &values.mark, {100, 20000}},
            {"baud", 0, "RATE", "speed",
             [&values](const char* text) {
                 // The assignment yields true, so the word counts as accepted and baud stays
                 // empty. string_view makes this a comparison of text, not of addresses.
                 if (std::string_view(text) == "auto") return values.automatic = true;
                 double v = 0;
                 // No range is given for this option, so the reader checks for itself: 0 passes, a
                 // negative number or a word such as fast does not.
                 if (!cli::parseNumber(text, v) || v < 0) return false;
                 values.baud = v;
                 return true;
             }},
            {"channel", 0, "N", "channel", &values.channel, {1, 999}},
        };
        const auto [parsed, out, err] = parseWith(options, c.arguments);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(parsed.status, c.status);
        if (!c.status) {
            EXPECT_EQ(values, c.values);
        }
    }
}

TEST(CommandLine, HelpListsEveryOptionAndTheEpilogue) {
    std::string unused;
    // Descriptions start after 24 characters. The port option fits before that, but the one with
    // the very long name does not, so its description goes on the next line. The printer text
    // breaks after "instead", at 78 characters, since the next word would make 81. --help and
    // --version are added by helpText and are not in this table.
    const cli::Option options[] = {
        {"port", 'p', "DEVICE", "use DEVICE as COM1", &unused},
        {"printer", 0, "DEST",
         "print to the device or file DEST, appended to, instead of the one RTTY_PRINTER names",
         &unused},
        {"a-very-long-option-name", 0, "VALUE", "wrapped below", &unused},
    };
    EXPECT_EQ(cli::helpText(kProgram, options),
              "Usage: prova [OPTION]... [FILE]\n"
              "A program to try the options with.\n"
              "\n"
              "Options:\n"
              "  -p, --port=DEVICE     use DEVICE as COM1\n"
              "      --printer=DEST    print to the device or file DEST, appended to, instead\n"
              "                        of the one RTTY_PRINTER names\n"
              "      --a-very-long-option-name=VALUE\n"
              "                        wrapped below\n"
              "  -h, --help            show this help and exit\n"
              "  -V, --version         show the version and exit\n"
              "\n"
              "Environment: none.\n"
              "\n"
              "The manual page tells more: man prova\n");
}

TEST(CommandLine, VersionNamesTheLicence) {
    const std::string text = cli::versionText(kProgram);
    // RTTY_VERSION has to be a string literal to be joined to the text before it. This compares
    // the first line whole, while the licence below may stand anywhere in the text.
    EXPECT_EQ(text.substr(0, text.find('\n')), "prova (rtty) " RTTY_VERSION);
    EXPECT_NE(text.find("GPL-3.0-or-later"), std::string::npos);
}

}  // namespace
