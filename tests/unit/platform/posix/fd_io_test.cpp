/*
 * Checks the descriptor helpers against real kernel objects: a pipe made afresh for each PipeTest
 * case, and a temporary file for writes at an offset. The retry test needs neither, since its
 * lambdas set errno themselves. The write helpers return 0 or an errno value, which the tests
 * compare directly.
 */
#include "platform/posix/fd_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace platform::posix {
namespace {

// A call interrupted by a signal is made again; any other result, a failure included,
// comes back as it is.
TEST(FdIo, RetryCallsAgainOnlyAfterEintr) {
    int calls = 0;
    const int got = retry([&] {
        if (++calls < 3) {
            errno = EINTR;
            return -1;
        }
        return 5;
    });
    EXPECT_EQ(got, 5);
    EXPECT_EQ(calls, 3);

    calls = 0;
    const int failed = retry([&] {
        ++calls;
        errno = EBADF;
        return -1;
    });
    EXPECT_EQ(failed, -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(calls, 1);
}

class PipeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    void TearDown() override {
        // -1 marks an end that was never opened or that a test has already closed.
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    // Needs O_NONBLOCK on the read end: the write end stays open, so a blocking read of the
    // emptied pipe would never return.
    std::string drain() {
        std::string got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = readSome(fds[0], buffer, sizeof buffer);
            if (n <= 0) return got;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int fds[2] = {-1, -1};
};

// A full non-blocking pipe takes part of a write: the part that went is counted, and
// the rest goes once there is room again.
TEST_F(PipeTest, WriteOnGoesOnWhereAFullDescriptorStopped) {
    ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    const int capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    std::string data(static_cast<std::size_t>(capacity) + 1000, 'x');
    // Cycling letters make a lost or repeated piece show up in the final comparison, which a run
    // of one letter would hide.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);

    std::size_t done = 0;
    EXPECT_EQ(writeOn(fds[1], data.data(), data.size(), done), EAGAIN);
    EXPECT_EQ(done, static_cast<std::size_t>(capacity));
    std::string got = drain();
    // Same pointer and full size as before: `done` alone carries the resume point, so only the
    // last 1000 bytes go now.
    EXPECT_EQ(writeOn(fds[1], data.data(), data.size(), done), 0);
    EXPECT_EQ(done, data.size());
    got += drain();
    EXPECT_EQ(got, data);
}

TEST_F(PipeTest, WriteAllTellsTheErrorOfAClosedReader) {
    struct sigaction ignore {
    }, previous{};
    // By default SIGPIPE would end the test process before EPIPE could be seen.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
    ::close(fds[0]);
    fds[0] = -1;
    EXPECT_EQ(writeAll(fds[1], "abc", 3), EPIPE);
    ::sigaction(SIGPIPE, &previous, nullptr);
}

TEST(FdIo, WriteAllAtWritesAtTheOffsetAndLeavesThePosition) {
    char name[] = "/tmp/fd_io_testXXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    EXPECT_EQ(writeAll(fd, "0123456789", 10), 0);
    // Two bytes at offset 3 replace "34"; the position stays at 10, where writeAll left it.
    EXPECT_EQ(writeAllAt(fd, "ab", 2, 3), 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 10);
    // The eleventh byte stays zero and ends the string for EXPECT_STREQ.
    char back[11] = {};
    EXPECT_EQ(::pread(fd, back, 10, 0), 10);
    EXPECT_STREQ(back, "012ab56789");
    ::close(fd);
}

}  // namespace
}  // namespace platform::posix
