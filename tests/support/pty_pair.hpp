// A pseudo-terminal whose slave a program under test opens as COM1: the test keeps the
// master, writes what the line receives into it (never blocking for ever), reads the
// line's settings back, and can hang the line up.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/posix/termios2.hpp"
#include "support/wait_limit.hpp"

namespace testing_support {

// Poll a condition every 10 ms until it holds or the deadline passes.
inline bool pollUntil(const std::function<bool()>& holds,
                      std::chrono::milliseconds timeout = kWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class PtyPair {
  public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            if (const char* name = ::ptsname(master_)) slave_ = name;
    }
    ~PtyPair() { hangUp(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& slave() const { return slave_; }
    int master() const { return master_; }

    // The rate the other side set, as a whole number; 0 when it cannot be read.
    unsigned rate() const {
        unsigned in = 0, out = 0;
        if (platform::posix::getTermios2Rate(master_, &in, &out) != 0 || in != out) return 0;
        return out;
    }
    // What the slave side set, read from the master.
    termios line() const {
        termios t{};
        ::tcgetattr(master_, &t);
        return t;
    }
    // The program has the slave open: the master sees no hang-up.
    bool slaveOpen() const {
        if (master_ < 0) return false;
        pollfd p{master_, POLLOUT, 0};
        return ::poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
    }
    // The program has the slave open and has made it raw: from now on bytes reach it
    // as they are written (before that, the line discipline would still cook them).
    bool ready() const {
        termios t{};
        if (!slaveOpen() || ::tcgetattr(master_, &t) != 0) return false;
        return (t.c_lflag & ICANON) == 0 && (t.c_iflag & (ICRNL | INLCR | IGNCR | IXON)) == 0;
    }
    // Close the master: for the program the device is gone.
    void hangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    // All of `bytes`, or false when the line took nothing for `stall`.
    bool write(std::string_view bytes,
               std::chrono::milliseconds stall = std::chrono::seconds(10)) const {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            pollfd p{master_, POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(stall.count())) <= 0) return false;
        }
        return true;
    }

  private:
    int master_ = -1;
    std::string slave_;
};

}  // namespace testing_support
