// The current directory's entries for a wildcard, read with opendir/readdir and stat.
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

std::string folderName() {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return ".";
    const std::string_view path = cwd;
    const auto slash = path.find_last_of('/');
    const std::string_view last = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    std::string name = utf8ToCp437(last.empty() ? std::string_view("/") : last);
    std::free(cwd);
    return name;
}

std::optional<unsigned long long> freeBytes() {
    struct statvfs fs {};
    if (::statvfs(".", &fs) != 0) return std::nullopt;
    return static_cast<unsigned long long>(fs.f_bavail) *
           static_cast<unsigned long long>(fs.f_frsize);
}

}  // namespace

std::vector<DirectoryEntry> matchDirectory(std::string_view pattern) {
    return readMatches(pattern).entries;
}

Result listDirectory(std::string_view pattern, DirectoryListing& listing) {
    Listing found = readMatches(pattern);
    listing.folder = folderName();
    listing.entries = std::move(found.entries);
    listing.freeBytes = found.error ? std::nullopt : freeBytes();
    if (found.error) return Result::systemFailure(*found.error);
    return Result::success();
}

}  // namespace platform
