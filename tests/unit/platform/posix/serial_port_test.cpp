#include "platform/posix/serial_port.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/serial.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include "platform/network_link.hpp"
#include "platform/posix/cleanup.hpp"
#include "platform/posix/clock.hpp"
#include "platform/posix/wait_loop.hpp"
#include "shell/system_words.hpp"
#include "support/case_name.hpp"
#include "support/pty_pair.hpp"
#include "support/temp_dir.hpp"

namespace platform::posix {
namespace {

using testing_support::PtyPair;
using testing_support::TempDir;

// A device back at its path is opened at the next try: up to the longest pause
// between tries away, and then the suite's limit.
const std::chrono::milliseconds kNextTry =
    reconnectPause(std::numeric_limits<int>::max()) + testing_support::kWaitLimit;

int openDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// --- the line a settings value asks for, without a device -------------------------

struct FrameCase {
    const char* name;
    const char* text;
    tcflag_t size;
    bool parity;
    bool odd;
    bool twoStops;
    speed_t speed;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class LineTermiosFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(LineTermiosFrame, CarriesTheRequestedFrameAndSpeed) {
    const auto& c = GetParam();
    const auto settings = parseSerialSettings(c.text);
    ASSERT_TRUE(settings);
    const termios t = lineTermios(*settings);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LineTermiosFrame,
    ::testing::Values(FrameCase{"Baudot", "com1:150,n,5,1", CS5, false, false, false, B150},
                      FrameCase{"Ascii110", "com1:110,n,8,2", CS8, false, false, true, B110},
                      FrameCase{"Ascii300", "com1:300,e,7,2", CS7, true, false, true, B300},
                      FrameCase{"OddParity", "com1:1200,o,6,1", CS6, true, true, false, B1200},
                      // no Bnnn constant: left for termios2
                      FrameCase{"RateWithoutAConstant", "com1:45,n,5,1", CS5, false, false, false,
                                B38400}),
    testing_support::CaseName{});

TEST(LineTermios, IsRawAndTakesEveryByteAsItArrives) {
    const termios t = lineTermios(SerialSettings{300, 'e', 7, 2});
    EXPECT_EQ(t.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u) << "XON and XOFF are data";
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IUCLC), 0u);
    EXPECT_EQ(t.c_iflag & (INPCK | IGNPAR | PARMRK | ISTRIP), 0u)
        << "a byte with a parity error must be delivered unchanged";
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t{CREAD | CLOCAL});
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 1) << "an empty non-blocking read must be EAGAIN, not 0";
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(RateOfDivisor, IsTheNearestWholeRateOfTheUartClock) {
    const std::vector<std::pair<int, unsigned>> cases = {
        {2534, 45}, {2304, 50}, {2025, 57}, {1536, 75}, {768, 150}, {1, 115200}, {0, 0}};
    for (const auto& [divisor, rate] : cases) EXPECT_EQ(rateOfDivisor(divisor), rate) << divisor;
}

// --- a real tty: a pseudo-terminal -------------------------------------------------

class SerialOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_FALSE(locks.text().empty());
    }

    PosixSerial makePort() const { return PosixSerial(pty.slave(), locks.text()); }

    // Poll and drain the port until it holds count bytes; false at the deadline.
    static bool waitFor(PosixSerial& port, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + testing_support::kWaitLimit;
        while (port.waiting() < count) {
            if (std::chrono::steady_clock::now() > deadline || port.waitDescriptor() < 0)
                return false;
            pollfd p{port.waitDescriptor(), POLLIN, 0};
            ::poll(&p, 1, 50);
            port.drain();
        }
        return true;
    }

    std::string lockPath() const { return locks.text() + "/" + lockFileName(pty.slave()); }

    PtyPair pty;
    TempDir locks{TempDir::Cwd::Stay};
};

TEST_F(SerialOnPty, OpenSetsTheRequestedSpeedAndStopBitsOnTheLine) {
    struct Case {
        const char* text;
        speed_t speed;
        unsigned rate;
        bool twoStops;
    };
    for (const Case& c :
         {Case{"com1:150,n,5,1", B150, 150, false}, Case{"com1:110,n,8,2", B110, 110, true},
          Case{"com1:300,e,7,2", B300, 300, true}}) {
        SCOPED_TRACE(c.text);
        PosixSerial port = makePort();
        const Result opened = port.open(c.text);
        ASSERT_TRUE(opened) << shell::systemWords(opened);
        EXPECT_TRUE(port.isOpen());
        const termios line = pty.line();
        EXPECT_EQ(cfgetispeed(&line), c.speed);
        EXPECT_EQ(pty.rate(), c.rate);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ(line.c_lflag & (ECHO | ICANON), 0u);
    }
}

TEST_F(SerialOnPty, DivisorSetsTheNearestWholeRateWithoutReopening) {
    PosixSerial port = makePort();
    ASSERT_TRUE(port.open("com1:150,n,5,1"));
    ASSERT_EQ(pty.rate(), 150u);
    for (const auto& [divisor, rate] : std::vector<std::pair<int, unsigned>>{
             {2534, 45}, {2304, 50}, {2025, 57}, {1536, 75}, {2534, 45}}) {
        const Result applied = port.setDivisor(divisor);
        EXPECT_TRUE(applied) << divisor << ": "
                             << shell::systemWords(applied);  // a pty's 8 data bits are no fault
        EXPECT_EQ(pty.rate(), rate) << divisor;
    }
    EXPECT_TRUE(port.isOpen());
}

TEST_F(SerialOnPty, DivisorOnAClosedPortFails) {
    PosixSerial port = makePort();
    const Result r = port.setDivisor(2534);
    EXPECT_FALSE(r);
    EXPECT_EQ(shell::systemWords(r), pty.slave() + ": porta chiusa");
}

TEST_F(SerialOnPty, CloseRestoresTheLineAsItWas) {
    const unsigned before = pty.rate();
    ASSERT_NE(before, 0u);
    ASSERT_NE(before, 45u);
    {
        PosixSerial port = makePort();
        ASSERT_TRUE(port.open("com1:150,n,5,1"));
        ASSERT_TRUE(port.setDivisor(2534));
        port.close();
        EXPECT_FALSE(port.isOpen());
    }
    EXPECT_EQ(pty.rate(), before);
}

TEST_F(SerialOnPty, ReceivedBytesArriveUnchangedAndInOrder) {
    PosixSerial port = makePort();
    ASSERT_TRUE(port.open("com1:110,n,8,2"));
    // Bytes a cooked line would eat or change: XON/XOFF, CR, LF, Ctrl-C, NUL, 0xFF.
    const std::string sent(
        "\x11\x13\r\n\x03\x00\xff\x7f"
        "AB",
        10);
    ASSERT_TRUE(pty.write(sent));
    ASSERT_TRUE(waitFor(port, sent.size()));
    std::string got;
    while (auto b = port.readByte()) got.push_back(static_cast<char>(*b));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(port.waiting(), 0u);
}

TEST_F(SerialOnPty, CloseDiscardsWhatWasNotRead) {
    PosixSerial port = makePort();
    ASSERT_TRUE(port.open("com1:110,n,8,2"));
    ASSERT_TRUE(pty.write("OLD"));
    ASSERT_TRUE(waitFor(port, 3));  // in the port's buffer
    ASSERT_TRUE(pty.write("MORE"));
    pollfd p{port.waitDescriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10'000), 1);  // still in the kernel's
    port.close();
    EXPECT_EQ(port.waiting(), 0u);
    EXPECT_FALSE(port.readByte());
    ASSERT_TRUE(port.open("com1:110,n,8,2"));
    ASSERT_TRUE(pty.write("N"));
    ASSERT_TRUE(waitFor(port, 1));
    EXPECT_EQ(port.readByte(), std::optional<std::uint8_t>('N'));
}

TEST_F(SerialOnPty, SecondOpenIsRefusedAsInUseUntilTheFirstCloses) {
    PosixSerial first = makePort();
    PosixSerial second = makePort();
    ASSERT_TRUE(first.open("com1:150,n,5,1"));
    const Result refused = second.open("com1:150,n,5,1");
    EXPECT_FALSE(refused);
    EXPECT_EQ(shell::systemWords(refused), pty.slave() + ": porta in uso da un altro programma");
    EXPECT_FALSE(second.isOpen());
    // The refused open touched nothing of the first one's line or lock.
    EXPECT_EQ(pty.rate(), 150u);
    EXPECT_TRUE(std::filesystem::exists(lockPath()));

    first.close();
    EXPECT_TRUE(second.open("com1:150,n,5,1"));
}

TEST_F(SerialOnPty, LockFileHoldsThePidWhileOpenAndGoesOnClose) {
    PosixSerial port = makePort();
    ASSERT_TRUE(port.open("com1:150,n,5,1"));
    const std::string text = testing_support::readFile(lockPath());
    char expected[16];
    std::snprintf(expected, sizeof expected, "%10d\n", static_cast<int>(::getpid()));
    EXPECT_EQ(text, expected);
    port.close();
    EXPECT_FALSE(std::filesystem::exists(lockPath()));
}

TEST_F(SerialOnPty, LiveLockOfAnotherProgramRefusesTheOpen) {
    {
        std::ofstream lock(lockPath());
        lock << "         1\n";  // init is always alive
    }
    PosixSerial port = makePort();
    const Result r = port.open("com1:150,n,5,1");
    EXPECT_FALSE(r);
    EXPECT_EQ(shell::systemWords(r), pty.slave() + ": porta in uso da un altro programma");
    EXPECT_TRUE(std::filesystem::exists(lockPath())) << "somebody else's lock is left alone";
}

TEST_F(SerialOnPty, ExitCleanupRemovesTheLockAndRestoresTheLine) {
    const unsigned before = pty.rate();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PosixSerial port(pty.slave(), locks.text());
        if (!port.open("com1:150,n,5,1") || !port.setDivisor(2534)) ::_exit(2);
        runCleanups();  // what a signal handler does on the way out
        ::_exit(0);     // no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(lockPath()));
    EXPECT_EQ(pty.rate(), before);
}

TEST_F(SerialOnPty, StaleLockOfAKilledOwnerIsTakenOver) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PosixSerial port(pty.slave(), locks.text());
        const char answer = port.open("com1:150,n,5,1") ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');
    PosixSerial port = makePort();
    EXPECT_FALSE(port.open("com1:150,n,5,1")) << "the child holds the port";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(std::filesystem::exists(lockPath())) << "a killed owner leaves its lock";
    const Result r = port.open("com1:150,n,5,1");
    EXPECT_TRUE(r) << shell::systemWords(r);
}

TEST(SerialOpen, MissingDeviceFailsWithItsReason) {
    TempDir locks{TempDir::Cwd::Stay};
    PosixSerial port("/dev/rtty-no-such-device", locks.text());
    const Result r = port.open("com1:150,n,5,1");
    EXPECT_FALSE(r);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(shell::systemWords(r), "/dev/rtty-no-such-device: dispositivo inesistente");
    EXPECT_EQ(port.waitDescriptor(), -1);
    EXPECT_EQ(port.waiting(), 0u);
}

// The program's own terminal (its input, output or error) is refused as COM1, also
// under another name: it would read the user's keys as received characters.
TEST_F(SerialOnPty, TheProgramsOwnTerminalIsRefused) {
    for (const int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE(own);
        const int terminal = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(terminal, 0);
        const int saved = ::dup(own);
        ASSERT_GE(saved, 0);
        ASSERT_EQ(::dup2(terminal, own), own);
        ::close(terminal);
        PosixSerial port = makePort();
        const Result r = port.open("com1:150,n,5,1");
        ::dup2(saved, own);
        ::close(saved);
        EXPECT_FALSE(r);
        EXPECT_EQ(shell::systemWords(r), pty.slave() + ": e' il terminale del programma");
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(std::filesystem::exists(lockPath()));
    }
    // The same line is taken once it is no longer the program's own.
    PosixSerial port = makePort();
    EXPECT_TRUE(port.open("com1:150,n,5,1"));
}

// A pseudo-terminal that a terminal has given a size is another session's terminal
// (a terminal window, an ssh session), not a demodulator's line: refused before its
// line is touched or locked; without a size it is taken.
TEST_F(SerialOnPty, AnotherSessionsTerminalIsRefusedUntouched) {
    const winsize size{24, 80, 0, 0};
    ASSERT_EQ(::ioctl(pty.master(), TIOCSWINSZ, &size), 0);
    const termios before = pty.line();
    PosixSerial port = makePort();
    const Result r = port.open("com1:150,n,5,1");
    EXPECT_FALSE(r);
    EXPECT_EQ(shell::systemWords(r), pty.slave() + ": e' il terminale di un'altra sessione");
    EXPECT_EQ(pty.line().c_lflag, before.c_lflag);
    EXPECT_EQ(pty.line().c_cflag, before.c_cflag);
    EXPECT_FALSE(std::filesystem::exists(lockPath()));
    const winsize none{};
    ASSERT_EQ(::ioctl(pty.master(), TIOCSWINSZ, &none), 0);
    EXPECT_TRUE(port.open("com1:150,n,5,1"));
}

TEST(SerialOpen, AFileThatIsNoTtyIsRefused) {
    TempDir folder{TempDir::Cwd::Stay};
    const std::string file = folder.text() + "/plain";
    std::ofstream(file) << "x";
    PosixSerial port(file, folder.text());
    const Result r = port.open("com1:150,n,5,1");
    EXPECT_FALSE(r);
    EXPECT_EQ(shell::systemWords(r), file + ": non e' una porta seriale");
    EXPECT_FALSE(std::filesystem::exists(folder.text() + "/LCK..plain"));
}

TEST_F(SerialOnPty, MalformedSettingsFailWithoutTouchingTheDevice) {
    PosixSerial port = makePort();
    const unsigned before = pty.rate();
    const Result r = port.open("com1:150,x,5,1");
    EXPECT_FALSE(r);
    EXPECT_EQ(shell::systemWords(r), pty.slave() + ": impostazioni non valide \"com1:150,x,5,1\"");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(pty.rate(), before);
    EXPECT_FALSE(std::filesystem::exists(lockPath()));
}

// The program's wait with the port in it until `done`; false after `limit`, or when
// the port has nothing left to be woken for.
template <typename Done>
bool serveUntil(PosixSerial& port, Done done,
                std::chrono::milliseconds limit = testing_support::kWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    WaitLoop loop;
    loop.add(port);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline ||
            (port.waitDescriptor() < 0 && !port.wakeAt()))
            return false;
        loop.wait(50);
    }
    return true;
}

// The device goes away: what was received stays to be read, the user is told that the
// line was closed and that the port retries, and the port waits for the moment of its
// next attempt rather than on the dead device. A divisor set meanwhile is kept for the device's
// return.
TEST_F(SerialOnPty, DeviceGoneKeepsWhatWasReceivedTellsItAndRetries) {
    PosixSerial port = makePort();
    ASSERT_TRUE(port.open("com1:150,n,5,1"));
    ASSERT_TRUE(port.setDivisor(2534));
    ASSERT_TRUE(pty.write("ABC"));
    ASSERT_TRUE(waitFor(port, 3));
    ASSERT_EQ(port.takeNotice(), std::nullopt);
    const int deviceDescriptor = port.waitDescriptor();
    pty.hangUp();

    port.drain();  // sees the hang-up; must come back
    EXPECT_TRUE(port.lost());
    EXPECT_TRUE(port.isOpen()) << "stays open until the program closes it";
    const auto notice = port.takeNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(shell::noticeWords(*notice), pty.slave() + ": linea chiusa, riprovo");
    EXPECT_NE(port.waitDescriptor(), deviceDescriptor);
    EXPECT_EQ(port.waitDescriptor(), -1) << "no descriptor of its own while lost";
    ASSERT_TRUE(port.wakeAt());
    EXPECT_GT(*port.wakeAt(), monotonicNow()) << "after a pause";
    EXPECT_FALSE(std::filesystem::exists(lockPath())) << "a lost device is not kept locked";
    EXPECT_EQ(port.waiting(), 3u);
    EXPECT_EQ(port.readByte(), std::optional<std::uint8_t>('A'));
    EXPECT_EQ(port.waiting(), 2u);
    EXPECT_TRUE(port.setDivisor(2304));
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.lost());
    EXPECT_EQ(port.waitDescriptor(), -1);
    EXPECT_EQ(port.wakeAt(), std::nullopt);
    EXPECT_EQ(port.takeNotice(), std::nullopt);
}

// The device the path names comes back (a new demodulator on the same link): the port
// opens it by itself with the frame of the open and the last rate set, and tells that
// all is well again. Until then every attempt fails quietly and the next one waits.
TEST(SerialReopen, TheSamePathIsOpenedAgainByItselfWithTheRateSetAgain) {
    TempDir folder{TempDir::Cwd::Stay};
    const std::string link = folder.text() + "/com1";
    auto first = std::make_unique<PtyPair>();
    ASSERT_TRUE(first->ok());
    ASSERT_EQ(::symlink(first->slave().c_str(), link.c_str()), 0);
    PosixSerial port(link, folder.text());
    ASSERT_TRUE(port.open("com1:150,n,5,1"));
    ASSERT_TRUE(port.setDivisor(2534));
    first.reset();  // the demodulator ended
    port.drain();
    ASSERT_TRUE(port.lost());
    const auto notice = port.takeNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(shell::noticeWords(*notice), link + ": linea chiusa, riprovo");

    // Nothing at the path for a while: the first attempts fail, nothing more is told.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(1700);
    EXPECT_TRUE(serveUntil(port, [&] { return std::chrono::steady_clock::now() > later; }));
    EXPECT_TRUE(port.lost());
    EXPECT_EQ(port.takeNotice(), std::nullopt);

    PtyPair second;
    ASSERT_TRUE(second.ok());
    ASSERT_EQ(::symlink(second.slave().c_str(), link.c_str()), 0);
    ASSERT_TRUE(serveUntil(
        port, [&] { return !port.lost(); }, kNextTry));
    EXPECT_EQ(port.takeNotice(), platform::PortNotice{}) << "all is well again";
    EXPECT_TRUE(second.slaveOpen());
    EXPECT_EQ(second.rate(), 45u);
    ASSERT_TRUE(second.write("RY"));
    EXPECT_TRUE(serveUntil(port, [&] { return port.waiting() == 2; }));
    EXPECT_TRUE(std::filesystem::exists(folder.text() + "/" + lockFileName(second.slave())));
}

// Opened again by itself, the port takes only a new entry at its path, and never a
// terminal's own line: a link left behind by a killed demodulator leads to whatever
// pseudo-terminal has that number now, maybe a terminal window, whose line is not to be
// touched. Here the old link leads on through a second link, which is made to point at
// another pseudo-terminal while the first stays as it was.
TEST(SerialReopen, OnlyANewEntryAndNeverSomeonesTerminalIsOpenedAgain) {
    TempDir folder{TempDir::Cwd::Stay};
    const std::string link = folder.text() + "/com1";
    const std::string via = folder.text() + "/via";
    auto first = std::make_unique<PtyPair>();
    ASSERT_TRUE(first->ok());
    ASSERT_EQ(::symlink(first->slave().c_str(), via.c_str()), 0);
    ASSERT_EQ(::symlink(via.c_str(), link.c_str()), 0);
    PosixSerial port(link, folder.text());
    ASSERT_TRUE(port.open("com1:110,n,8,2"));
    first.reset();
    port.drain();
    ASSERT_TRUE(port.lost());

    const auto waitAWhile = [&] {
        const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(1700);
        return serveUntil(port, [&] { return std::chrono::steady_clock::now() > later; });
    };
    PtyPair other;
    ASSERT_TRUE(other.ok());
    ASSERT_EQ(::unlink(via.c_str()), 0);
    ASSERT_EQ(::symlink(other.slave().c_str(), via.c_str()), 0);
    EXPECT_TRUE(waitAWhile());
    EXPECT_TRUE(port.lost()) << "the old link is no new entry";
    EXPECT_FALSE(other.ready()) << "not opened and made raw";

    // A new link, to a pseudo-terminal that a terminal has given a size.
    PtyPair window;
    ASSERT_TRUE(window.ok());
    const winsize size{24, 80, 0, 0};
    ASSERT_EQ(::ioctl(window.master(), TIOCSWINSZ, &size), 0);
    const termios before = window.line();
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink(window.slave().c_str(), link.c_str()), 0);
    EXPECT_TRUE(waitAWhile());
    EXPECT_TRUE(port.lost()) << "a terminal's line is not taken";
    EXPECT_EQ(window.line().c_lflag, before.c_lflag) << "nor changed";

    // The same pseudo-terminal without a size, as a demodulator's has: taken.
    const winsize none{};
    ASSERT_EQ(::ioctl(window.master(), TIOCSWINSZ, &none), 0);
    ASSERT_TRUE(serveUntil(
        port, [&] { return !port.lost(); }, kNextTry));
    EXPECT_TRUE(window.slaveOpen());
    EXPECT_EQ(window.rate(), 110u);
}

TEST_F(SerialOnPty, HundredOpenCloseCyclesLeaveNoDescriptorBehind) {
    PosixSerial port = makePort();
    PosixSerial other = makePort();
    const int before = openDescriptorCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(port.open("com1:150,n,5,1"));
        ASSERT_TRUE(port.setDivisor(i % 2 ? 2534 : 1536));
        ASSERT_FALSE(other.open("com1:150,n,5,1"));  // refused opens must tidy up too
        port.waiting();
        port.close();
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

// More than the port's buffer is written while the port drains without the program
// taking anything: the buffer fills, the port stops reading (the writer waits), and
// once the program reads again every byte arrives, in order.
TEST_F(SerialOnPty, StreamLargerThanTheBufferArrivesWholeAndInOrder) {
    PosixSerial port = makePort();
    ASSERT_TRUE(port.open("com1:110,n,8,2"));
    const std::size_t total = PosixSerial::kBufferSize + (std::size_t{1} << 20);
    auto byteAt = [](std::size_t i) { return static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF); };

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::vector<char> chunk(4096);
        for (std::size_t sent = 0; sent < total && !stop;) {
            const std::size_t n = std::min(chunk.size(), total - sent);
            for (std::size_t i = 0; i < n; ++i) chunk[i] = static_cast<char>(byteAt(sent + i));
            std::size_t done = 0;
            while (done < n && !stop) {
                const ssize_t w = ::write(pty.master(), chunk.data() + done, n - done);
                if (w > 0) {
                    done += static_cast<std::size_t>(w);
                } else {
                    pollfd p{pty.master(), POLLOUT, 0};
                    ::poll(&p, 1, 50);
                }
            }
            sent += done;
        }
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // First only drain: the buffer must fill up and then no longer be polled.
    while (port.waitDescriptor() >= 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{port.waitDescriptor(), POLLIN, 0};
        ::poll(&p, 1, 50);
        port.drain();
    }
    EXPECT_EQ(port.waiting(), PosixSerial::kBufferSize);
    EXPECT_FALSE(port.lost());

    std::size_t received = 0;
    std::size_t firstWrong = total;
    while (received < total && std::chrono::steady_clock::now() < deadline) {
        while (auto b = port.readByte()) {
            if (*b != byteAt(received) && firstWrong == total) firstWrong = received;
            ++received;
        }
        if (received < total) {
            pollfd p{port.waitDescriptor(), POLLIN, 0};
            ::poll(&p, 1, 50);
            port.drain();
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ(received, total);
    EXPECT_EQ(firstWrong, total) << "first byte out of order at " << firstWrong;
}

// Needs a real 8250-class port and so runs only where one is named:
// RTTY_TEST_UART=/dev/ttyS0. Without one the divisor path above is termios2's.
TEST(SerialOnUart, DivisorIsExactThroughTheCustomDivisorAndClearedOnClose) {
    const char* device = std::getenv("RTTY_TEST_UART");
    if (!device || !*device) GTEST_SKIP() << "set RTTY_TEST_UART to an 8250-class port";
    TempDir locks{TempDir::Cwd::Stay};
    PosixSerial port(device, locks.text());
    const Result opened = port.open("com1:150,n,5,1");
    ASSERT_TRUE(opened) << shell::systemWords(opened);

    const int fd = ::open(device, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    serial_struct info{};
    ASSERT_EQ(::ioctl(fd, TIOCGSERIAL, &info), 0);
    if (info.baud_base != 115200) {
        ::close(fd);
        GTEST_SKIP() << device << " has base " << info.baud_base;
    }
    for (int divisor : {2534, 2304, 2025, 1536}) {
        const Result applied = port.setDivisor(divisor);
        EXPECT_TRUE(applied) << divisor << ": " << shell::systemWords(applied);
        ASSERT_EQ(::ioctl(fd, TIOCGSERIAL, &info), 0);
        EXPECT_EQ(info.flags & ASYNC_SPD_MASK, ASYNC_SPD_CUST);
        EXPECT_EQ(info.custom_divisor, divisor);
        termios line{};
        ASSERT_EQ(::tcgetattr(fd, &line), 0);
        EXPECT_EQ(cfgetospeed(&line), B38400);
        EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t{CS5})
            << "the frame of the open";
    }
    port.close();
    ASSERT_EQ(::ioctl(fd, TIOCGSERIAL, &info), 0);
    EXPECT_NE(info.flags & ASYNC_SPD_MASK, ASYNC_SPD_CUST);
    ::close(fd);
}

}  // namespace
}  // namespace platform::posix
