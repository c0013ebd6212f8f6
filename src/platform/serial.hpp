// The serial device COM1: opened with a settings text, read one byte at a time
// from a large buffer that the platform fills from the device whenever it waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

// The frame and speed of a settings text such as "com1:150,n,5,1".
struct SerialSettings {
    int baud = 0;
    char parity = 'n';  // 'n', 'e' or 'o'
    int dataBits = 8;   // 5..8
    int stopBits = 1;   // 1 or 2
    bool operator==(const SerialSettings&) const = default;
};

// Parse "com1:<speed>,<parity>,<data bits>,<stop bits>"; nothing for a malformed text.
std::optional<SerialSettings> parseSerialSettings(std::string_view text);

// How far a rate that a device reports may be from the one asked for (a UART receives
// well within this).
inline constexpr unsigned kRateTolerancePercent = 3;
bool rateWithinTolerance(unsigned reported, unsigned wanted);

// What of a line set-up a device refused, as the failure of the port named `subject`.
enum class LineRefusal { Rate, DataBits, Parity, StopBits };
Result lineRefusal(LineRefusal what, const SerialSettings& settings, std::string subject);

// What a port tells by itself: how it is (a failure while it is lost, success when all is
// well again), and whether it is trying again on its own.
struct PortNotice {
    Result state;
    bool retrying = false;
    bool operator==(const PortNotice&) const = default;
};

class SerialPort {
  public:
    virtual ~SerialPort() = default;

    // Open COM1 with the settings text. A failure names the device and what happened.
    virtual Result open(std::string_view settingsText) = 0;
    // Close it; discards what was received but not read. Closing a closed port does nothing.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // How many received characters are waiting, after pulling in what the device has
    // (always when none is waiting; an implementation may do it less often otherwise).
    virtual std::size_t waiting() = 0;
    // Read one waiting character; nothing when none is waiting or the port is closed.
    virtual std::optional<std::uint8_t> readByte() = 0;

    // Set the line to the rate given by a divisor of the 115200 Hz UART clock,
    // keeping the frame of the open. The reason tells what the device refused.
    virtual Result setDivisor(int divisor) = 0;

    // Move what the device holds now into the buffer (the program's wait does it by
    // itself whenever the device has something; this is for taking everything at once).
    virtual void drain() = 0;

    // What the port has to tell the user since the last call, for the prompt line: a
    // network port lost and being reconnected, a rate that only the server sets. A
    // notice of success means that all is well again and the message can go.
    virtual std::optional<PortNotice> takeNotice() { return std::nullopt; }
};

}  // namespace platform
