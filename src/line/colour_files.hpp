// Each terminal's colour file: written by colore, read by the terminal when it starts.
#pragma once

#include <string_view>

namespace line {

inline constexpr std::string_view kBaudotColourFile = "ttycol.val";
inline constexpr std::string_view kAsciiColourFile = "asccol.val";

}  // namespace line
