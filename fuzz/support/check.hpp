// What every fuzz target shares: a broken invariant aborts with its text (libFuzzer
// keeps the input as a crash), and a private scratch directory is the current one.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", what, file, line);
    std::abort();
}

// A fresh temporary directory, made the current one once per process and removed at
// exit, so that the colour file, the scratch file and saved files stay inside it. It
// is made in /dev/shm when there is one: a file rewritten on a disk file system can
// cost a flush on every input. The path is never destroyed, so that the exit handler
// can still use it.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path* dir = [] {
        std::error_code ec;
        const bool shm =
            std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0;
        const auto base =
            shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (base / "rtty-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) fail("mkdtemp", __FILE__, __LINE__);
        std::filesystem::current_path(pattern);
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
        return made;
    }();
    return *dir;
}

// Empty the scratch directory, so that one input never sees the files of another.
inline void emptyScratchDir() {
    for (const auto& entry : std::filesystem::directory_iterator(scratchDir())) {
        std::error_code ec;
        std::filesystem::remove_all(entry.path(), ec);
    }
}

}  // namespace fuzzing

#define FUZZ_REQUIRE(condition)                                            \
    do {                                                                   \
        if (!(condition)) ::fuzzing::fail(#condition, __FILE__, __LINE__); \
    } while (0)
