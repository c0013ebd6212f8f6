// Two programs on one port: the second is refused by the lock while the first keeps
// receiving; once the first is gone, killed outright included, the port is free
// again. A lock file left by a dead process is taken over.
#include <gtest/gtest.h>

#include "faults_support.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

namespace fs = std::filesystem;

// A PID above the kernel's largest (2^22): no process has it.
constexpr long kDeadPid = 4194305;

std::string lockFile(const std::string& slave) {
    return "/var/lock/LCK.." + slave.substr(slave.rfind('/') + 1);
}

long lockOwner(const std::string& path) {
    const std::string text = readFile(path);
    return text.empty() ? -1 : std::strtol(text.c_str(), nullptr, 10);
}

struct Ending {
    const char* name;
    int signal;
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class SecondInstance : public ::testing::TestWithParam<Ending> {};

TEST_P(SecondInstance, IsRefusedUntilTheFirstEnds) {
    Line line;
    ASSERT_TRUE(line.ok());
    const std::string lock = lockFile(line.slave());
    // Where the UUCP lock folder is not writable the programs rely on flock alone.
    const bool lockFiles = ::access("/var/lock", W_OK) == 0;
    if (lockFiles) {
        char stale[16];
        std::snprintf(stale, sizeof stale, "%10ld\n", kDeadPid);
        ASSERT_TRUE(writeFile(lock, stale));
    }
    const auto firstSession = testing_support::startReceiving(line, "exec " + shellQuote(kBaud));
    ASSERT_TRUE(firstSession);
    TmuxSession& first = *firstSession;
    const int firstPid = first.pid();
    if (lockFiles) {
        EXPECT_EQ(lockOwner(lock), firstPid);
    }

    const auto secondSession = testing_support::startOnLine(line, "exec " + shellQuote(kBaud));
    ASSERT_TRUE(secondSession);
    TmuxSession& second = *secondSession;
    const int secondPid = second.pid();
    ASSERT_TRUE(second.sendKeys({"F10"}));
    const auto refused =
        second.waitForText(" COM1 " + line.slave() + ": porta in uso da un altro programma");
    ASSERT_TRUE(refused) << second.capture().text();
    EXPECT_EQ(refused->row(22, 47, 50), "OFF ");
    EXPECT_FALSE(holdsOpen(secondPid, line.slave()));

    // AA reaches the first only.
    ASSERT_TRUE(line.write("\x03\x03"));
    EXPECT_TRUE(first.waitFor([](const Capture& c) { return c.row(2, 1, 2) == "AA"; }))
        << first.capture().text();
    EXPECT_EQ(second.capture().row(22, 65, 75), counterText(0));

    ASSERT_EQ(::kill(firstPid, GetParam().signal), 0);
    const auto end = first.waitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->signal, GetParam().signal);
    if (lockFiles && GetParam().signal != SIGKILL) {
        EXPECT_FALSE(fs::exists(lock));
    }

    // The refusal left the second OFF: F10 tries again, and now it has the port.
    ASSERT_TRUE(second.sendKeys({"F10"}));
    ASSERT_TRUE(pollUntil([&] { return line.ready() && holdsOpen(secondPid, line.slave()); }))
        << second.capture().text();
    if (lockFiles) {
        // A killed first leaves the line raw, so the line is ready as soon as the second
        // has the device open, before it has replaced the dead one's lock file.
        EXPECT_TRUE(pollUntil([&] { return lockOwner(lock) == secondPid; }))
            << "the lock names " << lockOwner(lock) << ", not " << secondPid;
    }
    ASSERT_TRUE(line.write("\x0a\x0a"));  // RR
    EXPECT_TRUE(second.waitFor([](const Capture& c) { return c.row(2, 1, 2) == "RR"; }))
        << second.capture().text();
    EXPECT_EQ(second.capture().row(24).find("porta in uso"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Faults, SecondInstance,
                         ::testing::Values(Ending{"Terminated", SIGTERM},
                                           Ending{"Killed", SIGKILL}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace e2e::faults
