// The five screen colours of a terminal and its colour file: five decimal numbers,
// one a line, CR LF after each, in the order of the fields below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace shell {

struct ColourSet {
    std::int16_t screenBackground = 1;
    std::int16_t highlightBackground = 4;
    std::int16_t menuColour = 7;
    std::int16_t textColour = 15;
    std::int16_t markBackground = 4;
    bool operator==(const ColourSet&) const = default;
};

// The texts written when the file is missing.
inline constexpr std::string_view kDefaultColourTexts[5] = {"1", "4", "7", "15", "4"};

// Create the colour file with the five defaults when there is none, never leaving it
// half written: on failure there is no file.
platform::Result writeDefaultColours(const std::string& fileName);

// Read the colour file, creating it with the defaults when it cannot be opened. Each
// value is the item's leading number rounded half to even and clamped from above
// (backgrounds to 15, foregrounds to 31); a missing item repeats the one before. When
// the file can be neither opened nor created, or holds no number at all, the
// defaults are used.
ColourSet readColourFile(const std::string& fileName);

}  // namespace shell
