// The program's one wait: sources woken when their descriptor is ready or their moment
// has come on the loop's clock, each once, and a descriptor that only hangs up is not
// watched again while it stays the same.
#include "platform/posix/wait_loop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

namespace platform::posix {
namespace {

using namespace std::chrono_literals;

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void closeWriter() {
        ::close(fds[1]);
        fds[1] = -1;
    }
};

struct Source final : Waitable {
    int fd = -1;
    std::optional<Moment> at;
    std::vector<short> woken;
    std::function<void()> onWake;
    int waitDescriptor() const override { return fd; }
    std::optional<Moment> wakeAt() const override { return at; }
    void wake(short revents) override {
        woken.push_back(revents);
        if (onWake) onWake();
    }
};

// Two pipes, a source reading each, both in one loop whose clock stands still.
struct TwoSources {
    Pipe a, b;
    Source first, second;
    WaitLoop loop{[] { return Moment{0}; }};
    TwoSources() {
        first.fd = a.fds[0];
        second.fd = b.fds[0];
        loop.add(first);
        loop.add(second);
    }
};

TEST(WaitLoop, WakesTheSourceThatIsReadyAndNoOther) {
    TwoSources two;
    auto& [a, b, first, second, loop] = two;
    ASSERT_EQ(::write(b.fds[1], "x", 1), 1);
    loop.wait(-1);
    EXPECT_TRUE(first.woken.empty());
    EXPECT_EQ(second.woken, std::vector<short>{POLLIN});
}

// A moment counts on the loop's clock: not a millisecond early, and at once when it
// has passed (however long the wait was allowed).
TEST(WaitLoop, WakesASourceAtItsMomentOnTheLoopsClock) {
    Moment now{1000};
    WaitLoop loop([&] { return now; });
    Source timed;
    timed.at = Moment{1500};
    loop.add(timed);
    now = Moment{1499};
    loop.wait(0);
    EXPECT_TRUE(timed.woken.empty());
    now = Moment{1500};
    loop.wait(60'000);
    EXPECT_EQ(timed.woken, std::vector<short>{0});
}

TEST(WaitLoop, AHangUpThatStaysIsNotWatchedAgainUntilTheDescriptorChanges) {
    Pipe ended, fresh;
    ended.closeWriter();
    Source source;
    source.fd = ended.fds[0];
    WaitLoop loop([] { return Moment{0}; });
    loop.add(source);
    loop.wait(0);
    ASSERT_EQ(source.woken.size(), 1u);
    EXPECT_NE(source.woken[0] & POLLHUP, 0);
    loop.wait(0);
    EXPECT_EQ(source.woken.size(), 1u);  // not woken for ever
    source.fd = fresh.fds[0];
    ASSERT_EQ(::write(fresh.fds[1], "x", 1), 1);
    loop.wait(0);
    EXPECT_EQ(source.woken.size(), 2u);
}

TEST(WaitLoop, ASourceRemovedByAnotherIsNotWoken) {
    TwoSources two;
    auto& [a, b, first, second, loop] = two;
    // Through `two`: clang 14 lets no lambda capture a structured binding.
    first.onWake = [&two] { two.loop.remove(two.second); };
    ASSERT_EQ(::write(a.fds[1], "x", 1), 1);
    ASSERT_EQ(::write(b.fds[1], "x", 1), 1);
    loop.wait(0);
    EXPECT_EQ(first.woken.size(), 1u);
    EXPECT_TRUE(second.woken.empty());
}

}  // namespace
}  // namespace platform::posix
