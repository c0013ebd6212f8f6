// Sequential text files over open(2), read and write: a block buffer each way, the
// item reader of the programs, and the leading-number conversion of item texts.
#include "platform/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/cp437.hpp"
#include "platform/posix/fd_io.hpp"

namespace platform {

namespace {

constexpr std::size_t kBlock = 64 * 1024;  // read size, and the write buffer's flush mark
constexpr int kEndOfFileByte = 26;

Result failureFor(int err, const std::string& name) { return Result::systemFailure(err, name); }

}  // namespace

TextFile::TextFile(TextFile&& other) noexcept { moveFrom(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this != &other) {
        (void)close();  // the file replaced is done with; nobody is left to be told
        moveFrom(other);
    }
    return *this;
}

// Nobody is left to be told of a failed close.
TextFile::~TextFile() { (void)close(); }

void TextFile::moveFrom(TextFile& other) noexcept {
    fd_ = other.fd_;
    mode_ = other.mode_;
    name_ = std::move(other.name_);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    buffer_ = std::move(other.buffer_);
    pos_ = other.pos_;
    budget_ = other.budget_;
    eof_ = other.eof_;
    readFailed_ = other.readFailed_;
    failed_ = other.failed_;
    failure_ = std::move(other.failure_);
    other.fd_ = -1;
    other.buffer_.clear();
    other.pos_ = 0;
}

Result TextFile::open(const std::string& name, FileMode mode) {
    if (fd_ >= 0) (void)close();  // the file before is done with; the new open is what counts
    mode_ = mode;
    name_ = name;
    buffer_.clear();
    pos_ = 0;
    budget_.reset();
    eof_ = readFailed_ = failed_ = false;
    failure_ = {};

    if (mode == FileMode::Replace) return openReplacing(cp437ToUtf8(name));
    // O_NONBLOCK so that opening a FIFO never waits for its other end.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (mode == FileMode::Read)
        flags |= O_RDONLY;
    else
        flags |= O_WRONLY | O_CREAT | (mode == FileMode::Write ? O_TRUNC : O_APPEND);
    const std::string systemName = cp437ToUtf8(name);
    const int fd = posix::retry([&] { return ::open(systemName.c_str(), flags, 0666); });
    if (fd < 0) return failureFor(errno, name);

    if (mode == FileMode::Read) {
        // Only regular files are read: a FIFO, a device or a directory could block or
        // never end. O_NONBLOCK does nothing on a regular file, so it stays.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(fd);
            if (err == EISDIR) return failureFor(EISDIR, name);
            return Result::failure(Failure::NotRegularFile, name);
        }
    } else {
        // Writes to a FIFO or a device wait as writes normally do.
        const int current = ::fcntl(fd, F_GETFL);
        if (current < 0 || ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK) < 0) {
            const int err = errno;
            ::close(fd);
            return failureFor(err, name);
        }
    }
    fd_ = fd;
    return Result::success();
}

Result TextFile::openReplacing(const std::string& systemName) {
    struct stat old {};
    const bool exists = ::lstat(systemName.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return failureFor(EISDIR, name_);
    std::string temporary = systemName + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failureFor(errno, name_);
    // mkostemp makes the file private: give it the mode of the file it replaces, or
    // the one a created file gets.
    mode_t mode;
    if (exists && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return failureFor(err, name_);
    }
    fd_ = fd;
    target_ = systemName;
    temporary_ = std::move(temporary);
    return Result::success();
}

// The data on the disk before the name points at it; the temporary gone unless it
// became the file.
Result TextFile::putInPlace(Result written) {
    if (written && ::fsync(fd_) != 0) written = failureFor(errno, name_);
    if (::close(fd_) != 0 && errno != EINTR && written) written = failureFor(errno, name_);
    if (written && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        written = failureFor(errno, name_);
    if (!written) ::unlink(temporary_.c_str());
    target_.clear();
    temporary_.clear();
    return written;
}

bool TextFile::fill() {
    if (eof_ || fd_ < 0 || mode_ != FileMode::Read) return false;
    if (budget_ && *budget_ == 0) {
        buffer_.clear();
        pos_ = 0;
        eof_ = true;
        return false;
    }
    buffer_.resize(budget_ ? std::min(kBlock, *budget_) : kBlock);
    const ssize_t n = posix::readSome(fd_, buffer_.data(), buffer_.size());
    pos_ = 0;
    if (n <= 0) {
        buffer_.clear();
        eof_ = true;
        readFailed_ = n < 0;
        return false;
    }
    buffer_.resize(static_cast<std::size_t>(n));
    if (budget_) *budget_ -= static_cast<std::size_t>(n);
    return true;
}

int TextFile::peekByte() {
    if (pos_ >= buffer_.size() && !fill()) return -1;
    const int c = static_cast<unsigned char>(buffer_[pos_]);
    if (c == kEndOfFileByte) {
        // Byte 26 ends the file: nothing after it is ever read.
        buffer_.clear();
        pos_ = 0;
        eof_ = true;
        return -1;
    }
    return c;
}

bool TextFile::atEnd() {
    if (fd_ < 0 || mode_ != FileMode::Read) return true;
    return peekByte() < 0;
}

std::optional<std::string> TextFile::readItem(ItemEnd end) {
    const bool lfEnds = end == ItemEnd::CrOrLf;
    if (fd_ < 0 || mode_ != FileMode::Read) return std::nullopt;
    if (peekByte() < 0) return std::nullopt;

    std::string item;
    int c;
    while ((c = peekByte()) == ' ') skipByte();

    if (c == '"') {
        // Quoted: everything up to the closing quote, commas and line ends included.
        skipByte();
        while ((c = peekByte()) >= 0 && c != '"') {
            item.push_back(static_cast<char>(c));
            skipByte();
        }
        if (c == '"') {
            skipByte();
            while ((c = peekByte()) == ' ') skipByte();
            // The separator after the quote: a comma, or a line end (a CR, with the
            // LF after it when there is one). Anything else starts the next item.
            if (c == ',') {
                skipByte();
            } else if (c == '\r') {
                skipByte();
                if (peekByte() == '\n') skipByte();
            } else if (c == '\n' && lfEnds) {
                skipByte();
            }
        }
    } else {
        bool afterLf = false;  // a CR right after a dropped LF is dropped too
        while ((c = peekByte()) >= 0) {
            skipByte();
            if (c == ',') break;
            if (c == '\r') {
                if (afterLf) {
                    afterLf = false;
                    continue;
                }
                if (peekByte() == '\n') skipByte();
                break;
            }
            if (c == '\n' && lfEnds) break;
            afterLf = c == '\n';
            if (c == '\n' || c == 0) continue;
            item.push_back(static_cast<char>(c));
        }
        const auto first = item.find_first_not_of(" \t\n");
        if (first == std::string::npos) {
            item.clear();
        } else {
            item.erase(item.find_last_not_of(' ') + 1);
            item.erase(0, first);
        }
    }
    if (readFailed_) return std::nullopt;
    return item;
}

std::optional<std::string> TextFile::readLine() {
    if (fd_ < 0 || mode_ != FileMode::Read) return std::nullopt;
    if (peekByte() < 0) return std::nullopt;
    std::string line;
    int c;
    while ((c = peekByte()) >= 0) {
        skipByte();
        if (c == '\n') break;
        if (c == '\r') {
            if (peekByte() == '\n') skipByte();
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    if (readFailed_) return std::nullopt;
    return line;
}

Result TextFile::flush() {
    const int err = posix::writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (err == 0) return Result::success();
    failed_ = true;
    failure_ = failureFor(err, name_);
    return failure_;
}

Result TextFile::write(std::string_view text) {
    if (fd_ < 0 || mode_ == FileMode::Read)
        return Result::failure(Failure::FileNotOpenForWriting, name_);
    if (failed_) return failure_;
    buffer_.insert(buffer_.end(), text.begin(), text.end());
    if (buffer_.size() >= kBlock) return flush();
    return Result::success();
}

Result TextFile::writeLine(std::string_view text) {
    if (auto r = write(text); !r) return r;
    return write("\r\n");
}

Result TextFile::close() {
    if (fd_ < 0) return Result::success();
    Result result;
    if (mode_ != FileMode::Read && !failed_) result = flush();
    if (failed_) result = failure_;
    if (mode_ == FileMode::Replace) {
        result = putInPlace(std::move(result));
    } else if (::close(fd_) != 0 && errno != EINTR && result) {
        // No retry on EINTR: Linux has released the descriptor either way.
        result = failureFor(errno, name_);
    }
    fd_ = -1;
    buffer_.clear();
    buffer_.shrink_to_fit();
    pos_ = 0;
    eof_ = readFailed_ = failed_ = false;
    failure_ = {};
    return result;
}

Result createWholeFile(const std::string& name, std::string_view bytes) {
    const std::string target = cp437ToUtf8(name);
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failureFor(errno, name);
    // mkostemp makes the file private: give it the mode a created file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int err = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    if (err == 0) err = posix::writeAll(fd, bytes.data(), bytes.size());
    // The data must be on the disk before the name points at it.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err == 0 && ::link(temporary.c_str(), target.c_str()) != 0) err = errno;
    ::unlink(temporary.c_str());
    if (err != 0) return failureFor(err, name);
    return Result::success();
}

Result ownFileFree(const std::string& name) {
    struct stat st {};
    if (::lstat(cp437ToUtf8(name).c_str(), &st) != 0)
        return errno == ENOENT ? Result::success() : failureFor(errno, name);
    if (S_ISLNK(st.st_mode)) return Result::failure(Failure::SymbolicLink, name);
    if (S_ISDIR(st.st_mode)) return failureFor(EISDIR, name);
    if (!S_ISREG(st.st_mode)) return Result::failure(Failure::NotRegularFile, name);
    return Result::success();
}

bool fileExists(const std::string& name) {
    struct stat st {};
    return ::lstat(cp437ToUtf8(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool startsWithNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const auto isDigit = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    return isDigit(i) || (i < text.size() && text[i] == '.' && isDigit(i + 1));
}

double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    const auto isDigit = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    std::string mantissa;  // the digits, with a '.' where the decimal point was
    std::size_t intDigits = 0;
    while (isDigit(i)) mantissa.push_back(text[i++]), ++intDigits;
    std::size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        mantissa.push_back(text[i++]);
        while (isDigit(i)) mantissa.push_back(text[i++]), ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return 0.0;

    // The exponent, saturated well beyond any double's range so that it cannot overflow.
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
        while (isDigit(j)) {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j] - '0');
            ++j;
        }
        if (expNegative) exponent = -exponent;
    }

    std::string normal = (intDigits == 0 ? "0" : "") + mantissa;
    if (exponent != 0) normal += "e" + std::to_string(exponent);
    double value = 0.0;
    const auto [end, err] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    (void)end;
    if (err == std::errc::result_out_of_range) {
        // Overflow or underflow: the power of ten of the first significant digit tells which.
        const auto firstSignificant = mantissa.find_first_not_of("0.");
        if (firstSignificant == std::string::npos) return negative ? -0.0 : 0.0;
        const auto point = mantissa.find('.');
        const long long pointAt = point == std::string::npos
                                      ? static_cast<long long>(mantissa.size())
                                      : static_cast<long long>(point);
        const long long at = static_cast<long long>(firstSignificant);
        const long long power = (at < pointAt ? pointAt - at - 1 : pointAt - at) + exponent;
        value = power > 0 ? HUGE_VAL : 0.0;
    } else if (err != std::errc{}) {
        value = 0.0;
    }
    return negative ? -value : value;
}

}  // namespace platform
