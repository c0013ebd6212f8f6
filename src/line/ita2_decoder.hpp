// ITA2 codes back to what they stand for, as a teleprinter prints them: the letters and
// figures shifts switch the case and print nothing, every other code keeps the case (a
// blank too, unless the decoder unshifts on space: then a blank goes back to letters,
// for senders that do not send the letters shift after one). Pure: codes in, entries out.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "line/ita2.hpp"

namespace line {

enum class Shift { Letters, Figures };

class Ita2Decoder {
  public:
    explicit Ita2Decoder(bool unshiftOnSpace = false) : unshiftOnSpace_(unshiftOnSpace) {}

    // What a code (its low five bits) stands for in the current case; a shift code
    // switches the case and is returned as the shift.
    Ita2Entry decode(std::uint8_t code);

    Shift shift() const { return shift_; }
    void setUnshiftOnSpace(bool on) { unshiftOnSpace_ = on; }
    void setShift(Shift shift) { shift_ = shift; }

  private:
    Shift shift_ = Shift::Letters;
    bool unshiftOnSpace_;
};

// The text codes print from the letters case on, each entry as asciiOf gives it.
std::string ita2Text(std::span<const std::uint8_t> codes, bool unshiftOnSpace = false);

}  // namespace line
