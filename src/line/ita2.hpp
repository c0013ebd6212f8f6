// The ITA2 letters and figures tables, indexed by the 5-bit code as the UART delivers
// it (first bit received = bit 0). The encoder and the decoder beside them are built on
// them alone.
#pragma once

#include <array>
#include <cstdint>

namespace line {

// What a code stands for in one case.
enum class Ita2Kind : std::uint8_t {
    Nothing,
    Character,  // the character `ch`
    LineFeed,
    CarriageReturn,
    Bell,
    FiguresShift,
    LettersShift,
};

struct Ita2Entry {
    Ita2Kind kind = Ita2Kind::Nothing;
    char ch = 0;
    constexpr bool operator==(const Ita2Entry&) const = default;
};

using Ita2Table = std::array<Ita2Entry, 32>;

inline constexpr int kFiguresShiftCode = 27;
inline constexpr int kLettersShiftCode = 31;
inline constexpr int kLineFeedCode = 2;
inline constexpr int kCarriageReturnCode = 8;

namespace ita2_detail {
constexpr Ita2Entry c(char ch) { return {Ita2Kind::Character, ch}; }
inline constexpr Ita2Entry kNone{};
inline constexpr Ita2Entry kLf{Ita2Kind::LineFeed, 0};
inline constexpr Ita2Entry kCr{Ita2Kind::CarriageReturn, 0};
inline constexpr Ita2Entry kBel{Ita2Kind::Bell, 0};
inline constexpr Ita2Entry kFigs{Ita2Kind::FiguresShift, 0};
inline constexpr Ita2Entry kLtrs{Ita2Kind::LettersShift, 0};
}  // namespace ita2_detail

inline constexpr Ita2Table kLetters = [] {
    using namespace ita2_detail;
    return Ita2Table{kNone,  c('E'), kLf,    c('A'), c(' '), c('S'), c('I'), c('U'),
                     kCr,    c('D'), c('R'), c('J'), c('N'), c('F'), c('C'), c('K'),
                     c('T'), c('Z'), c('L'), c('W'), c('H'), c('Y'), c('P'), c('Q'),
                     c('O'), c('B'), c('G'), kFigs,  c('M'), c('X'), c('V'), kLtrs};
}();

inline constexpr Ita2Table kFigures = [] {
    using namespace ita2_detail;
    return Ita2Table{kNone,  c('3'), kLf,    c('-'), c(' '), c('\''), c('8'), c('7'),
                     kCr,    c(' '), c('4'), kBel,   c(','), c('$'),  c(':'), c('('),
                     c('5'), c('+'), c(')'), c('2'), c('#'), c('6'),  c('0'), c('1'),
                     c('9'), c('?'), c('&'), kFigs,  c('.'), c('/'),  c('='), kLtrs};
}();

// The ASCII character an entry stands for: its character, or '\r', '\n' and '\a' for
// CR, LF and the bell; 0 for a shift or nothing.
constexpr char asciiOf(const Ita2Entry& entry) {
    switch (entry.kind) {
        case Ita2Kind::Character:
            return entry.ch;
        case Ita2Kind::CarriageReturn:
            return '\r';
        case Ita2Kind::LineFeed:
            return '\n';
        case Ita2Kind::Bell:
            return '\a';
        case Ita2Kind::Nothing:
        case Ita2Kind::FiguresShift:
        case Ita2Kind::LettersShift:
            break;
    }
    return 0;
}

static_assert(kLetters[kFiguresShiftCode].kind == Ita2Kind::FiguresShift);
static_assert(kLetters[kLettersShiftCode].kind == Ita2Kind::LettersShift);
static_assert(kFigures[kLineFeedCode].kind == Ita2Kind::LineFeed);
static_assert(kFigures[kCarriageReturnCode].kind == Ita2Kind::CarriageReturn);

}  // namespace line
