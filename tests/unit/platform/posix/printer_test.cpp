#include "platform/posix/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/posix/linux_platform.hpp"
#include "shell/system_words.hpp"
#include "support/pty_pair.hpp"
#include "support/temp_dir.hpp"

namespace platform::posix {
namespace {

using namespace std::chrono_literals;

// The environment the printers read, put back after each test.
class PrinterTest : public testing_support::InTempDir {
  protected:
    void TearDown() override {
        for (auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        InTempDir::TearDown();
    }
    void setEnv(const std::string& name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(PrinterTest, DeviceGetsEachLineWithCrLfAppended) {
    writeBytes("lp.txt", "before\r\n");
    DevicePrinter printer("lp.txt");
    for (int print = 0; print < 2; ++print) {
        ASSERT_TRUE(printer.begin());
        EXPECT_TRUE(printer.printLine("RTTY, 50 baud"));
        EXPECT_TRUE(printer.printLine(""));
        EXPECT_TRUE(printer.end());
    }
    EXPECT_EQ(readBytes("lp.txt"), "before\r\nRTTY, 50 baud\r\n\r\nRTTY, 50 baud\r\n\r\n");
}

TEST_F(PrinterTest, DeviceThatCannotBeOpenedFailsTheBegin) {
    DevicePrinter printer("missing/lp0");
    const Result r = printer.begin();
    EXPECT_FALSE(r);
    EXPECT_EQ(r, Result::systemFailure(ENOENT, "missing/lp0"));
    EXPECT_FALSE(printer.printLine("x"));
}

TEST_F(PrinterTest, FullDeviceFailsEveryLine) {
    DevicePrinter printer("/dev/full");
    ASSERT_TRUE(printer.begin());
    const Result r = printer.printLine("line");
    EXPECT_FALSE(r);
    EXPECT_EQ(r, Result::systemFailure(ENOSPC, "/dev/full"));
    EXPECT_FALSE(printer.printLine(""));
    EXPECT_TRUE(printer.end());
}

// A pseudo-terminal whose other side nobody reads fills up and then takes nothing:
// the printer must give up on the line instead of waiting for ever.
TEST_F(PrinterTest, StalledDeviceFailsInsteadOfHanging) {
    testing_support::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    DevicePrinter printer(pty.slave(), 20ms);
    ASSERT_TRUE(printer.begin());
    const std::string line(1000, 'x');
    Result r;
    for (int i = 0; i < 10'000 && r; ++i) r = printer.printLine(line);
    EXPECT_FALSE(r) << "10 MB went into a pty that nobody reads";
    EXPECT_EQ(r, Result::failure(Failure::PrinterNotReady, pty.slave()));
    EXPECT_FALSE(printer.printLine(""));
    EXPECT_TRUE(printer.end());
}

// The stall is reckoned on the clock the printer is given: a clock that has moved on
// by the whole stall whenever it is read fails the line at the first full write,
// though no time passed at all.
TEST_F(PrinterTest, TheStallIsReckonedOnTheGivenClock) {
    testing_support::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Moment clock{0};
    int reads = 0;
    DevicePrinter printer(pty.slave(), 60s, [&] {
        ++reads;
        return clock += 60s;
    });
    ASSERT_TRUE(printer.begin());
    const std::string line(1000, 'x');
    const auto start = std::chrono::steady_clock::now();
    Result r;
    for (int i = 0; i < 10'000 && r; ++i) r = printer.printLine(line);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.kind, Failure::PrinterNotReady) << shell::systemWords(r);
    EXPECT_GT(reads, 0);
}

// With no scheduler to ask there is no queue: the print cannot begin.
TEST_F(PrinterTest, CupsWithoutDefaultQueueFailsTheBegin) {
    setEnv("CUPS_SERVER", (dir_ / "no-scheduler.sock").c_str());
    setEnv("HOME", dir_.c_str());
    setEnv("LPDEST", nullptr);
    setEnv("PRINTER", nullptr);
    CupsPrinter printer;
    const Result r = printer.begin();
    EXPECT_FALSE(r);
    // There is no default printer; the reason names the scheduler that could not be
    // reached, in the screens' words and, whole, in those of standard error.
    const std::string scheduler = (dir_ / "no-scheduler.sock").string();
    EXPECT_EQ(r.kind, Failure::CupsUnreachable);
    EXPECT_EQ(r.subject, scheduler);
    EXPECT_EQ(shell::systemWords(r),
              "nessuna stampante predefinita (CUPS " + scheduler + " non risponde)");
    EXPECT_EQ(shell::standardErrorWords(r).rfind("CUPS " + scheduler + ": ", 0), 0u)
        << shell::standardErrorWords(r);
    EXPECT_FALSE(printer.printLine("x"));
}

TEST_F(PrinterTest, SystemPrinterIsTheDeviceNamedByRttyPrinter) {
    setEnv("RTTY_PRINTER", (dir_ / "lp.txt").c_str());
    auto printer = makeSystemPrinter(DeviceNames::fromEnvironment().printer);
    ASSERT_TRUE(printer->begin());
    EXPECT_TRUE(printer->printLine("one"));
    EXPECT_TRUE(printer->end());
    EXPECT_EQ(readBytes("lp.txt"), "one\r\n");
}

}  // namespace
}  // namespace platform::posix
