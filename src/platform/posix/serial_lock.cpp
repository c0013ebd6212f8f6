// UUCP lock files: created under a temporary name and linked into place, so that
// nobody ever reads a half-written PID.
#include "platform/posix/serial_lock.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/posix/cleanup.hpp"
#include "platform/posix/fd_io.hpp"

namespace platform::posix {

namespace {

// The lock files to unlink on the way out, kept where a signal handler can reach them.
struct ExitEntry {
    std::atomic<bool> active{false};
    char path[PATH_MAX] = {};
};
std::array<ExitEntry, 4> exitTable;

void unlinkLocks() {
    for (auto& entry : exitTable)
        if (entry.active.exchange(false)) ::unlink(entry.path);
}

int claimExitEntry(const std::string& path) {
    addCleanup(unlinkLocks);
    if (path.size() >= PATH_MAX) return -1;
    for (std::size_t i = 0; i < exitTable.size(); ++i) {
        auto& entry = exitTable[i];
        if (entry.active) continue;
        std::memcpy(entry.path, path.c_str(), path.size() + 1);
        entry.active = true;
        return static_cast<int>(i);
    }
    return -1;
}

// The PID in a lock file: ASCII (spaces and digits) or the old 4-byte binary form.
// Nothing when the file is gone or holds no PID.
std::optional<pid_t> lockOwner(const std::string& path) {
    const int fd =
        retry([&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK); });
    if (fd < 0) return std::nullopt;
    char text[32];
    const ssize_t n = readSome(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    long pid = 0;
    bool digits = false;
    for (ssize_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            pid = pid * 10 + (c - '0');
            digits = true;
            if (pid > 1'000'000'000) return std::nullopt;
        } else if (c == ' ' && !digits) {
            continue;
        } else {
            break;
        }
    }
    if (!digits && n == 4) {
        std::int32_t binary;
        std::memcpy(&binary, text, 4);
        pid = binary;
    }
    if (pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool alive(pid_t pid) {
    if (pid == ::getpid()) return false;  // a leftover of ours: the device's flock is ours
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

std::string lockFileName(std::string_view devicePath) {
    const auto slash = devicePath.rfind('/');
    const auto name = slash == std::string_view::npos ? devicePath : devicePath.substr(slash + 1);
    return "LCK.." + std::string(name);
}

SerialLock::Outcome SerialLock::take(std::string_view folder, std::string_view devicePath) {
    release();
    const std::string dir(folder);
    const std::string path = dir + "/" + lockFileName(devicePath);
    const std::string temporary = dir + "/LTMP." + std::to_string(::getpid());

    const int fd = retry([&] {
        return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                      0644);
    });
    if (fd < 0) return Outcome::unavailable;
    char text[16];
    std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
    const int failed = writeAll(fd, text, 11);
    ::close(fd);
    if (failed != 0) {
        ::unlink(temporary.c_str());
        return Outcome::unavailable;
    }

    // One try, and one more after removing a stale lock.
    Outcome outcome = Outcome::unavailable;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            outcome = Outcome::taken;
            break;
        }
        if (errno != EEXIST) break;
        const auto owner = lockOwner(path);
        if (owner && alive(*owner)) {
            outcome = Outcome::inUse;
            break;
        }
        ::unlink(path.c_str());
    }
    ::unlink(temporary.c_str());
    if (outcome != Outcome::taken) return outcome;

    path_ = path;
    slot_ = claimExitEntry(path);
    if (slot_ < 0) {
        // No room to remove it on a signal: hold no lock rather than leave one behind.
        ::unlink(path.c_str());
        path_.clear();
        return Outcome::unavailable;
    }
    return Outcome::taken;
}

void SerialLock::release() {
    if (slot_ < 0) return;
    if (exitTable[static_cast<std::size_t>(slot_)].active.exchange(false)) ::unlink(path_.c_str());
    slot_ = -1;
    path_.clear();
}

}  // namespace platform::posix
