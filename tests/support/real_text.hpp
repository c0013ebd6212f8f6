// A real text document for the round trip through a pty: the tail of a text shipped
// under tests/data that fits the ring without wrapping, sent with CR LF line ends, and
// what a save of it must write by the line rules of ia5term.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.hpp"

namespace testing_support {

struct Document {
    std::string name;
    std::filesystem::path path;
};
inline void PrintTo(const Document& d, std::ostream* os) { *os << d.name; }

// The texts both round trips send, each with what its tail holds.
inline const std::array<Document, 2> kDocuments = {
    // Form feeds and lines of 79 and 82 characters.
    Document{"FormFeedsAndLongLines", RTTY_TEST_DATA "/teletype_notes.txt"},
    // A line of exactly 78 characters.
    Document{"LineOf78", RTTY_TEST_DATA "/station_notes.txt"},
};

struct RealText {
    std::vector<std::string> lines;  // without their line ends
    std::string sent;                // the lines, each ended by CR LF
};

// The last whole lines of a document whose CR LF form holds at most maxBytes bytes.
// Nothing when the document cannot be read.
inline std::optional<RealText> documentTail(const std::filesystem::path& path,
                                            std::size_t maxBytes) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    std::vector<std::string> all;
    std::istringstream in(testing_support::readFile(path));
    for (std::string line; std::getline(in, line);) all.push_back(line);
    RealText text;
    std::size_t size = 0;
    std::size_t first = all.size();
    while (first > 0 && size + all[first - 1].size() + 2 <= maxBytes)
        size += all[--first].size() + 2;
    text.lines.assign(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    for (const auto& line : text.lines) text.sent += line + "\r\n";
    return text;
}

// The display cells the receive rules make of CR LF lines (a line break as '\r'):
// codes below 32 are dropped, a line holds at most 78 characters and the 79th starts
// the next one after a line break, a line of exactly 78 is followed by an empty one
// (its CR is replaced by a line break), and CR LF ends a line with one line break. A control
// character in a line of 78 or more would itself be the one replaced at column 79;
// the documents used here have none, which documentTail's caller checks with
// controlsOnlyInShortLines.
inline std::string displayCells(const std::vector<std::string>& lines) {
    std::string cells;
    for (const auto& line : lines) {
        std::string shown;
        for (char ch : line)
            if (static_cast<std::uint8_t>(ch) >= 32) shown += ch;
        std::string_view rest = shown;
        while (rest.size() >= 79) {
            cells.append(rest.substr(0, 78));
            cells += '\r';
            rest.remove_prefix(78);
        }
        cells.append(rest);
        cells += '\r';
        if (rest.size() == 78) cells += '\r';
    }
    return cells;
}

inline bool controlsOnlyInShortLines(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        std::size_t shown = 0;
        bool control = false;
        for (char ch : line) {
            if (static_cast<std::uint8_t>(ch) < 32)
                control = true;
            else
                ++shown;
        }
        if (control && shown >= 78) return false;
    }
    return true;
}

// A buffer cell as the save writes it: a line break as CR LF, codes 32..127 as
// themselves, anything else as nothing.
inline std::string savedCell(std::uint8_t cell) {
    if (cell == 13) return "\r\n";
    if (cell >= 32 && cell <= 127) return std::string(1, static_cast<char>(cell));
    return {};
}

// The body of the first save after receiving the text into an unwrapped ring: the
// display cells, and not the cell at textEnd, which the next character takes.
inline std::string expectedBody(const RealText& text) {
    std::string body;
    for (char c : displayCells(text.lines)) body += savedCell(static_cast<std::uint8_t>(c));
    return body;
}

inline constexpr std::string_view kSavedTrailer = "\r\n\r\n -----FINE----\r\n \r\n";

// The five header lines of a saved file and its body; nothing when the file does
// not have the header and trailer frame.
struct SavedFile {
    std::vector<std::string> header;
    std::string body;
};

inline std::optional<SavedFile> splitSavedFile(const std::string& file) {
    SavedFile saved;
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        const auto end = file.find("\r\n", at);
        if (end == std::string::npos) return std::nullopt;
        saved.header.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    if (file.size() < at + kSavedTrailer.size() ||
        file.compare(file.size() - kSavedTrailer.size(), kSavedTrailer.size(), kSavedTrailer) != 0)
        return std::nullopt;
    saved.body = file.substr(at, file.size() - kSavedTrailer.size() - at);
    return saved;
}

}  // namespace testing_support
