// Shared pieces of the fault tests: the pseudo-terminal line, what /proc tells about a
// process, and the texts the terminals show.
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

#include "support/e2e_start.hpp"
#include "support/files.hpp"
#include "support/pty_pair.hpp"
#include "tmux_session.hpp"

namespace e2e::faults {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline const std::string kBaud = std::string(RTTY_BIN_DIR) + "/baud";
inline const std::string kIa5term = std::string(RTTY_BIN_DIR) + "/ia5term";

using testing_support::pollUntil;
using testing_support::readFile;
using testing_support::writeFile;
// A pseudo-terminal line: the test keeps the master, the program opens the slave.
using Line = testing_support::PtyPair;

// Seconds of CPU (user and system) a process has used.
inline double cpuSeconds(int pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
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

// A process's peak resident memory (VmHWM) in KiB; -1 when it cannot be read.
inline long peakResidentKiB(int pid) {
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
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

// "Chrx=>" and the count right-aligned in five columns, as row 22 shows it.
inline std::string counterText(long count) {
    char text[16];
    std::snprintf(text, sizeof text, "Chrx=>%5ld", count);
    return text;
}

using testing_support::showsStatus;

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
