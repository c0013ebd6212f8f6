// The listing of the current directory for a wildcard, read with opendir/readdir and
// stat (no command is ever run), printed in 18-column cells four to a line.
#include "platform/directory.hpp"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/cp437.hpp"

namespace platform {

namespace {

// The caller erases 16 columns of the directory line and 36 of the free-space line,
// so both are kept within those widths.
constexpr std::size_t kDirectoryLineWidth = 16;
constexpr std::string_view kDirectoryPrefix = " Dir ";
constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtensionWidth = 3;
constexpr std::size_t kCellWidth = 18;
constexpr std::size_t kEntriesPerLine = 4;
constexpr std::string_view kFileTail = "      ";
constexpr std::string_view kDirectoryTail = "<DIR> ";
static_assert(kNameWidth + 1 + kExtensionWidth + kFileTail.size() == kCellWidth);
static_assert(kDirectoryTail.size() == kFileTail.size());
constexpr std::string_view kFreeSpaceSuffix = " Byte liberi";

struct Listing {
    std::vector<DirectoryEntry> entries;
    std::optional<int> error;  // errno of a directory that could not be read
};

Listing readMatches(std::string_view pattern) {
    Listing listing;
    DIR* dir = ::opendir(".");
    if (dir == nullptr) {
        listing.error = errno;
        return listing;
    }
    const std::string glob(pattern);
    std::vector<std::pair<std::string, DirectoryEntry>> found;  // full name, entry
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        // FNM_PERIOD: a "*" does not match the leading dot of a hidden file.
        if (::fnmatch(glob.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
        DirectoryEntry entry;
        const std::string codes = utf8ToCp437(name);
        const auto dot = codes.rfind('.');
        if (dot == std::string::npos || dot == 0) {
            entry.name = codes;
        } else {
            entry.name = codes.substr(0, dot);
            entry.extension = codes.substr(dot + 1);
        }
        // stat follows links, so a link to a directory is listed as one; a dangling
        // link is listed as a file.
        struct stat st {};
        entry.isDirectory = ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        found.emplace_back(name, std::move(entry));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : found) listing.entries.push_back(std::move(f.second));
    return listing;
}

std::string directoryLine() {
    std::string last = ".";
    if (char* cwd = ::getcwd(nullptr, 0)) {
        const std::string path = cwd;
        std::free(cwd);
        const auto slash = path.find_last_of('/');
        last = path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (last.empty()) last = "/";
    }
    std::string line(kDirectoryPrefix);
    const std::string codes = utf8ToCp437(last);
    line += codes.substr(0, kDirectoryLineWidth - kDirectoryPrefix.size());
    return line;
}

// The cells of the grid an entry takes. A name that fits 8.3 takes one, padded; a
// longer one is shown whole, with a blank after it, over as many cells as it needs,
// so that no two names look the same.
std::string entryCells(const DirectoryEntry& e) {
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

std::string freeSpaceLine() {
    struct statvfs fs {};
    if (::statvfs(".", &fs) != 0) return " ?" + std::string(kFreeSpaceSuffix);
    // At most 20 digits: the line stays within 36 columns.
    const unsigned long long bytes =
        static_cast<unsigned long long>(fs.f_bavail) * static_cast<unsigned long long>(fs.f_frsize);
    return " " + std::to_string(bytes) + std::string(kFreeSpaceSuffix);
}

}  // namespace

std::vector<DirectoryEntry> matchDirectory(std::string_view pattern) {
    return readMatches(pattern).entries;
}

Result printDirectoryListing(Screen& screen, std::string_view pattern) {
    const Listing listing = readMatches(pattern);
    screen.print(directoryLine());
    screen.newline();
    if (listing.error) return Result::failure(systemReason(*listing.error));
    if (listing.entries.empty()) return Result::failure("file non trovato");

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
    screen.print(freeSpaceLine());
    screen.newline();
    return Result::success();
}

}  // namespace platform
