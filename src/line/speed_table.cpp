/*
 * Finds rows of the constant speed tables and returns copies; an unlisted rate yields nothing, not
 * the nearest row.
 */
#include "line/speed_table.hpp"

namespace line {

std::span<const Speed> speeds(bool ascii) {
    if (ascii) return kAsciiSpeeds;
    return kBaudotSpeeds;
}

std::optional<Speed> speedForPtyRate(unsigned rate, bool ascii) {
    for (const Speed& s : speeds(ascii))
        if (s.ptyRate == rate) return s;
    return std::nullopt;
}

// Either column may match: 56.88 and 57 both find the 56.88 row, while 56 finds none.
std::optional<Speed> speedForBaud(double baud, bool ascii) {
    for (const Speed& s : speeds(ascii))
        if (detail::distance(baud, s.baud) < 0.01 || detail::distance(baud, s.ptyRate) < 0.01)
            return s;
    return std::nullopt;
}

std::string settingsText(const Speed& speed) {
    return "com1:" + std::to_string(speed.ptyRate) + "," + speed.frame.parity + "," +
           std::to_string(speed.frame.dataBits) + "," +
           std::to_string(static_cast<int>(speed.frame.stopElements));
}

}  // namespace line
