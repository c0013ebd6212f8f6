// The file menu's listing of the saved files, printed at the cursor: a line naming the
// directory, the entries four to a line (name padded to 8, "." and extension padded to 4,
// then 6 blanks or "<DIR> "; a longer name whole, over as many of these 18-column cells as
// it needs), then a line with the free bytes and "Byte liberi".
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/result.hpp"
#include "platform/screen.hpp"

namespace tools {

// The widths the directory line and the free-space line are kept within, so that the
// menu can erase them again.
inline constexpr std::size_t kDirectoryLineWidth = 16;
inline constexpr std::size_t kFreeSpaceLineWidth = 36;

// With no match only the directory line is printed and the result is a "file not found"
// failure; a directory that cannot be read gives the system's reason.
platform::Result printDirectoryListing(platform::Screen& screen, std::string_view pattern);

}  // namespace tools
