// A pseudo-terminal whose slave a program under test opens as COM1: the test keeps the
// master, writes what the line receives into it (never blocking for ever), reads the
// line's settings back, and can hang the line up.
#pragma once

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/posix/termios2.hpp"
#include "sim/pty_line.hpp"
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
    PtyPair() : line_(sim::PtyLine::openCooked(error_)) {
        if (line_) slave_ = line_->slavePath();
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return line_ != nullptr; }
    // The slave's path, kept after a hang-up.
    const std::string& slave() const { return slave_; }
    int master() const { return line_ ? line_->master() : -1; }

    // The rate the other side set, as a whole number; 0 when it cannot be read or the
    // input and output rates differ.
    unsigned rate() const {
        unsigned in = 0, out = 0;
        if (platform::posix::getTermios2Rate(master(), &in, &out) != 0 || in != out) return 0;
        return out;
    }
    // What the slave side set, read from the master.
    termios line() const {
        termios t{};
        ::tcgetattr(master(), &t);
        return t;
    }
    // The program has the slave open: the master sees no hang-up.
    bool slaveOpen() const { return line_ && line_->slaveOpen(); }
    // The program has the slave open and has made it raw: from now on bytes reach it
    // as they are written (before that, the line discipline would still cook them).
    bool ready() const {
        termios t{};
        if (!slaveOpen() || ::tcgetattr(master(), &t) != 0) return false;
        return (t.c_lflag & ICANON) == 0 && (t.c_iflag & (ICRNL | INLCR | IGNCR | IXON)) == 0;
    }
    // Close the master: for the program the device is gone.
    void hangUp() { line_.reset(); }
    // All of `bytes`, or false when the line took nothing for `stall`.
    bool write(std::string_view bytes, std::chrono::milliseconds stall = kWaitLimit) const {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master(), bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            pollfd p{master(), POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(stall.count())) <= 0) return false;
        }
        return true;
    }

  private:
    std::string error_;  // why the pseudo-terminal could not be opened
    std::unique_ptr<sim::PtyLine> line_;
    std::string slave_;
};

}  // namespace testing_support
