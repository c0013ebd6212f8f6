// The descriptor calls every reader and writer shares: a system call made again when a
// signal interrupted it, a write of all the bytes, a read. Async-signal-safe: the
// cleanups write with them too.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace platform::posix {

// `call()` again while it fails with EINTR; its last result (errno tells a failure).
template <typename Call>
auto retry(Call call) {
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}

// Write the bytes of `data` from `done` on, again after a signal and after a short
// write, moving `done` past what went: 0 once all went, or the errno of the write that
// failed (EIO for one that took nothing, EAGAIN when a non-blocking descriptor is full).
inline int writeOn(int fd, const void* data, std::size_t length, std::size_t& done) {
    const auto* bytes = static_cast<const char*>(data);
    while (done < length) {
        const ssize_t n = retry([&] { return ::write(fd, bytes + done, length - done); });
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Write all `length` bytes of `data`: 0, or the errno as writeOn gives it.
inline int writeAll(int fd, const void* data, std::size_t length) {
    std::size_t done = 0;
    return writeOn(fd, data, length, done);
}

// As writeAll, at `offset` of a file (pwrite(2)); the file position stays.
inline int writeAllAt(int fd, const void* data, std::size_t length, off_t offset) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = retry([&] { return ::pwrite(fd, bytes, length, offset); });
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes += n;
        offset += n;
        length -= static_cast<std::size_t>(n);
    }
    return 0;
}

// One read(2), again after a signal: what it returns.
inline ssize_t readSome(int fd, void* data, std::size_t length) {
    return retry([&] { return ::read(fd, data, length); });
}

}  // namespace platform::posix
