// COM1 on Linux: any tty (a 16550 port, a USB adapter, a pseudo-terminal), opened
// read-only and raw with the frame of a settings text, locked against other programs,
// and drained into a large buffer of its own so that nothing is lost while the
// program is busy elsewhere. A device that goes away while open (unplugged, the
// demodulator's pseudo-terminal closed) is opened again at the same path by itself,
// after a growing pause, with the same line set-up.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_ring.hpp"
#include "platform/posix/serial_lock.hpp"
#include "platform/posix/wait_loop.hpp"
#include "platform/serial.hpp"

namespace platform::posix {

// The raw line a settings value asks for: no echo, no CR/LF translation, no XON/XOFF,
// CLOCAL and CREAD, the frame, reads that wait for one byte (so that an empty
// non-blocking read is EAGAIN and a read of 0 means the device is gone), and bytes
// with a parity or framing error taken as they arrive. A standard rate is set as its
// Bnnn speed; any other rate is left at B38400 for termios2 to set.
termios lineTermios(const SerialSettings& settings);

// The Bnnn constant of a rate that has one.
std::optional<speed_t> standardSpeed(int baud);

// The nearest whole rate of a divisor of the 115200 Hz UART clock: 2534 gives 45.
unsigned rateOfDivisor(int divisor);

// What stands at a path: its file system, inode and change time.
struct PathIdentity {
    dev_t device;
    ino_t inode;
    time_t changed;
    long changedNanoseconds;
    bool operator==(const PathIdentity&) const = default;
};

class PosixSerial final : public SerialPort, public Waitable {
  public:
    // At least 1 MiB, as a power of two. When it is full the port stops reading the
    // device (the kernel holds the rest, and a pty writer waits) and is not polled
    // until the program takes bytes out: nothing is ever dropped from it.
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
    // Far fewer characters than the kernel's own buffer holds, taken in well under a
    // millisecond by the receive loop.
    static constexpr unsigned kRefillCalls = 4096;

    explicit PosixSerial(std::string devicePath, std::string lockFolder = "/var/lock");
    ~PosixSerial() override;
    PosixSerial(const PosixSerial&) = delete;
    PosixSerial& operator=(const PosixSerial&) = delete;

    Result open(std::string_view settingsText) override;
    void close() override;
    bool isOpen() const override { return open_; }

    // Reads the device when the buffer is empty, and otherwise once every kRefillCalls
    // calls: the receive loop asks once for every character, and a read each time would
    // cost more than all the rest of its pass.
    std::size_t waiting() override;
    std::optional<std::uint8_t> readByte() override;

    // While the device is lost the divisor is kept, and set once it is back.
    Result setDivisor(int divisor) override;

    void drain() override;
    // For the program's wait: the device (-1 when closed, while it is lost, or while
    // the buffer is full), and while it is lost the moment of the next attempt to open
    // it again.
    int waitDescriptor() const override;
    std::optional<Moment> wakeAt() const override;
    void wake(short) override { drain(); }
    std::optional<PortNotice> takeNotice() override;

    const std::string& devicePath() const { return device_; }
    // The device went away while open (hang-up, unplugged, pty master closed) and is
    // not back yet.
    bool lost() const { return lost_; }

  private:
    Result failure(Failure kind, std::string detail = {}) const;
    Result goneOr(int err, Failure otherwise, std::string detail = {}) const;
    // The device opened and set up with `settings`; on failure nothing is left taken.
    Result openDevice(const SerialSettings& settings);
    // The device let go: descriptor, lock and exit entry; the line is put back first
    // unless the device is lost.
    void closeDevice();
    // The device went away: what was received stays, the user is told, and the
    // first attempt to open it again is timed.
    void deviceLost();
    void armRetry();
    void retryOpen();
    // One read into the buffer; false when there was nothing (or no room, or it is gone).
    bool readOnce();
    // The frame and rate the device reports against what was asked for.
    Result checkFrame() const;
    Result checkRate(unsigned rate) const;
    // The refusal of `rate`, in the frame of the open.
    Result rateRefused(unsigned rate) const;
    std::optional<Result> applyCustomDivisor(int divisor);
    Result applyTermios2Rate(int divisor);
    void clearCustomDivisor();

    std::string device_;
    std::string lockFolder_;
    int fd_ = -1;
    bool open_ = false;  // an open succeeded and close() has not been called
    bool lost_ = false;  // open, but the device went away: being opened again
    bool pseudoTerminal_ = false;
    SerialSettings settings_{};
    int appliedDivisor_ = 0;
    int wantedDivisor_ = 0;          // the last divisor the program set, for a reopened device
    std::optional<Moment> retryAt_;  // the next attempt to open the device again
    int attempt_ = 0;                // attempts since the device went away
    std::optional<PortNotice> notice_;
    std::optional<PathIdentity> identity_;  // what stood at the path when it was opened
    int exitSlot_ = -1;                     // entry of the exit table that restores the line
    unsigned callsSinceRead_ = 0;
    SerialLock lock_;
    ByteRing buffer_{kBufferSize};
};

// The port a name gives (RTTY_COM1 or --port): "rfc2217://host:port" a network port with the telnet
// COM-PORT-OPTION, "tcp://host:port" a raw TCP one, anything else a tty's path.
std::unique_ptr<SerialPort> makeSerialPort(std::string_view name);

}  // namespace platform::posix
