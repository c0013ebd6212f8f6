// A model of the COM1 UART's line-control and divisor-latch registers (base 0x3F8).
// Writing the line-control register back with bit 7 clear after a divisor was
// latched sets the real device to that divisor.
#pragma once

#include <cstdint>

#include "platform/result.hpp"
#include "platform/serial.hpp"

namespace platform {

class Uart {
  public:
    static constexpr std::uint16_t kBase = 0x3F8;
    static constexpr std::uint16_t kLineControl = 0x3FB;

    explicit Uart(SerialPort& port) : port_(port) {}

    std::uint8_t in(std::uint16_t port) const;
    // Writes a register; the result is the device's answer when a divisor was applied.
    Result out(std::uint16_t port, std::uint8_t value);

    // The frame and divisor that an open at these settings leaves in the registers.
    void opened(const SerialSettings& settings);

    std::uint8_t divisorLow() const { return dll_; }
    std::uint8_t divisorHigh() const { return dlm_; }
    std::uint8_t lineControl() const { return lcr_; }

  private:
    SerialPort& port_;
    std::uint8_t lcr_ = 0x00;  // 5 data bits, 1 stop bit, no parity: what "com1:150,n,5,1" leaves
    std::uint8_t dll_ = 0x00;
    std::uint8_t dlm_ = 0x03;  // 150 baud: 115200 / 768
    std::uint8_t ier_ = 0x00;
    bool latched_ = false;  // a divisor byte was written since the last apply
};

}  // namespace platform
