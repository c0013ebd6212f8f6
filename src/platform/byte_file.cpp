// The byte-addressed scratch file over pread(2) and pwrite(2).
#include "platform/byte_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/fd_io.hpp"

namespace platform {

// Nobody is left to be told of a failed close.
ByteFile::~ByteFile() { (void)close(); }

Result ByteFile::open(const std::string& name) {
    if (fd_ >= 0) (void)close();  // the file before is done with; the new open is what counts
    const int fd = posix::retry([&] {
        return ::open(name.c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0666);
    });
    // A link is never followed: the file is the program's own, in the current folder.
    if (fd < 0 && errno == ELOOP) return Result::failure(Failure::SymbolicLink, name);
    if (fd < 0) return Result::systemFailure(errno, name);
    // Offsets mean something only in a regular file.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result::failure(Failure::NotRegularFile, name);
    }
    fd_ = fd;
    return Result::success();
}

Result ByteFile::writeByte(long offset, std::uint8_t value) {
    return writeAt(offset, std::span<const std::uint8_t>(&value, 1));
}

Result ByteFile::writeAt(long offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return Result::failure(Failure::FileNotOpen);
    if (offset < 0) return Result::systemFailure(EINVAL);
    if (const int err = posix::writeAllAt(fd_, bytes.data(), bytes.size(), offset))
        return Result::systemFailure(err);
    return Result::success();
}

std::optional<std::uint8_t> ByteFile::readByte(long offset) {
    if (fd_ < 0 || offset < 0) return std::nullopt;
    std::uint8_t value = 0;
    const ssize_t n = posix::retry([&] { return ::pread(fd_, &value, 1, offset); });
    if (n != 1) return std::nullopt;  // an error, or the offset is past the end
    return value;
}

Result ByteFile::close() {
    if (fd_ < 0) return Result::success();
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && errno != EINTR) return Result::systemFailure(errno);
    return Result::success();
}

}  // namespace platform
