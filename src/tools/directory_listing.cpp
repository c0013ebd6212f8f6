// The saved files in 18-column cells four to a line, between the directory line and the
// free-space line.
#include "tools/directory_listing.hpp"

#include <string>

#include "platform/catalog.hpp"
#include "platform/directory.hpp"

namespace tools {

namespace {

constexpr std::string_view kDirectoryPrefix = " Dir ";
constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtensionWidth = 3;
constexpr std::size_t kCellWidth = 18;
constexpr std::size_t kEntriesPerLine = 4;
constexpr std::string_view kFileTail = "      ";
constexpr std::string_view kDirectoryTail = "<DIR> ";
static_assert(kNameWidth + 1 + kExtensionWidth + kFileTail.size() == kCellWidth);
static_assert(kDirectoryTail.size() == kFileTail.size());
constexpr std::string_view kFreeSpaceSuffix = platform::N_(" Byte liberi");
// A count of bytes has at most 20 digits: the line stays within its width.
static_assert(1 + 20 + kFreeSpaceSuffix.size() <= kFreeSpaceLineWidth);

std::string directoryLine(const std::string& folder) {
    std::string line(kDirectoryPrefix);
    line += folder.substr(0, kDirectoryLineWidth - kDirectoryPrefix.size());
    return line;
}

// The cells of the grid an entry takes. A name that fits 8.3 takes one, padded; a
// longer one is shown whole, with a blank after it, over as many cells as it needs,
// so that no two names look the same.
std::string entryCells(const platform::DirectoryEntry& e) {
    const std::string_view tail = e.isDirectory ? kDirectoryTail : kFileTail;
    if (e.name.size() <= kNameWidth && e.extension.size() <= kExtensionWidth) {
        std::string cell = e.name;
        cell.resize(kNameWidth, ' ');
        cell += '.';
        cell += e.extension;
        cell.resize(kNameWidth + 1 + kExtensionWidth, ' ');
        cell += tail;
        return cell;
    }
    std::string cells = e.extension.empty() ? e.name : e.name + "." + e.extension;
    cells += ' ';
    if (e.isDirectory) cells += tail;
    cells.resize((cells.size() + kCellWidth - 1) / kCellWidth * kCellWidth, ' ');
    return cells;
}

std::string freeSpaceLine(const std::optional<unsigned long long>& bytes) {
    return " " + (bytes ? std::to_string(*bytes) : std::string("?")) +
           std::string(platform::translated(kFreeSpaceSuffix));
}

}  // namespace

platform::Result printDirectoryListing(platform::Screen& screen, std::string_view pattern) {
    platform::DirectoryListing listing;
    const platform::Result read = platform::listDirectory(pattern, listing);
    screen.print(directoryLine(listing.folder));
    screen.newline();
    if (!read) return read;
    if (listing.entries.empty()) return platform::Result::failure(platform::Failure::FileNotFound);

    std::size_t onLine = 0;  // cells used on the current line
    for (const auto& entry : listing.entries) {
        const std::string cells = entryCells(entry);
        const std::size_t count = cells.size() / kCellWidth;
        // An entry that does not fit in what is left of the line starts the next one;
        // one wider than a line has lines of its own.
        if (onLine > 0 && onLine + count > kEntriesPerLine) {
            screen.newline();
            onLine = 0;
        }
        screen.print(cells);
        onLine += count;
        if (onLine >= kEntriesPerLine) {
            screen.newline();
            onLine = 0;
        }
    }
    if (onLine != 0) screen.newline();
    screen.print(freeSpaceLine(listing.freeBytes));
    screen.newline();
    return platform::Result::success();
}

}  // namespace tools
