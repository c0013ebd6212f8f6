#include "sim/plain_text.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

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

// The code point starting at text[i] and its length; 0 length for a byte that starts none.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {0, 0};
    }
    if (i + length > text.size()) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (next & 0x3F);
    }
    return {cp, length};
}

}  // namespace

std::string plainText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [cp, length] = decodeUtf8(utf8, i);
        if (length == 0) {
            ++i;  // not UTF-8: left out
            continue;
        }
        i += length;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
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
