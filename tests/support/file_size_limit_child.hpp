// Running a piece of a test in a child process under a file-size limit (with SIGXFSZ
// ignored, so that writes past it fail instead): the limit cannot touch the test's
// own output. The piece returns the child's exit status, 0 for success.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace testing_support {

// Run `body` in a child with at most `bytes` per file; a test failure unless it exits 0.
inline void expectInChildWithFileLimit(rlim_t bytes, const std::function<int()>& body) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::_exit(::setrlimit(RLIMIT_FSIZE, &limit) != 0 ? 99 : body());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace testing_support
