/*
 * Checks that registered cleanups run once each, last registered first, whether a signal, a direct
 * call or a normal exit starts them. Each scenario runs in a child process of a death test, so
 * registrations and signal handlers do not reach the other tests. The child's stderr gives the
 * order and its exit status tells how it ended.
 */
#include "platform/posix/cleanup.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::posix {
namespace {

// Each cleanup writes its letter to stderr, where the death test reads it.
void cleanupA() { [[maybe_unused]] auto n = ::write(STDERR_FILENO, "A", 1); }
void cleanupB() { [[maybe_unused]] auto n = ::write(STDERR_FILENO, "B", 1); }

// A goes in before B, so the reverse order prints "BA".
void setUp() {
    addCleanup(cleanupA);
    addCleanup(cleanupB);
    installSignalHandlers();
}

TEST(CleanupDeathTest, SignalsRunTheCleanupsInReverseOrderThenEndByThatSignal) {
    // The _Exit(0) after raise is reached only if the signal did not end the process, and then
    // KilledBySignal fails.
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        EXPECT_EXIT(
            {
                setUp();
                ::raise(sig);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(sig), "^BA$")
            << strsignal(sig);
    }
}

TEST(CleanupDeathTest, EveryCleanupRunsOnceThoughTheExitPathRunsThemAgain) {
    EXPECT_EXIT(
        {
            setUp();
            runCleanups();
            runCleanups();
            std::exit(0);  // the atexit path
        },
        ::testing::ExitedWithCode(0), "^BA$");
}

// Each part registers at every use; a function registered already is not added again.
TEST(CleanupDeathTest, AFunctionRegisteredAgainRunsOnce) {
    // Adding duplicates would print "ABABA", and moving a repeated function to the end would print
    // "AB"; "BA" shows that the first registration keeps its place.
    EXPECT_EXIT(
        {
            setUp();
            addCleanup(cleanupA);
            addCleanup(cleanupB);
            addCleanup(cleanupA);
            runCleanups();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^BA$");
}

TEST(CleanupDeathTest, CleanupsRunAtExitWhenNobodyRanThem) {
    EXPECT_EXIT(
        {
            setUp();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^BA$");
}

TEST(CleanupDeathTest, WritingToAClosedPipeFailsInsteadOfKilling) {
    // With the read end closed, the write raises SIGPIPE, which by default kills the process. Exit
    // code 3 means the write failed with EPIPE, 4 any other result, 2 that no pipe was made.
    EXPECT_EXIT(
        {
            installSignalHandlers();
            int p[2];
            if (::pipe(p) != 0) std::_Exit(2);
            ::close(p[0]);
            const ssize_t n = ::write(p[1], "x", 1);
            std::_Exit(n < 0 && errno == EPIPE ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace platform::posix
