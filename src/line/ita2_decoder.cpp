/*
 * Looks each code up in the table of the current case, which carries over between codes.
 */
#include "line/ita2_decoder.hpp"

namespace line {

Ita2Entry Ita2Decoder::decode(std::uint8_t code) {
    const Ita2Entry entry = (shift_ == Shift::Figures ? kFigures : kLetters)[code & 31];
    if (entry.kind == Ita2Kind::LettersShift) shift_ = Shift::Letters;
    if (entry.kind == Ita2Kind::FiguresShift) shift_ = Shift::Figures;
    // The entry is already fixed here, and both figures blanks, codes 4 and 9, bring the letters
    // back.
    if (unshiftOnSpace_ && entry == Ita2Entry{Ita2Kind::Character, ' '}) shift_ = Shift::Letters;
    return entry;
}

std::string ita2Text(std::span<const std::uint8_t> codes, bool unshiftOnSpace) {
    Ita2Decoder decoder(unshiftOnSpace);
    std::string out;
    out.reserve(codes.size());
    for (const std::uint8_t code : codes)
        if (const char c = asciiOf(decoder.decode(code))) out += c;
    return out;
}

}  // namespace line
