/*
 * Converts characters and strings between code page 437 and UTF-8 with one table, read by index
 * one way and searched the other. utf8ToCp437 feeds bytes to a Utf8Decoder, which holds a partial
 * sequence between calls, and looks up each finished character. finish() has to follow the last
 * byte, or a truncated tail would go uncounted.
 */
#include "platform/cp437.hpp"

#include <utility>

namespace platform {

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    if (ch < 0x80) return std::nullopt;
    // The search starts at 128, so the glyphs of codes 1..31 give nothing: U+2665 is entry 3 of
    // the table but is not found.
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

// For C3 A9, the first byte leaves ch_ = 3 and missing_ = 1, and the second gives (3 << 6) | 0x29
// = 0xE9.
Utf8Decoder::Step Utf8Decoder::take(std::uint8_t byte) {
    Step step;
    if (missing_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            ch_ = (ch_ << 6) | (byte & 0x3F);
            ++have_;
            if (--missing_ > 0) return step;
            const int length = have_;
            have_ = 0;
            // An overlong form is judged on the finished value: C0 80 decodes to 0, below
            // smallest_ = 0x80, so both bytes are dropped.
            if (ch_ < smallest_ || ch_ > 0x10FFFF || (ch_ >= 0xD800 && ch_ <= 0xDFFF))
                step.dropped = length;
            else
                step.ch = ch_;
            return step;
        }
        // One step can carry both results: E2 followed by 'A' gives dropped = 1 and ch = 'A'.
        step.dropped = finish();  // cut short: this byte starts afresh
    }
    if (byte < 0x80) {
        step.ch = char32_t{byte};
    } else if ((byte & 0xE0) == 0xC0) {
        ch_ = byte & 0x1F, missing_ = 1, smallest_ = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
        ch_ = byte & 0x0F, missing_ = 2, smallest_ = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
        ch_ = byte & 0x07, missing_ = 3, smallest_ = 0x10000;
    } else {
        ++step.dropped;  // not a lead byte
        return step;
    }
    if (missing_ > 0) have_ = 1;
    return step;
}

int Utf8Decoder::finish() {
    const int dropped = missing_ > 0 ? have_ : 0;
    missing_ = 0;
    have_ = 0;
    return dropped;
}

std::string utf8ToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Utf8Decoder decoder;
    for (const char c : text) {
        const auto step = decoder.take(static_cast<std::uint8_t>(c));
        // The marks go first because the dropped bytes came before the character.
        out.append(static_cast<std::size_t>(step.dropped), '?');
        if (!step.ch) continue;
        const auto code = unicodeToCp437(*step.ch);
        out += code ? static_cast<char>(*code) : '?';
    }
    out.append(static_cast<std::size_t>(decoder.finish()), '?');
    return out;
}

}  // namespace platform
