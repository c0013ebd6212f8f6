#include "platform/cp437.hpp"

#include <utility>

namespace platform {

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    if (ch < 0x80) return std::nullopt;
    for (int code = 0x80; code <= 0xFF; ++code)
        if (cp437ToUnicode[code] == ch) return static_cast<std::uint8_t>(code);
    return std::nullopt;
}

void appendUtf8(char32_t ch, std::string& out) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string cp437ToUtf8(std::string_view codes) {
    std::string out;
    out.reserve(codes.size());
    for (const char c : codes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80)
            out += c;
        else
            appendUtf8(cp437ToUnicode[code], out);
    }
    return out;
}

namespace {

// The character of the UTF-8 sequence at text[at], and its length; nothing for a
// byte that does not start a valid, shortest sequence.
std::optional<std::pair<char32_t, std::size_t>> decodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
    std::size_t length = 0;
    char32_t ch = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, ch = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, ch = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, ch = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        ch = (ch << 6) | (byte(at + i) & 0x3F);
    }
    if (ch < smallest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
    return std::pair{ch, length};
}

}  // namespace

std::string utf8ToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decodeUtf8(text, at);
        if (!decoded) {
            out += '?';
            ++at;
            continue;
        }
        const auto code = unicodeToCp437(decoded->first);
        out += code ? static_cast<char>(*code) : '?';
        at += decoded->second;
    }
    return out;
}

}  // namespace platform
