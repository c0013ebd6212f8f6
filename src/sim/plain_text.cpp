/*
 * Turns text from a file, standard input or the built-in sample into what an ASCII-only line can
 * carry. readText fetches the bytes, plainText decodes them and swaps characters found in a
 * spelling table for ASCII, and withCrLf evens out the line ends. The three share no state and do
 * not call one another, so chaining them is left to the caller.
 */
#include "sim/plain_text.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/cp437.hpp"
#include "sim/sample_text.hpp"

namespace sim {

namespace {

struct Spelling {
    char32_t codePoint;
    std::string_view ascii;
};
constexpr std::array kSpellings = {
    Spelling{U'à', "a'"},  Spelling{U'á', "a'"},     Spelling{U'è', "e'"}, Spelling{U'é', "e'"},
    Spelling{U'ì', "i'"},  Spelling{U'í', "i'"},     Spelling{U'ò', "o'"}, Spelling{U'ó', "o'"},
    Spelling{U'ù', "u'"},  Spelling{U'ú', "u'"},     Spelling{U'À', "A'"}, Spelling{U'È', "E'"},
    Spelling{U'É', "E'"},  Spelling{U'Ì', "I'"},     Spelling{U'Ò', "O'"}, Spelling{U'Ù', "U'"},
    Spelling{U'‘', "'"},   Spelling{U'’', "'"},      Spelling{U'“', "\""}, Spelling{U'”', "\""},
    Spelling{U'«', "\""},  Spelling{U'»', "\""},     Spelling{U'–', "-"},  Spelling{U'—', "-"},
    Spelling{U'…', "..."}, Spelling{U'\u00A0', " "},
};

}  // namespace

std::string plainText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    platform::Utf8Decoder decoder;
    for (const char byte : utf8) {
        const auto step = decoder.take(static_cast<std::uint8_t>(byte));
        if (!step.ch) continue;  // not UTF-8: left out
        const char32_t cp = *step.ch;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        // Each code point stands in the table once, so at most one spelling is added; a character
        // without an entry matches nothing and drops out.
        for (const auto& s : kSpellings)
            if (s.codePoint == cp) out += s.ascii;
    }
    return out;
}

std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR takes a directly following LF with it, so CR LF counts as one line end, while LF CR
        // gives two.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    if (!out.empty() && !out.ends_with("\r\n")) out += "\r\n";
    return out;
}

std::optional<std::string> readText(const std::optional<std::string>& file) {
    if (!file) return std::string(kSampleText);
    if (*file == "-") {
        std::ostringstream all;
        // Empty input sets the fail bit on the stream, but str() still gives an empty string, so
        // it does not count as a failure.
        all << std::cin.rdbuf();
        return all.str();
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rtty-sim: cannot read %s: %s\n", file->c_str(), std::strerror(errno));
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sim
