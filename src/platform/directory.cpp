// The listing of the current directory for a wildcard, read with opendir/readdir and
// stat (no command is ever run), printed in 18-column cells four to a line.
#include "platform/directory.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fnmatch.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// The caller erases 16 columns of the directory line and 36 of the free-space line,
// so both are kept within those widths.
constexpr std::size_t kDirectoryLineWidth = 16;
constexpr std::string_view kDirectoryPrefix = " Dir ";
constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtensionWidth = 3;
constexpr int kEntriesPerLine = 4;
constexpr std::string_view kFreeSpaceSuffix = " Byte liberi";

// Names are shown as CP437 codes: anything outside printable ASCII becomes '?'.
std::string shown(std::string_view text, std::size_t width) {
    std::string out;
    for (char ch : text.substr(0, width)) {
        const auto code = static_cast<unsigned char>(ch);
        out.push_back(code >= 32 && code <= 126 ? ch : '?');
    }
    out.resize(width, ' ');
    return out;
}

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
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0) {
            entry.name = name;
        } else {
            entry.name = name.substr(0, dot);
            entry.extension = name.substr(dot + 1);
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
    line += shown(last, std::min(last.size(), kDirectoryLineWidth - kDirectoryPrefix.size()));
    return line;
}

// One cell of the grid. A name longer than 8 or an extension longer than 3 is cut to
// fit, so that the grid stays aligned; the user types the real name.
std::string entryCell(const DirectoryEntry& e) {
    std::string cell = shown(e.name, kNameWidth);
    cell += '.';
    cell += shown(e.extension, kExtensionWidth);
    cell += e.isDirectory ? "<DIR> " : "      ";
    return cell;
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

    int onLine = 0;
    for (const auto& entry : listing.entries) {
        screen.print(entryCell(entry));
        if (++onLine == kEntriesPerLine) {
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
