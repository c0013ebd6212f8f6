#include "platform/posix/log_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/posix/cleanup.hpp"
#include "platform/posix/fd_io.hpp"

namespace platform::posix {

namespace {

// What the exit path reads: the text, the open file, and the path of the file to open
// when none is open (after a failure). A single log per program; the descriptor and
// the path are set with the stop signals held.
std::atomic<PendingText*> exitPending{nullptr};
std::atomic<int> exitFd{-1};
std::array<char, 4096> exitPath{};

// Async-signal-safe: open(2) and write(2) of the fixed buffer.
void writePendingOnExit() {
    PendingText* pending = exitPending.exchange(nullptr);
    if (pending == nullptr) return;
    const int saved = errno;
    int fd = exitFd.load();
    if (fd < 0 && exitPath[0] != '\0')
        fd = ::open(exitPath.data(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd >= 0) {
        const std::string_view text = pending->view();
        (void)writeAll(fd, text.data(), text.size());
        if (pending->lineOpen.load()) (void)writeAll(fd, "\n", 1);
    }
    errno = saved;
}

}  // namespace

LogFolder::LogFolder(std::string folder) : folder_(std::move(folder)) {}

LogFolder::~LogFolder() {
    keepOnExit(nullptr);
    close();
}

void LogFolder::close() {
    if (fd_ < 0) return;
    {
        StopSignalsHeld held;
        exitFd.store(-1);
    }
    ::close(fd_);
    fd_ = -1;
    openName_.clear();
}

void LogFolder::keepOnExit(PendingText* pending) {
    if (pending != nullptr) addCleanup(writePendingOnExit);
    exitPending.store(pending);
}

Result LogFolder::write(std::string_view name, PendingText& pending) {
    if (fd_ >= 0 && name != openName_) close();
    const std::string path = folder_ + "/" + std::string(name);
    if (path.size() < exitPath.size() && std::strcmp(exitPath.data(), path.c_str()) != 0) {
        StopSignalsHeld held;
        std::memcpy(exitPath.data(), path.c_str(), path.size() + 1);
    }
    if (fd_ < 0) {
        // Without waiting: a FIFO put in the file's place must not stop reception.
        const int fd = retry([&] {
            return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                          0644);
        });
        if (fd < 0) return Result::systemFailure(errno, path);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Result::failure(Failure::NotRegularFile, path);
        }
        StopSignalsHeld held;
        fd_ = fd;
        openName_ = name;
        exitFd.store(fd);
    }
    while (!pending.empty()) {
        // A written part leaves the buffer before a signal can write it a second time.
        StopSignalsHeld held;
        const std::string_view text = pending.view();
        const ssize_t n = retry([&] { return ::write(fd_, text.data(), text.size()); });
        if (n > 0) {
            pending.drop(static_cast<std::size_t>(n));
            continue;
        }
        const int err = n < 0 ? errno : ENOSPC;
        // Opened again at the next try: the folder may have come back meanwhile.
        ::close(fd_);
        fd_ = -1;
        openName_.clear();
        exitFd.store(-1);
        return Result::systemFailure(err, path);
    }
    return Result::success();
}

}  // namespace platform::posix
