/*
 * Runs a poll loop that drains the program's terminal into the scanner while offering the feed to
 * its descriptor. The timed waits are this same loop with other end conditions, so output is read
 * during each of them. Each chunk gets one arrival time, taken right after its read, and the
 * scanner and the first-shown mark share it.
 */
#include "session.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace bench {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kWriteChunk = 64 * 1024;

}  // namespace

bool Session::readOutput() {
    static std::array<char, kReadChunk> chunk;
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(child_.terminal(), chunk.data(), chunk.size());
        if (n > 0) {
            const auto now = Clock::now();
            scanner_.feed({chunk.data(), static_cast<std::size_t>(n)}, now);
            if (record_.is_open()) record_.write(chunk.data(), n);
            // Set once per mark: later chunks leave it alone until markShown() clears it.
            if (marked_ && !firstShown_ && scanner_.shown() > shownMark_) firstShown_ = now;
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;  // EIO: it ended
        return any;
    }
}

bool Session::pump(Clock::time_point deadline, const std::function<bool()>& done, Feed* feed) {
    for (;;) {
        // Asked before the closed and deadline tests, so output from the last read still counts.
        if (done()) return true;
        if (closed_) return false;
        const auto now = Clock::now();
        if (now >= deadline) return false;

        std::array<pollfd, 2> fds{};
        fds[0] = {child_.terminal(), POLLIN, 0};
        nfds_t count = 1;
        const bool writing = feed && !feed->done();
        if (writing) fds[count++] = {feed->fd, POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // The cast drops fractions, so 0.4 ms left would give 0 and spin; adding 1 waits 1 ms. The
        // cap of 50 has `done` asked again even when nothing arrives.
        const int timeout = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 50));
        if (::poll(fds.data(), count, timeout) < 0 && errno != EINTR) return false;

        // Any event, a hang-up too, leads to the read that sets closed_.
        if (fds[0].revents != 0) readOutput();
        if (writing && (fds[1].revents & POLLOUT) != 0) {
            const std::size_t length = std::min(kWriteChunk, feed->data.size() - feed->sent);
            const auto before = Clock::now();
            const ssize_t n = ::write(feed->fd, feed->data.data() + feed->sent, length);
            if (n > 0) {
                if (!feed->firstWrite) feed->firstWrite = before;
                feed->sent += static_cast<std::size_t>(n);
            }
        }
    }
}

void Session::pumpFor(Clock::duration length) {
    pump(Clock::now() + length, [] { return false; });
}

std::optional<Clock::time_point> Session::settle(Clock::duration quiet, Clock::duration limit) {
    const auto start = Clock::now();
    pump(start + limit, [&] {
        const auto last = scanner_.lastOutput();
        // With `quiet` 200 ms and output 150 ms after the start, this holds from 350 ms.
        const auto since = last && *last > start ? *last : start;
        return Clock::now() - since >= quiet;
    });
    return scanner_.lastOutput();
}

void Session::markShown() {
    shownMark_ = scanner_.shown();
    marked_ = true;
    firstShown_.reset();
}

}  // namespace bench
