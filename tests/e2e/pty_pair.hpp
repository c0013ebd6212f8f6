// A pseudo-terminal whose slave a program under test opens as COM1; the test keeps
// the master, writes what the line receives into it and reads the line's settings back.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/posix/termios2.hpp"

namespace e2e {

class PtyPair {
public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
    }
    ~PtyPair() {
        if (master_ >= 0) ::close(master_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& slave() const { return slave_; }
    int master() const { return master_; }

    // The rate the other side set, as a whole number; 0 when it cannot be read.
    unsigned rate() const {
        unsigned in = 0, out = 0;
        return platform::posix::getTermios2Rate(master_, &in, &out) == 0 ? out : 0;
    }
    // Somebody holds the slave open: the master sees no hang-up.
    bool slaveOpen() const {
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
    bool write(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n < 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Poll a condition on the line until it holds or the deadline passes.
    static bool waitUntil(const std::function<bool()>& holds,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!holds()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    int master_ = -1;
    std::string slave_;
};

}  // namespace e2e
