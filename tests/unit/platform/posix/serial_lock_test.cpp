/*
 * Checks the lock file that marks a serial device as taken: how it is named, what it contains, and
 * what take() answers for each state it finds. Where an earlier owner matters, the test writes
 * that owner's file by hand before take(), then compares the outcome and the file's text with what
 * pidText builds.
 */
#include "platform/posix/serial_lock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/pty_pair.hpp"
#include "support/temp_dir.hpp"

namespace platform::posix {
namespace {

using testing_support::readFile;
using testing_support::TempDir;

std::string pidText(pid_t pid) {
    // Ten columns, the newline and the closing NUL need 12 bytes. PID 1 gives nine spaces, "1" and
    // a newline.
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

// A PID that was alive a moment ago and is not any more.
pid_t deadPid() {
    // The child must be reaped: until waitpid returns it is a zombie, and its PID still exists for
    // kill(pid, 0).
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stdio buffers that the child copied from the test process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(LockFileName, IsTheLastPartOfTheDevicePath) {
    EXPECT_EQ(lockFileName("/dev/ttyS0"), "LCK..ttyS0");
    EXPECT_EQ(lockFileName("/dev/ttyUSB1"), "LCK..ttyUSB1");
    // Without a slash the whole text is the last part.
    EXPECT_EQ(lockFileName("ttyS1"), "LCK..ttyS1");
}

TEST(SerialLock, HoldsThePidInTenCharactersAndGoesOnRelease) {
    TempDir folder{TempDir::Cwd::Stay};
    const std::string path = folder.text() + "/LCK..ttyS0";
    SerialLock lock;
    ASSERT_EQ(lock.take(folder.text(), "/dev/ttyS0"), SerialLock::Outcome::taken);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(lock.path(), path);
    EXPECT_EQ(readFile(path), pidText(::getpid()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.text()), {}), 1)
        << "no temporary file is left beside it";
    lock.release();
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SerialLock, StaleOrUnreadableLockIsTakenOver) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"dead owner", pidText(deadPid())},
        {"empty file", ""},
        {"no number", "garbage\n"},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        TempDir folder{TempDir::Cwd::Stay};
        const std::string path = folder.text() + "/LCK..ttyS0";
        // The unnamed stream closes at the end of this statement, so the content is in the file
        // before take() looks at it.
        std::ofstream(path) << content;
        SerialLock lock;
        EXPECT_EQ(lock.take(folder.text(), "/dev/ttyS0"), SerialLock::Outcome::taken);
        EXPECT_EQ(readFile(path), pidText(::getpid()));
    }
}

TEST(SerialLock, LiveOwnerMeansInUseAndItsFileIsLeftAlone) {
    TempDir folder{TempDir::Cwd::Stay};
    const std::string path = folder.text() + "/LCK..ttyS0";
    // PID 1 runs as long as the system does, so it is a live owner other than this process.
    const std::string init = pidText(1);
    std::ofstream(path) << init;
    SerialLock lock;
    EXPECT_EQ(lock.take(folder.text(), "/dev/ttyS0"), SerialLock::Outcome::inUse);
    EXPECT_FALSE(lock.held());
    // Releasing a lock that was never taken must not delete the other owner's file.
    lock.release();
    EXPECT_EQ(readFile(path), init);
}

TEST(SerialLock, FolderThatCannotTakeALockIsNoLock) {
    SerialLock lock;
    // A missing folder is reported apart from inUse, since no other owner was found.
    EXPECT_EQ(lock.take("/nonexistent-rtty-folder", "/dev/ttyS0"),
              SerialLock::Outcome::unavailable);
    EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace platform::posix
