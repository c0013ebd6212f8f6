// The program ended by a signal while it receives: the terminal is given back as it
// was (the same stty settings, the alternate screen left), the port's lock file is
// removed and the line's settings are put back, and the program is gone within 2 s.
#include <gtest/gtest.h>

#include "faults_support.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

namespace fs = std::filesystem;

struct Ending {
    const char* name;
    int signal;
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

// The settings of a pty's slave as the master sees them.
struct LineSettings {
    tcflag_t iflag = 0, oflag = 0, cflag = 0, lflag = 0;
    speed_t speed = 0;
    bool operator==(const LineSettings&) const = default;
};
LineSettings settingsOf(int master) {
    termios t{};
    if (::tcgetattr(master, &t) != 0) return {};
    return {t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag, ::cfgetospeed(&t)};
}

class Signals : public ::testing::TestWithParam<Ending> {};

TEST_P(Signals, RestoreTheTerminalAndReleaseThePort) {
    Line line;
    ASSERT_TRUE(line.ok());
    const LineSettings lineBefore = settingsOf(line.master());
    // The shell around the program records the terminal's settings before and after
    // it, and how it ended. No core files from the crash signals.
    const auto session =
        testing_support::startOnLine(line, "ulimit -c 0; stty -g > prima; " + shellQuote(kBaud) +
                                               "; echo $? > uscita; stty -g > dopo");
    ASSERT_TRUE(session);
    TmuxSession& s = *session;
    const fs::path dir = s.directory();
    const int program = childOf(s.pid());
    ASSERT_GT(program, 0);

    ASSERT_TRUE(testing_support::enterReceiveMode(s, line));
    const std::string lock = "/var/lock/LCK.." + line.slave().substr(line.slave().rfind('/') + 1);
    const bool lockFiles = ::access("/var/lock", W_OK) == 0;
    if (lockFiles) {
        ASSERT_TRUE(fs::exists(lock));
    }
    ASSERT_NE(settingsOf(line.master()), lineBefore);
    ASSERT_EQ(s.format("#{alternate_on}"), "1");

    ASSERT_EQ(::kill(program, GetParam().signal), 0);
    // The shell writes the exit status as soon as the program is gone.
    ASSERT_TRUE(pollUntil([&] { return !readFile(dir / "uscita").empty(); }))
        << "still running after " << kWaitLimit.count() << " ms";
    EXPECT_EQ(std::stoi(readFile(dir / "uscita")), 128 + GetParam().signal);
    ASSERT_TRUE(pollUntil([&] { return !readFile(dir / "dopo").empty(); }));
    EXPECT_EQ(readFile(dir / "dopo"), readFile(dir / "prima"));
    EXPECT_TRUE(s.waitForFormat("#{alternate_on}", "0")) << s.format("#{alternate_on}");
    if (lockFiles) {
        EXPECT_FALSE(fs::exists(lock));
    }
    EXPECT_EQ(settingsOf(line.master()), lineBefore);
}

INSTANTIATE_TEST_SUITE_P(Faults, Signals,
                         ::testing::Values(Ending{"Term", SIGTERM}, Ending{"Hup", SIGHUP},
                                           Ending{"Int", SIGINT}, Ending{"Quit", SIGQUIT},
                                           Ending{"Segv", SIGSEGV}, Ending{"Abrt", SIGABRT}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace e2e::faults
