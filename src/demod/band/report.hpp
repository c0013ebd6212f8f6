// The report of the signals found, for scripts: one line a signal, its fields apart by
// blanks and its text last, after a header line that starts with "#". Pure.
#pragma once

#include <string>

#include "demod/band/band.hpp"

namespace demod::band {

// "# mark space shift baud stop snr flag text"
std::string reportHeader();
// mark and space (Hz, where the channel is tuned now), shift (Hz), the rate (measured,
// else the one decoded at), the stop in elements ("-" until measured), the SNR in 3 kHz
// (dB), "crowded" when another signal stands within its tones (else "-"), and its
// text on one line (line ends as blanks, other controls left out).
std::string reportLine(const Channel& c);
// A channel worth a line: it decodes at the rate the signal shows, and has text.
bool reported(const Channel& c);

}  // namespace demod::band
