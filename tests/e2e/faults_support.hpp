// Shared pieces of the fault tests: a pseudo-terminal line that can be hung up and
// written without ever blocking, what /proc tells about a process, polling with a
// deadline, and the texts the terminals show.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "tmux_session.hpp"

namespace e2e::faults {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline const std::string kBaud = std::string(RTTY_BIN_DIR) + "/baud";
inline const std::string kIa5term = std::string(RTTY_BIN_DIR) + "/ia5term";

// Poll a condition every 10 ms until it holds or the deadline passes.
inline bool pollUntil(const std::function<bool()>& holds, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = Clock::now() + timeout;
    while (!holds()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A pseudo-terminal line: the test keeps the master, the program opens the slave.
// Writes never block: they wait for room only up to a deadline.
class Line {
  public:
    Line() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            if (const char* name = ::ptsname(master_)) slave_ = name;
    }
    ~Line() { hangUp(); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& slave() const { return slave_; }
    int master() const { return master_; }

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
    bool write(std::string_view bytes, std::chrono::milliseconds stall = 10s) const {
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

// Seconds of CPU (user and system) a process has used.
inline double cpuSeconds(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(stat.substr(paren + 2));
    std::string field;
    long ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The open file descriptors of a process; -1 when it cannot be read.
inline int openDescriptors(int pid) {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return ec ? -1 : n;
}

// Whether the process holds `path` open (resolved through /proc).
inline bool holdsOpen(int pid, const std::string& path) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code readEc;
        if (std::filesystem::read_symlink(it->path(), readEc) == path) return true;
    }
    return false;
}

// The one child of a process (the program a shell started); -1 while there is none.
inline int childOf(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    int child = -1;
    return f >> child ? child : -1;
}

inline bool alive(int pid) { return pid > 0 && ::kill(pid, 0) == 0; }

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline bool writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// "Chrx=>" and the count right-aligned in five columns, as row 22 shows it.
inline std::string counterText(long count) {
    char text[16];
    std::snprintf(text, sizeof text, "Chrx=>%5ld", count);
    return text;
}

inline bool showsStatus(const Capture& c) { return c.row(22).find("Chrx=>") != std::string::npos; }

// The body of a saved file: what follows the five header lines, up to the trailer.
inline std::optional<std::string> savedBody(const std::string& file) {
    constexpr std::string_view kTrailer = "\r\n\r\n -----FINE----\r\n \r\n";
    std::size_t at = 0;
    for (int line = 0; line < 5; ++line) {
        at = file.find("\r\n", at);
        if (at == std::string::npos) return std::nullopt;
        at += 2;
    }
    if (!file.ends_with(kTrailer) || file.size() < at + kTrailer.size()) return std::nullopt;
    return file.substr(at, file.size() - at - kTrailer.size());
}

// Whether two screens hold the same characters in the same colours.
inline bool sameScreen(const Capture& a, const Capture& b) {
    if (a.height() != b.height()) return false;
    for (int r = 1; r <= a.height(); ++r) {
        if (a.cells[r - 1].size() != b.cells[r - 1].size()) return false;
        for (std::size_t c = 0; c < a.cells[r - 1].size(); ++c) {
            const auto& x = a.cells[r - 1][c];
            const auto& y = b.cells[r - 1][c];
            if (x.text != y.text || !(x.style == y.style)) return false;
        }
    }
    return true;
}

}  // namespace e2e::faults
