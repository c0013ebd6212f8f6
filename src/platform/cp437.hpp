// Code page 437: the glyph of every screen code as a Unicode character, and the way
// back for typed characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Code 0 is shown as a blank; 1..31 and 127 are the PC's glyphs, not control codes.
// clang-format off
inline constexpr std::array<char32_t, 256> cp437ToUnicode{
    // 0x00
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 0x10
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 0x30
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 0x40
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 0x50
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 0x60
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 0x70
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    // 0x90
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // 0xA0
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // 0xC0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    // 0xD0
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    // 0xF0
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

// The code of a typed character: printable ASCII as itself, and the characters of
// codes 128..255 (accented letters, symbols, line drawing); nothing for others.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// One character as UTF-8 (1..4 bytes), for output outside the curses screen.
void appendUtf8(char32_t ch, std::string& out);

// UTF-8 read one byte at a time, as keys and text arrive: a character once its last
// byte came. Bytes that are not part of a valid, shortest sequence (a stray
// continuation, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF)
// are dropped and counted, so a caller can put a mark for each.
class Utf8Decoder {
  public:
    struct Step {
        std::optional<char32_t> ch;
        int dropped = 0;  // bytes given up before `ch`
    };
    Step take(std::uint8_t byte);
    // The end of the input: the bytes of a sequence still incomplete, dropped.
    int finish();

  private:
    char32_t ch_ = 0;
    int have_ = 0;           // bytes of the sequence so far
    int missing_ = 0;        // continuation bytes still to come
    char32_t smallest_ = 0;  // the least character of this length (no overlong forms)
};

// File names between the programs (CP437 codes, as typed and shown) and the file
// system (UTF-8). To UTF-8: bytes below 128 as they are, codes 128..255 as their
// characters. To CP437: a control character, a character the code page lacks or a
// byte that is not part of a valid UTF-8 sequence becomes "?".
std::string cp437ToUtf8(std::string_view codes);
std::string utf8ToCp437(std::string_view text);

}  // namespace platform
