// Text to ITA2 codes, as a demodulator delivers them: upper case, a letters or
// figures shift only where the case changes, CR LF for each line end. Built from the
// same tables that the decoder reads.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "line/ita2.hpp"

namespace line {

class Ita2Encoder {
  public:
    Ita2Encoder();

    // Codes for a plain ASCII text. Lower case is sent as upper case, a tab as a space,
    // "\n" as CR LF, BEL as the figures bell; "\r" and characters without an ITA2 form
    // are left out. The shift state carries over from the previous call.
    std::vector<std::uint8_t> encode(std::string_view text);

    // The receiver's case is unknown again: the next letter or figure gets its shift.
    void reset() { shift_ = Shift::unknown; }

  private:
    enum class Shift { unknown, letters, figures };
    struct Place {
        int letters = -1;  // code in the letters case, -1 when none
        int figures = -1;
    };
    void put(std::vector<std::uint8_t>& out, const Place& place);

    std::array<Place, 128> places_{};
    int lettersShift_ = -1;
    int figuresShift_ = -1;
    Shift shift_ = Shift::unknown;
};

}  // namespace line
