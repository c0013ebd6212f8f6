/*
 * Answers register reads from stored bytes and turns a divisor written in two halves into one call
 * on the serial port. Bit 7 of the line-control byte selects whether the two lowest ports reach
 * the divisor; its bytes are only stored until that bit is cleared. An open loads the registers
 * without calling the port.
 */
#include "platform/uart.hpp"

namespace platform {

namespace {
constexpr std::uint8_t kDlab = 0x80;
}

std::uint8_t Uart::in(std::uint16_t port) const {
    const bool dlab = (lcr_ & kDlab) != 0;
    switch (port) {
        case kBase:
            return dlab ? dll_ : 0;
        case kBase + 1:
            return dlab ? dlm_ : ier_;
        case kLineControl:
            return lcr_;
        default:
            return 0xFF;
    }
}

Result Uart::out(std::uint16_t port, std::uint8_t value) {
    const bool dlab = (lcr_ & kDlab) != 0;
    switch (port) {
        case kBase:
            if (dlab) {
                dll_ = value;
                latched_ = true;
            }
            return Result::success();
        case kBase + 1:
            if (dlab) {
                dlm_ = value;
                latched_ = true;
            } else {
                ier_ = value;
            }
            return Result::success();
        case kLineControl: {
            lcr_ = value;
            // Without a newly written divisor byte, a line-control write leaves the port's speed
            // alone. The flag drops before the zero check, so a refused divisor is not tried
            // again.
            if ((value & kDlab) == 0 && latched_) {
                latched_ = false;
                const int divisor = dlm_ * 256 + dll_;
                if (divisor == 0) return Result::failure(Failure::ZeroDivisor);
                return port_.setDivisor(divisor);
            }
            return Result::success();
        }
        default:
            return Result::success();
    }
}

void Uart::opened(const SerialSettings& s) {
    // Line-control bits of the frame: data bits - 5, stop bits, parity enable and even.
    std::uint8_t lcr = static_cast<std::uint8_t>(s.dataBits - 5);
    if (s.stopBits == 2) lcr |= 0x04;
    if (s.parity != 'n') lcr |= 0x08;
    if (s.parity == 'e') lcr |= 0x10;
    lcr_ = lcr;
    // 9600 baud gives 12; 150 gives 768, stored as high 3 and low 0.
    const int divisor = s.baud > 0 ? 115200 / s.baud : 0;
    dll_ = static_cast<std::uint8_t>(divisor & 0xFF);
    dlm_ = static_cast<std::uint8_t>((divisor >> 8) & 0xFF);
    latched_ = false;
}

}  // namespace platform
