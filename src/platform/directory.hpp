// What the current directory holds for a wildcard such as "*.tty": the matching entries,
// the folder's name and the free space, read with opendir/readdir and stat (no command
// is ever run). How it is laid out on the screen is the file menu's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace platform {

// Names in CP437 codes, as the screen shows them (see utf8ToCp437).
struct DirectoryEntry {
    std::string name;       // the part before the last dot
    std::string extension;  // the part after it, without the dot
    bool isDirectory = false;
    bool operator==(const DirectoryEntry&) const = default;
};

struct DirectoryListing {
    std::string folder;  // the last part of the current directory's path ("/" for the root)
    std::vector<DirectoryEntry> entries;          // sorted by the whole name, byte by byte
    std::optional<unsigned long long> freeBytes;  // none when the system cannot tell
};

// The entries of the current directory that match the pattern ("*" and "?"), sorted by name.
std::vector<DirectoryEntry> matchDirectory(std::string_view pattern);

// The listing for the pattern. A directory that cannot be read fails with the system's
// reason; the folder's name is filled in either way.
Result listDirectory(std::string_view pattern, DirectoryListing& listing);

}  // namespace platform
