/*
 * Builds the status line in one formatted print. The signal's rate, shift and stop pass through
 * helpers that put "--" for a value not yet measured, while the other figures are printed as they
 * come.
 */
#include "demod/status_text.hpp"

#include <array>
#include <cmath>
#include <cstdio>

namespace demod {

namespace {

// The stop lengths senders use, shown as such when the one measured is that close.
constexpr std::array<double, 4> kStops{1, 1.42, 1.5, 2};
constexpr double kStopSnap = 0.04;

std::string number(const char* format, double v) {
    // Written as a negation so that NaN is caught along with zero and negative values.
    if (!(v > 0) || !std::isfinite(v)) return "--";
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string stop(double v) {
    // 1.47 becomes 1.5, while 1.237 is near none and prints as 1.24. The lengths lie at least 0.08
    // apart, so a snapped value is not moved again.
    for (double s : kStops)
        if (std::fabs(v - s) <= kStopSnap) v = s;
    return number("%g", std::round(v * 100) / 100);
}

}  // namespace

std::string statusText(const Status& s, const LineFormat& set, bool portOpen) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "level %.1f dBFS%s  SNR %.1f dB  offset %+.1f Hz  %s  %g Bd%s  %ssignal %s Bd "
                  "%s Hz stop %s",
                  s.levelDb, s.clipping ? " CLIP" : "", s.snrDb, s.offsetHz,
                  s.locked ? "LOCKED" : "no lock", set.baud, portOpen ? "" : "  closed",
                  s.wrongRate ? "WRONG RATE: " : "", number("%.1f", s.signalBaud).c_str(),
                  number("%.0f", s.signalShiftHz).c_str(), stop(s.signalStop).c_str());
    return text;
}

}  // namespace demod
