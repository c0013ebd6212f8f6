// Whole files read and written as bytes, for the tests' inputs and results.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// The file's bytes; nothing when it cannot be opened.
inline std::optional<std::string> readFileIfAny(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's bytes; empty when it cannot be opened.
inline std::string readFile(const std::filesystem::path& path) {
    return readFileIfAny(path).value_or(std::string());
}

// Create or replace the file with exactly these bytes; false when that failed.
inline bool writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace testing_support
