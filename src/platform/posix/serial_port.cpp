// COM1 on a Linux tty. The divisor of the UART model is set exactly with the
// driver's custom divisor where the port has the 8250's 115200 Hz base, otherwise at
// the nearest whole rate through termios2. Whatever was changed on the device is put
// back on close and, through the cleanup registry, on every way out.
#include "platform/posix/serial_port.hpp"

#include <fcntl.h>
#include <limits.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/posix/cleanup.hpp"
#include "platform/posix/clock.hpp"
#include "platform/posix/fd_io.hpp"
#include "platform/posix/network_port.hpp"
#include "platform/posix/termios2.hpp"

namespace platform::posix {

namespace {

constexpr unsigned kUartClock = 115200;

struct SpeedEntry {
    int baud;
    speed_t speed;
};
constexpr std::array kSpeeds = {
    SpeedEntry{50, B50},       SpeedEntry{75, B75},         SpeedEntry{110, B110},
    SpeedEntry{134, B134},     SpeedEntry{150, B150},       SpeedEntry{200, B200},
    SpeedEntry{300, B300},     SpeedEntry{600, B600},       SpeedEntry{1200, B1200},
    SpeedEntry{1800, B1800},   SpeedEntry{2400, B2400},     SpeedEntry{4800, B4800},
    SpeedEntry{9600, B9600},   SpeedEntry{19200, B19200},   SpeedEntry{38400, B38400},
    SpeedEntry{57600, B57600}, SpeedEntry{115200, B115200}, SpeedEntry{230400, B230400},
};

// What must be put back on a device on every way out, where a signal handler can reach it.
struct LineExit {
    std::atomic<int> fd{-1};  // -1: entry free
    termios original{};
    std::atomic<bool> customDivisor{false};
    serial_struct serial{};  // the driver's settings before the custom divisor
};
std::array<LineExit, 4> lineExits;

void restoreLine(LineExit& entry, int fd) {
    if (entry.customDivisor.exchange(false)) ::ioctl(fd, TIOCSSERIAL, &entry.serial);
    ::tcsetattr(fd, TCSANOW, &entry.original);
}

void restoreLines() {
    for (auto& entry : lineExits) {
        const int fd = entry.fd.exchange(-1);
        if (fd >= 0) restoreLine(entry, fd);
    }
}

int claimLineExit(int fd, const termios& original) {
    addCleanup(restoreLines);
    for (std::size_t i = 0; i < lineExits.size(); ++i) {
        auto& entry = lineExits[i];
        if (entry.fd.load() >= 0) continue;
        entry.original = original;
        entry.customDivisor = false;
        entry.fd = fd;
        return static_cast<int>(i);
    }
    return -1;
}

bool lostDevice(int err) { return err == EIO || err == ENXIO || err == ENODEV; }

// Whether the device is the terminal of the program's input, output or error, or
// /dev/tty, which is always the program's own terminal whatever its number.
bool isOwnTerminal(int fd) {
    constexpr unsigned kControllingTerminalMajor = 5;  // /dev/tty is 5,0
    struct stat device {};
    if (::fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode)) return false;
    if (::major(device.st_rdev) == kControllingTerminalMajor && ::minor(device.st_rdev) == 0)
        return true;
    for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st {};
        if (::fstat(own, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device.st_rdev)
            return true;
    }
    return false;
}

// A pseudo-terminal's slave has no line: it always reports 8 data bits and no parity.
// The kernel's driver list names the slave majors; without /proc, the usual ones.
bool isPseudoTerminal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned major = ::major(st.st_rdev);
    const unsigned minor = ::minor(st.st_rdev);
    std::ifstream drivers("/proc/tty/drivers");
    if (!drivers) return (major >= 136 && major <= 143) || major == 3;
    std::string line;
    while (std::getline(drivers, line)) {
        std::istringstream fields(line);
        std::string name, node, type, minors;
        unsigned driverMajor = 0;
        if (!(fields >> name >> node >> driverMajor >> minors >> type)) continue;
        if (type != "pty:slave" || driverMajor != major) continue;
        unsigned first = 0, last = 0;
        const auto dash = minors.find('-');
        first = static_cast<unsigned>(std::strtoul(minors.c_str(), nullptr, 10));
        last = dash == std::string::npos
                   ? first
                   : static_cast<unsigned>(std::strtoul(minors.c_str() + dash + 1, nullptr, 10));
        if (minor >= first && minor <= last) return true;
    }
    return false;
}

// Some terminal's own line (a terminal window, an ssh session, tmux) rather than a
// demodulator's: its terminal has given it a size. A demodulator program's
// pseudo-terminal has none.
bool isSomeonesTerminal(int fd) {
    winsize size{};
    return ::ioctl(fd, TIOCGWINSZ, &size) == 0 && (size.ws_row != 0 || size.ws_col != 0);
}

// What stands at a path (not followed): a new entry there, such as a link made again
// by a new demodulator or a device node made again when an adapter is plugged in, has
// another identity.
std::optional<PathIdentity> identityAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return PathIdentity{st.st_dev, st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

}  // namespace

termios lineTermios(const SerialSettings& s) {
    termios t{};
    t.c_iflag = 0;  // no INPCK, IGNPAR, PARMRK or ISTRIP: every byte is taken as it came
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag = CREAD | CLOCAL | HUPCL;
    static constexpr std::array<tcflag_t, 4> kSizes = {CS5, CS6, CS7, CS8};
    const int bits = s.dataBits < 5 ? 5 : (s.dataBits > 8 ? 8 : s.dataBits);
    t.c_cflag |= kSizes[static_cast<std::size_t>(bits - 5)];
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    if (s.parity == 'e' || s.parity == 'o') t.c_cflag |= PARENB;
    if (s.parity == 'o') t.c_cflag |= PARODD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    const speed_t speed = standardSpeed(s.baud).value_or(B38400);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    return t;
}

std::optional<speed_t> standardSpeed(int baud) {
    for (const auto& entry : kSpeeds)
        if (entry.baud == baud) return entry.speed;
    return std::nullopt;
}

unsigned rateOfDivisor(int divisor) {
    if (divisor <= 0) return 0;
    const auto d = static_cast<unsigned>(divisor);
    return (kUartClock + d / 2) / d;
}

PosixSerial::PosixSerial(std::string devicePath, std::string lockFolder)
    : device_(std::move(devicePath)), lockFolder_(std::move(lockFolder)) {}

PosixSerial::~PosixSerial() { close(); }

Result PosixSerial::failure(Failure kind, std::string detail) const {
    return Result::failure(kind, device_, std::move(detail));
}

// The device went away (hang-up, unplugged), or else the failure `otherwise`.
Result PosixSerial::goneOr(int err, Failure otherwise, std::string detail) const {
    if (lostDevice(err)) return failure(Failure::Gone, "");
    return failure(otherwise, std::move(detail));
}

Result PosixSerial::open(std::string_view settingsText) {
    close();
    const auto settings = parseSerialSettings(settingsText);
    if (!settings) return failure(Failure::BadSettings, std::string(settingsText));
    Result opened = openDevice(*settings);
    if (opened) open_ = true;
    return opened;
}

Result PosixSerial::openDevice(const SerialSettings& settings) {
    fd_ = retry(
        [&] { return ::open(device_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
    if (fd_ < 0) return Result::errnoFailure(Failure::DeviceOpen, errno, device_);
    if (!::isatty(fd_)) {
        closeDevice();
        return Result::errnoFailure(Failure::DeviceOpen, ENOTTY, device_);
    }
    // Reading the terminal the program draws on would take the user's keys as
    // received characters.
    if (isOwnTerminal(fd_)) {
        closeDevice();
        return failure(Failure::OwnTerminal);
    }
    // A pseudo-terminal must be a demodulator's, not a terminal window's (a link left
    // by a demodulator that ended may lead to whatever has its number now): the line of
    // a session is not to be touched, nor its keys read.
    if (isPseudoTerminal(fd_) && isSomeonesTerminal(fd_)) {
        closeDevice();
        return failure(Failure::TerminalInUse);
    }
    if (retry([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) != 0 && errno == EWOULDBLOCK) {
        closeDevice();
        return failure(Failure::InUse);
    }
    // The lock file is named after the device itself, so a symlink to it shares the lock.
    char resolved[PATH_MAX];
    const std::string lockName = ::realpath(device_.c_str(), resolved) ? resolved : device_;
    if (lock_.take(lockFolder_, lockName) == SerialLock::Outcome::inUse) {
        closeDevice();
        return failure(Failure::InUse);
    }

    termios original{};
    if (::tcgetattr(fd_, &original) != 0) {
        const int err = errno;
        closeDevice();
        return Result::errnoFailure(Failure::DeviceOpen, err, device_);
    }
    exitSlot_ = claimLineExit(fd_, original);
    settings_ = settings;
    const termios line = lineTermios(settings_);
    if (retry([&] { return ::tcsetattr(fd_, TCSANOW, &line); }) != 0) {
        const int err = errno;
        closeDevice();
        return goneOr(err, Failure::SettingsRefused);
    }
    if (!standardSpeed(settings_.baud) &&
        setTermios2Rate(fd_, static_cast<unsigned>(settings_.baud)) != 0) {
        const int err = errno;
        closeDevice();
        return lostDevice(err) ? failure(Failure::Gone)
                               : rateRefused(static_cast<unsigned>(settings_.baud));
    }
    pseudoTerminal_ = isPseudoTerminal(fd_);
    identity_ = identityAt(device_);
    Result check = checkFrame();
    if (check) check = checkRate(static_cast<unsigned>(settings_.baud));
    if (!check) {
        closeDevice();
        return check;
    }
    return Result::success();
}

// Tidies whatever an open has taken, so that a failed open leaves nothing behind either.
void PosixSerial::close() {
    if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);  // what the device still held is discarded
    closeDevice();
    retryAt_.reset();
    buffer_.clear();
    open_ = false;
    lost_ = false;
    attempt_ = 0;
    wantedDivisor_ = 0;
    notice_.reset();
}

void PosixSerial::closeDevice() {
    if (fd_ >= 0) {
        if (exitSlot_ >= 0) {
            auto& entry = lineExits[static_cast<std::size_t>(exitSlot_)];
            if (!lost_) restoreLine(entry, fd_);
            entry.customDivisor = false;
            entry.fd = -1;
        }
        ::close(fd_);  // not retried: on Linux the descriptor is gone even after EINTR
    }
    exitSlot_ = -1;
    fd_ = -1;
    lock_.release();
    pseudoTerminal_ = false;
    appliedDivisor_ = 0;
}

void PosixSerial::deviceLost() {
    // A pseudo-terminal's other side closed: the demodulator program ended.
    const Failure reason = pseudoTerminal_ ? Failure::LineClosed : Failure::Gone;
    lost_ = true;
    closeDevice();
    attempt_ = 0;
    notice_ = PortNotice{failure(reason), true};
    armRetry();
}

void PosixSerial::armRetry() { retryAt_ = monotonicNow() + reconnectPause(attempt_++); }

// The same path, the same frame and rate: the device may be another one by now (a
// new demodulator on the same link, the adapter plugged in again).
void PosixSerial::retryOpen() {
    if (!retryAt_ || monotonicNow() < *retryAt_) return;
    retryAt_.reset();
    // The entry the lost device was opened by (a link left behind by a demodulator
    // that was killed) would lead to whatever has its number now: only a new one is
    // opened.
    const auto now = identityAt(device_);
    if (!now || now == identity_ || !openDevice(settings_)) {
        armRetry();
        return;
    }
    lost_ = false;
    attempt_ = 0;
    Result rate = wantedDivisor_ > 0 ? setDivisor(wantedDivisor_) : Result::success();
    if (lost_) return;  // gone again at once: the notice already says so
    notice_ = PortNotice{std::move(rate)};
}

std::optional<PortNotice> PosixSerial::takeNotice() {
    std::optional<PortNotice> notice;
    notice.swap(notice_);
    return notice;
}

bool PosixSerial::readOnce() {
    if (fd_ < 0 || lost_ || buffer_.full()) return false;
    const auto room = buffer_.freeSpan();
    const ssize_t n = readSome(fd_, room.data(), room.size());
    if (n > 0) {
        buffer_.commit(static_cast<std::size_t>(n));
        return true;
    }
    // With VMIN 1 an empty non-blocking read is EAGAIN; 0 or EIO is a hang-up.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) deviceLost();
    return false;
}

void PosixSerial::drain() {
    if (!open_) return;
    if (lost_) {
        retryOpen();
        return;
    }
    while (readOnce()) {
    }
}

std::size_t PosixSerial::waiting() {
    if (!open_) return 0;
    if (buffer_.size() == 0 || ++callsSinceRead_ >= kRefillCalls) {
        callsSinceRead_ = 0;
        readOnce();
    }
    return buffer_.size();
}

std::optional<std::uint8_t> PosixSerial::readByte() {
    if (!open_) return std::nullopt;
    if (buffer_.size() == 0) readOnce();
    return buffer_.pop();
}

int PosixSerial::waitDescriptor() const {
    if (!open_) return -1;
    if (lost_) return -1;
    return buffer_.full() ? -1 : fd_;
}

std::optional<Moment> PosixSerial::wakeAt() const {
    return open_ && lost_ ? retryAt_ : std::nullopt;
}

Result PosixSerial::checkFrame() const {
    termios now{};
    if (::tcgetattr(fd_, &now) != 0) return goneOr(errno, Failure::Unreadable);
    const termios want = lineTermios(settings_);
    if (!pseudoTerminal_) {
        if ((now.c_cflag & CSIZE) != (want.c_cflag & CSIZE))
            return lineRefusal(LineRefusal::DataBits, settings_, device_);
        const bool parityDiffers =
            (now.c_cflag & PARENB) != (want.c_cflag & PARENB) ||
            ((want.c_cflag & PARENB) && (now.c_cflag & PARODD) != (want.c_cflag & PARODD));
        if (parityDiffers) return lineRefusal(LineRefusal::Parity, settings_, device_);
    }
    if ((now.c_cflag & CSTOPB) != (want.c_cflag & CSTOPB))
        return lineRefusal(LineRefusal::StopBits, settings_, device_);
    return Result::success();
}

Result PosixSerial::checkRate(unsigned rate) const {
    unsigned input = 0, output = 0;
    if (getTermios2Rate(fd_, &input, &output) != 0) return goneOr(errno, Failure::Unreadable);
    if (!rateWithinTolerance(input, rate) || !rateWithinTolerance(output, rate))
        return rateRefused(rate);
    return Result::success();
}

Result PosixSerial::rateRefused(unsigned rate) const {
    SerialSettings asked = settings_;
    asked.baud = static_cast<int>(rate);
    return lineRefusal(LineRefusal::Rate, asked, device_);
}

Result PosixSerial::setDivisor(int divisor) {
    if (!open_) return failure(Failure::PortClosed);
    if (divisor <= 0 || divisor > 0xFFFF) return failure(Failure::BadDivisor);
    wantedDivisor_ = divisor;
    if (lost_ || divisor == appliedDivisor_) return Result::success();
    appliedDivisor_ = 0;
    auto custom = applyCustomDivisor(divisor);
    Result result = custom ? *custom : applyTermios2Rate(divisor);
    // Lost meanwhile: the notice tells it, and the rate is set when it is back.
    if (lost_) return Result::success();
    if (result) appliedDivisor_ = divisor;
    return result;
}

// The exact rate: the 8250 driver's custom divisor with the line at B38400. Nothing
// when the port has no such divisor (or refuses it), and termios2 is to be used.
std::optional<Result> PosixSerial::applyCustomDivisor(int divisor) {
    serial_struct now{};
    if (exitSlot_ < 0 || ::ioctl(fd_, TIOCGSERIAL, &now) != 0 ||
        now.baud_base != static_cast<int>(kUartClock))
        return std::nullopt;
    auto& entry = lineExits[static_cast<std::size_t>(exitSlot_)];
    const bool first = !entry.customDivisor;
    if (first) {
        entry.serial = now;  // kept from before the first change, for the way out
        entry.customDivisor = true;
    }
    serial_struct want = now;
    want.flags = (now.flags & ~ASYNC_SPD_MASK) | ASYNC_SPD_CUST;
    want.custom_divisor = divisor;
    if (retry([&] { return ::ioctl(fd_, TIOCSSERIAL, &want); }) != 0) {
        if (first) entry.customDivisor = false;
        return std::nullopt;
    }
    termios line = lineTermios(settings_);
    ::cfsetispeed(&line, B38400);
    ::cfsetospeed(&line, B38400);
    if (retry([&] { return ::tcsetattr(fd_, TCSANOW, &line); }) != 0) {
        const int err = errno;
        if (lostDevice(err)) deviceLost();
        return goneOr(err, Failure::DivisorRefused, std::to_string(divisor));
    }
    serial_struct check{};
    termios readBack{};
    if (::ioctl(fd_, TIOCGSERIAL, &check) != 0 || ::tcgetattr(fd_, &readBack) != 0 ||
        (check.flags & ASYNC_SPD_MASK) != ASYNC_SPD_CUST || check.custom_divisor != divisor ||
        ::cfgetospeed(&readBack) != B38400)
        return failure(Failure::DivisorRefused, std::to_string(divisor));
    return checkFrame();
}

// The nearest whole rate through termios2, for ports without the 8250 divisor.
Result PosixSerial::applyTermios2Rate(int divisor) {
    clearCustomDivisor();
    const unsigned rate = rateOfDivisor(divisor);
    if (setTermios2Rate(fd_, rate) != 0) {
        const int err = errno;
        if (lostDevice(err)) {
            deviceLost();
            return failure(Failure::Gone);
        }
        return rateRefused(rate);
    }
    Result check = checkFrame();
    if (check) check = checkRate(rate);
    return check;
}

void PosixSerial::clearCustomDivisor() {
    if (exitSlot_ < 0) return;
    auto& entry = lineExits[static_cast<std::size_t>(exitSlot_)];
    if (entry.customDivisor.exchange(false)) ::ioctl(fd_, TIOCSSERIAL, &entry.serial);
}

std::unique_ptr<SerialPort> makeSerialPort(std::string_view name) {
    constexpr std::string_view kRfc2217 = "rfc2217://";
    constexpr std::string_view kTcp = "tcp://";
    if (name.starts_with(kRfc2217))
        return std::make_unique<NetworkSerial>(NetworkSerial::Protocol::Rfc2217,
                                               std::string(name.substr(kRfc2217.size())));
    if (name.starts_with(kTcp))
        return std::make_unique<NetworkSerial>(NetworkSerial::Protocol::RawTcp,
                                               std::string(name.substr(kTcp.size())));
    return std::make_unique<PosixSerial>(std::string(name));
}

}  // namespace platform::posix
