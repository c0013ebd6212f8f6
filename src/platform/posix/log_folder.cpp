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

// Never through a link, and without waiting: a FIFO put in the file's place must not
// stop reception.
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;

// What the exit path reads: the text, the open file, and the path of the file to open
// when none is open (after a failure). A single log per program; the descriptor and
// the path are set with the stop signals held.
std::atomic<PendingText*> exitPending{nullptr};
std::atomic<int> exitFd{-1};
std::array<char, 4096> exitPath{};

// Async-signal-safe: open(2), fstat(2) and write(2) of the fixed buffer. A file opened
// here is written only when it is a regular file, so that what the run refused (a
// link, a FIFO, a device) the exit path does not write either.
void writePendingOnExit() {
    PendingText* pending = exitPending.exchange(nullptr);
    if (pending == nullptr) return;
    const int saved = errno;
    int fd = exitFd.load();
    if (fd < 0 && exitPath[0] != '\0') {
        fd = ::open(exitPath.data(), kOpenFlags, 0644);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd >= 0) {
        const std::string_view text = pending->view();
        (void)writeAll(fd, text.data(), text.size());
        if (pending->lineOpen.load()) (void)writeAll(fd, "\n", 1);
    }
    errno = saved;
}

// Why the day file at `path` of `folder` could not be opened (open's `err`): what
// stands there when it is no file to write, else the folder gone, else the system's.
Result openFailure(int err, const std::string& folder, const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return Result::failure(Failure::SymbolicLink, path);
        if (!S_ISREG(st.st_mode)) return Result::failure(Failure::NotRegularFile, path);
    } else if (err == ENOENT && ::stat(folder.c_str(), &st) != 0 && errno == ENOENT) {
        return Result::failure(Failure::FolderMissing, folder);
    }
    return Result::systemFailure(err, path);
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

bool LogFolder::stillAt(const std::string& path) const {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == openDevice_ && st.st_ino == openInode_;
}

Result LogFolder::open(std::string_view name, const std::string& path) {
    const int fd = retry([&] { return ::open(path.c_str(), kOpenFlags, 0644); });
    if (fd < 0) return openFailure(errno, folder_, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result::failure(Failure::NotRegularFile, path);
    }
    StopSignalsHeld held;
    fd_ = fd;
    openName_ = name;
    openDevice_ = st.st_dev;
    openInode_ = st.st_ino;
    exitFd.store(fd);
    return Result::success();
}

Result LogFolder::write(std::string_view name, PendingText& pending) {
    const std::string path = folder_ + "/" + std::string(name);
    // The file open is written only while it is still the one at its path: a folder
    // removed and made again, or a file moved away, gets a new file there.
    if (fd_ >= 0 && (name != openName_ || !stillAt(path))) close();
    if (path.size() < exitPath.size() && std::strcmp(exitPath.data(), path.c_str()) != 0) {
        StopSignalsHeld held;
        std::memcpy(exitPath.data(), path.c_str(), path.size() + 1);
    }
    if (fd_ < 0) {
        if (Result opened = open(name, path); !opened) return opened;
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
        // The file stays open, tried again at the next line.
        return Result::systemFailure(n < 0 ? errno : ENOSPC, path);
    }
    return Result::success();
}

}  // namespace platform::posix
