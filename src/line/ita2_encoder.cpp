/*
 * Inverts the two decoding tables once, at construction, into a pair of codes per ASCII character,
 * then encodes text by looking up each pair and putting a shift first where the case differs. The
 * case persists between calls, so successive texts form one stream until a reset.
 */
#include "line/ita2_encoder.hpp"

namespace line {

Ita2Encoder::Ita2Encoder() {
    for (int code = 0; code < 32; ++code) {
        const auto& letter = kLetters[static_cast<std::size_t>(code)];
        const auto& figure = kFigures[static_cast<std::size_t>(code)];
        if (letter.kind == Ita2Kind::LettersShift) lettersShift_ = code;
        if (figure.kind == Ita2Kind::FiguresShift) figuresShift_ = code;
        // The first code of a character wins (the figures case has two blanks).
        if (const char c = asciiOf(letter); c && places_[static_cast<unsigned char>(c)].letters < 0)
            places_[static_cast<unsigned char>(c)].letters = code;
        if (const char c = asciiOf(figure); c && places_[static_cast<unsigned char>(c)].figures < 0)
            places_[static_cast<unsigned char>(c)].figures = code;
    }
}

void Ita2Encoder::put(std::vector<std::uint8_t>& out, const Place& place) {
    // Blank, CR and LF have one code in both cases: they need no shift and keep it.
    if (place.letters >= 0 && place.letters == place.figures) {
        out.push_back(static_cast<std::uint8_t>(place.letters));
        return;
    }
    // Unknown differs from both cases, so the first letter or figure gets a shift: "A1" on a new
    // encoder gives 31, 3, 27, 23.
    if (place.letters >= 0 && (shift_ == Shift::letters || place.figures < 0)) {
        if (shift_ != Shift::letters) out.push_back(static_cast<std::uint8_t>(lettersShift_));
        shift_ = Shift::letters;
        out.push_back(static_cast<std::uint8_t>(place.letters));
    } else if (place.figures >= 0) {
        if (shift_ != Shift::figures) out.push_back(static_cast<std::uint8_t>(figuresShift_));
        shift_ = Shift::figures;
        out.push_back(static_cast<std::uint8_t>(place.figures));
    }
}

std::vector<std::uint8_t> Ita2Encoder::encode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() + text.size() / 4);
    for (const char raw : text) {
        char c = raw;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '\t') c = ' ';
        // Dropped because the line feed brings its own CR: "\r\n" gives 8, 2 and not 8, 8, 2.
        if (c == '\r') continue;
        if (c == '\n') {
            put(out, places_['\r']);
            put(out, places_['\n']);
            continue;
        }
        // The cast turns a negative char into 128 or more, which stops here instead of indexing
        // before the array.
        if (static_cast<unsigned char>(c) >= places_.size()) continue;
        put(out, places_[static_cast<unsigned char>(c)]);
    }
    return out;
}

}  // namespace line
