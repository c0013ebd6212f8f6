#include "demod/line_format.hpp"

#include <cmath>
#include <span>

namespace demod {

namespace {
std::span<const RateEntry> table(bool ascii) {
    if (ascii) return kAsciiRates;
    return kBaudotRates;
}
}  // namespace

std::optional<LineFormat> formatForPtyRate(unsigned rate, bool ascii) {
    for (const RateEntry& e : table(ascii))
        if (e.ptyRate == rate) return e.format;
    return std::nullopt;
}

std::optional<LineFormat> formatForBaud(double baud, bool ascii) {
    for (const RateEntry& e : table(ascii))
        if (std::fabs(baud - e.format.baud) < 0.01 || std::fabs(baud - e.ptyRate) < 0.01)
            return e.format;
    return std::nullopt;
}

}  // namespace demod
