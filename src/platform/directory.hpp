// The directory listing of a wildcard such as "*.tty", printed at the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "platform/screen.hpp"

namespace platform {

// Names in CP437 codes, as the screen shows them (see utf8ToCp437).
struct DirectoryEntry {
    std::string name;       // the part before the last dot
    std::string extension;  // the part after it, without the dot
    bool isDirectory = false;
    bool operator==(const DirectoryEntry&) const = default;
};

// The entries of the current directory that match the pattern ("*" and "?"), sorted by name.
std::vector<DirectoryEntry> matchDirectory(std::string_view pattern);

// Print the listing at the cursor: a line naming the directory, the entries four to a
// line (name padded to 8, "." and extension padded to 4, then 6 blanks or "<DIR> ";
// a longer name whole, over as many of these 18-column cells as it needs),
// then a line with the free bytes and "Byte liberi". With no match only the first line
// is printed and the result is a "file not found" failure.
Result printDirectoryListing(Screen& screen, std::string_view pattern);

}  // namespace platform
