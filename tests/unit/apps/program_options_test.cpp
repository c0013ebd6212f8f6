// The terminals' command line and environment: where the receive log goes.
#include "apps/program_options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace apps {
namespace {

// Runs readProgramOptions over a table of command lines and values of the variable, and compares
// the log folder it returns. Each case becomes an argv with the program name in front, and a
// refused command line is expected to return no options at all.
TEST(ProgramOptions, LogFolderFromTheCommandLineElseTheEnvironment) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* variable;                  // RTTY_LOG, or none
        // An empty string and nullopt differ: the first is an accepted command line without a log,
        // the second a refusal.
        std::optional<std::string> logFolder;  // none: the command line is refused
    };
    const std::vector<Case> cases = {
        {"neither: no log", {}, nullptr, ""},
        {"the variable", {}, "/var/log/rtty", "/var/log/rtty"},
        {"an empty variable: no log", {}, "", ""},
        {"the option, two words", {"--log", "/tmp/x"}, nullptr, "/tmp/x"},
        {"the option, one word", {"--log=/tmp/y"}, nullptr, "/tmp/y"},
        {"the command line wins", {"--log", "qui"}, "/var/log/rtty", "qui"},
        {"the option without its folder", {"--log"}, nullptr, std::nullopt},
        {"an unknown option", {"--verbose"}, nullptr, std::nullopt},
        {"an argument", {"/tmp/x"}, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words{"baud"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // The count leaves out the closing null pointer: for --log /tmp/x it is 3, and argv[3] is
        // null.
        const auto options =
            readProgramOptions(static_cast<int>(words.size()), argv.data(), "baud", c.variable);
        // Stops here on a mismatch, so the expected folder is dereferenced below only when it
        // holds a value.
        ASSERT_EQ(options.has_value(), c.logFolder.has_value());
        if (options) {
            EXPECT_EQ(options->logFolder, *c.logFolder);
        }
    }
}

}  // namespace
}  // namespace apps
