// Every installed program answers --help and --version, and refuses a bad option, the
// GNU way and without a terminal: nothing drawn, no file made in its directory. The
// same test checks the built programs and, from the package test, the installed ones
// (RTTY_TEST_BIN_DIR names their folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace programs {
namespace {

using testing_support::ProgramRun;
using testing_support::runProgram;

// Runs each program as a child process in a fresh temporary directory and checks its exit status,
// standard output, standard error and that directory afterwards. The program names come from a
// build-time list and the folder from binDir(). The main test walks a table of cases whose texts
// hold marks, which fill() replaces for the program at hand; one mark needs an option found by
// reading the program's own --help. The other tests check the help's width, the licence in
// --version and the refusal of an absent working directory.
std::vector<std::string> installedPrograms() {
    std::vector<std::string> names;
    std::istringstream list(RTTY_INSTALLED_PROGRAMS);  // "baud,ia5term,..."
    // Two commas in a row give an empty piece; kept, it would make the folder itself the path to
    // run.
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

// A variable set to the empty string counts as unset; otherwise the paths would start at the root,
// as in "/baud".
std::string binDir() {
    const char* dir = std::getenv("RTTY_TEST_BIN_DIR");
    return dir != nullptr && *dir != '\0' ? dir : RTTY_BIN_DIR;
}

// The first option that takes an argument, as the program's --help lists it
// ("--port=DEVICE" gives "--port"); empty when it has none.
std::string optionWithArgument(const std::string& path) {
    testing_support::TempDir dir;
    const std::string help = runProgram(path, {"--help"}, dir.path().string()).out;
    const std::size_t from = help.find("\nOptions:\n");
    if (from == std::string::npos) return "";
    // Stops at the blank line that ends the option list, so an '=' in later text is not taken for
    // an option's. With no blank line the count is huge and substr takes all that is left.
    const std::string options = help.substr(from, help.find("\n\n", from + 1) - from);
    const std::size_t equals = options.find('=');
    if (equals == std::string::npos) return "";
    // Searching backwards from the '=' finds the nearest "--": in "-p, --port=DEVICE" it skips the
    // short form and gives "--port".
    const std::size_t start = options.rfind("--", equals);
    return start == std::string::npos ? "" : options.substr(start, equals - start);
}

// outStart is compared as a prefix and err as a whole. There must be at least one argument, since
// the test looks at the first.
struct Expected {
    const char* name;
    std::vector<std::string> arguments;  // "%o": the option that needs an argument
    int status;
    std::string outStart;  // "%p" stands for the program's name, "%a" for its path
    std::string err;
};

// RTTY_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
// Status 2 marks a usage error, 0 an answered request.
const std::vector<Expected> kCases = {
    {"Help", {"--help"}, 0, "Usage: %p [OPTION]...", ""},
    {"HelpShort", {"-h"}, 0, "Usage: %p [OPTION]...", ""},
    {"Version", {"--version"}, 0, "%p (rtty) " RTTY_VERSION "\n", ""},
    {"VersionShort", {"-V"}, 0, "%p (rtty) " RTTY_VERSION "\n", ""},
    {"UnknownOption",
     {"--no-such-option"},
     2,
     "",
     "%a: unrecognized option '--no-such-option'\nTry '%a --help' for more information.\n"},
    {"UnknownLetter",
     {"-Z"},
     2,
     "",
     "%a: invalid option -- 'Z'\nTry '%a --help' for more information.\n"},
    {"MissingArgument",
     {"%o"},
     2,
     "",
     "%a: option '%o' requires an argument\nTry '%a --help' for more information.\n"},
};

// Each search starts again from the front, so a value must not contain its own mark, or the loop
// would not end. Marks are replaced in the order listed: "%a: option '%o'" becomes "/x/baud:
// option '%o'", then "/x/baud: option '--port'".
std::string fill(std::string text, const std::string& program, const std::string& path,
                 const std::string& option) {
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"%p", program}, {"%a", path}, {"%o", option}})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), value);
    return text;
}

TEST(InstalledPrograms, AnswerHelpVersionAndBadOptionsWithoutATerminal) {
    const auto names = installedPrograms();
    // With an empty list the loop below would pass without running anything.
    ASSERT_FALSE(names.empty());
    for (const std::string& program : names) {
        const std::string path = binDir() + "/" + program;
        const std::string withArgument = optionWithArgument(path);
        for (const Expected& c : kCases) {
            SCOPED_TRACE(program + " " + c.name);
            // A program with no such option skips just this case.
            if (c.arguments.front() == "%o" && withArgument.empty()) continue;
            std::vector<std::string> arguments;
            for (const auto& a : c.arguments)
                arguments.push_back(fill(a, program, path, withArgument));
            testing_support::TempDir dir;
            const ProgramRun run = runProgram(path, arguments, dir.path().string());
            EXPECT_EQ(run.status, c.status);
            const std::string outStart = fill(c.outStart, program, path, withArgument);
            EXPECT_EQ(run.out.substr(0, outStart.size()), outStart);
            // An empty prefix matches any output, so silence needs its own check.
            if (outStart.empty()) {
                EXPECT_EQ(run.out, "");  // nothing drawn
            }
            EXPECT_EQ(run.err, fill(c.err, program, path, withArgument));
            EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a file was made";
        }
    }
}

// Every line of --help fits an 80-column terminal.
TEST(InstalledPrograms, HelpFitsEightyColumns) {
    for (const std::string& program : installedPrograms()) {
        SCOPED_TRACE(program);
        testing_support::TempDir dir;
        const ProgramRun run =
            runProgram(binDir() + "/" + program, {"--help"}, dir.path().string());
        ASSERT_EQ(run.status, 0);
        std::istringstream lines(run.out);
        // getline drops the newline, so 79 bytes leave the last column free.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    }
}

TEST(InstalledPrograms, VersionNamesTheLicence) {
    for (const std::string& program : installedPrograms()) {
        SCOPED_TRACE(program);
        testing_support::TempDir dir;
        const ProgramRun run =
            runProgram(binDir() + "/" + program, {"--version"}, dir.path().string());
        EXPECT_NE(run.out.find("GPL-3.0-or-later"), std::string::npos) << run.out;
    }
}

// The name "absent" is relative to the new, empty directory the program runs in, so it cannot
// exist. The status is 1 here, against 2 for a bad option.
TEST(InstalledPrograms, AMissingWorkingDirectoryIsToldAndNothingStarts) {
    for (const std::string program : {"baud", "ia5term", "colore"}) {
        SCOPED_TRACE(program);
        testing_support::TempDir dir;
        const std::string path = binDir() + "/" + program;
        const ProgramRun run = runProgram(path, {"-C", "absent"}, dir.path().string());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, path +
                               ": cannot change to directory 'absent': No such file or "
                               "directory\n");
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

}  // namespace
}  // namespace programs
