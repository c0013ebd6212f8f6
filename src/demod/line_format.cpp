/*
 * Both lookups find a speed in the line table and convert it with formatOf, where parity adds a
 * bit (7 data bits become 8); an unknown rate gives nothing.
 */
#include "demod/line_format.hpp"

namespace demod {

LineFormat formatOf(const line::Speed& speed) {
    const line::Frame& f = speed.frame;
    return {speed.baud, f.dataBits + (f.parity == 'n' ? 0 : 1), f.stopElements};
}

std::optional<LineFormat> formatForPtyRate(unsigned rate, bool ascii) {
    if (const auto speed = line::speedForPtyRate(rate, ascii)) return formatOf(*speed);
    return std::nullopt;
}

std::optional<LineFormat> formatForBaud(double baud, bool ascii) {
    if (const auto speed = line::speedForBaud(baud, ascii)) return formatOf(*speed);
    return std::nullopt;
}

}  // namespace demod
