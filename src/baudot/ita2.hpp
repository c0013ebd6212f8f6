// The ITA2 letters and figures tables, indexed by the 5-bit code as the UART delivers
// it (first bit received = bit 0). An entry is the character to show or a mark: ""
// nothing, "10" line feed, "13" carriage return, "07" bell, "|" figures shift, "\"
// letters shift.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace baudot {

inline constexpr std::string_view kLineFeed = "10";
inline constexpr std::string_view kCarriageReturn = "13";
inline constexpr std::string_view kBell = "07";
inline constexpr std::string_view kFiguresShift = "|";
inline constexpr std::string_view kLettersShift = "\\";

inline constexpr int kFiguresShiftCode = 27;
inline constexpr int kLettersShiftCode = 31;

struct Ita2Tables {
    std::array<std::string, 32> letters;
    std::array<std::string, 32> figures;
};

// Load both tables from the built-in list of 64 items, letters first, in code order.
Ita2Tables loadIta2Tables();

}  // namespace baudot
