// The terminals' command line and environment: where the receive log goes.
#include "apps/terminal_command.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace apps {
namespace {

// Runs readTerminalCommand over a table of command lines, with the log folder from the environment
// already placed in the options. The call changes those options in place and returns a status only
// when it refuses the command line, so an empty result means the terminal may start.
const cli::Program kProgram{.name = "baud"};

TEST(TerminalCommand, LogFolderFromTheCommandLineElseTheEnvironment) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string variable;                  // RTTY_LOG as read at start
        std::optional<std::string> logFolder;  // none: the command line is refused
    };
    const std::vector<Case> cases = {
        {"neither: no log", {}, "", ""},
        {"the variable", {}, "/var/log/rtty", "/var/log/rtty"},
        {"the option, two words", {"--log", "/tmp/x"}, "", "/tmp/x"},
        {"the option, one word", {"--log=/tmp/y"}, "", "/tmp/y"},
        {"the command line wins", {"--log", "qui"}, "/var/log/rtty", "qui"},
        {"the option without its folder", {"--log"}, "", std::nullopt},
        {"an unknown option", {"--verbose"}, "", std::nullopt},
        {"an argument", {"/tmp/x"}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words{"baud"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        TerminalOptions options;
        // Set before the call, this value must survive a command line without --log and give way
        // to one that has it: /var/log/rtty becomes qui in the case with both.
        options.devices.logFolder = c.variable;
        const auto status =
            readTerminalCommand(kProgram, static_cast<int>(words.size()), argv.data(), options);
        // The negation is needed because a status means refusal: for --log alone there is a status
        // and no expected folder.
        ASSERT_EQ(!status.has_value(), c.logFolder.has_value());
        if (status) {
            EXPECT_EQ(*status, 2);
        } else {
            EXPECT_EQ(options.devices.logFolder, *c.logFolder);
        }
    }
}

}  // namespace
}  // namespace apps
