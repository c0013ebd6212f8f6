// A pseudo-terminal for serial tests: the test holds the master and writes what the
// demodulator would send; the port under test opens the slave as its device. The
// master also reads back what the slave side set on the line.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/posix/termios2.hpp"

namespace platform::test {

class PtyPair {
  public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slave_ = ::ptsname(master_);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& slave() const { return slave_; }
    int master() const { return master_; }

    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    // What the slave side set, read from the master.
    termios line() const {
        termios t{};
        ::tcgetattr(master_, &t);
        return t;
    }
    unsigned rate() const {
        unsigned in = 0, out = 0;
        if (platform::posix::getTermios2Rate(master_, &in, &out) != 0 || in != out) return 0;
        return out;
    }

    // Write all of bytes into the line, waiting while the pty is full; false after 10 s.
    bool send(std::string_view bytes) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
        return true;
    }

  private:
    int master_ = -1;
    std::string slave_;
};

// A fresh folder (for lock files), removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rtty-lock-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline int openDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

}  // namespace platform::test
