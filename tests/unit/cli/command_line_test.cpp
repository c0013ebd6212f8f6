// The shared command line: what the options' table receives, and what --help,
// --version and a usage error answer, case by case.
#include "cli/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Chosen {
    std::optional<std::string> port;
    std::optional<std::string> printer;
    bool fast = false;
    bool operator==(const Chosen&) const = default;
};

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
    std::optional<int> status;
    Chosen chosen;
    std::vector<std::string> operands;
    std::string out;  // what standard output begins with
    std::string err;  // standard error, whole
};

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

TEST(CommandLine, ParsesEachCase) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        Chosen chosen;
        const cli::Option options[] = {
            {"port", 'p', "DEVICE", "the port", [&](const char* v) { chosen.port = v; }},
            {"printer", 0, "DEST", "the printer", [&](const char* v) { chosen.printer = v; }},
            {"fast", 0, nullptr, "go fast", [&](const char*) { chosen.fast = true; }},
        };
        std::vector<std::string> words{"prova"};
        for (const char* a : c.arguments) words.emplace_back(a);
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const cli::Parsed parsed =
            cli::parse(kProgram, options, static_cast<int>(words.size()), argv.data());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(out.substr(0, c.out.size()), c.out);
        if (c.out.empty()) {
            EXPECT_EQ(out, "");
        }
        if (!c.status) {
            EXPECT_EQ(chosen, c.chosen);
            EXPECT_EQ(parsed.operands, c.operands);
        }
    }
}

TEST(CommandLine, HelpListsEveryOptionAndTheEpilogue) {
    const cli::Option options[] = {
        {"port", 'p', "DEVICE", "use DEVICE as COM1", [](const char*) {}},
        {"printer", 0, "DEST",
         "print to the device or file DEST, appended to, instead of the one RTTY_PRINTER names",
         [](const char*) {}},
        {"a-very-long-option-name", 0, "VALUE", "wrapped below", [](const char*) {}},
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
    EXPECT_EQ(text.substr(0, text.find('\n')), "prova (rtty) " RTTY_VERSION);
    EXPECT_NE(text.find("GPL-3.0-or-later"), std::string::npos);
}

}  // namespace
