// The status line's text, from the demodulator's status: the level, the SNR, the
// tones' offset, the lock and the rate set, then what the signal shows (its element
// rate, shift and stop length, "--" while unknown), with a warning when its rate is
// not the one set. Pure: the program writes it.
#pragma once

#include <string>

#include "demod/demodulator.hpp"
#include "demod/line_format.hpp"

namespace demod {

std::string statusText(const Status& s, const LineFormat& set, bool portOpen);

}  // namespace demod
