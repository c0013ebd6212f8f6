// Keys as the programs read them: no key, an ordinary key that is one character, or an
// extended key (function and cursor keys) that is a scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

namespace platform {

class Key {
  public:
    constexpr Key() = default;  // no key
    constexpr explicit Key(char ch)
        : kind_(Kind::Character), code_(static_cast<std::uint8_t>(ch)) {}
    // An ordinary key written as its text, in tables and tests: "S"; "" for no key.
    template <std::size_t N>
    constexpr Key(const char (&text)[N]) {  // NOLINT(google-explicit-constructor)
        static_assert(N <= 2, "a key is one character");
        if constexpr (N == 2) *this = Key(text[0]);
    }
    static constexpr Key extended(std::uint8_t scan) {
        Key k;
        k.kind_ = Kind::Extended;
        k.code_ = scan;
        return k;
    }

    constexpr bool none() const { return kind_ == Kind::None; }
    constexpr bool isCharacter() const { return kind_ == Kind::Character; }
    constexpr bool isExtended() const { return kind_ == Kind::Extended; }
    // The character of an ordinary key; 0 for any other.
    constexpr char character() const { return isCharacter() ? static_cast<char>(code_) : '\0'; }
    // The scan code of an extended key; 0 for any other.
    constexpr std::uint8_t scan() const { return isExtended() ? code_ : 0; }
    // The character or the scan code: what a key acts by where both kinds share one table.
    constexpr std::uint8_t code() const { return code_; }

    constexpr bool operator==(const Key&) const = default;

  private:
    enum class Kind : std::uint8_t { None, Character, Extended };
    Kind kind_ = Kind::None;
    std::uint8_t code_ = 0;
};

// For test failures: 'A', scan 59, or no key.
inline void PrintTo(const Key& key, std::ostream* os) {
    if (key.isCharacter())
        *os << "key " << static_cast<int>(key.code());
    else if (key.isExtended())
        *os << "scan " << static_cast<int>(key.scan());
    else
        *os << "no key";
}

constexpr Key extendedKey(std::uint8_t scan) { return Key::extended(scan); }
constexpr bool isExtended(const Key& key) { return key.isExtended(); }

namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace scan

constexpr Key functionKey(int n) {
    return extendedKey(static_cast<std::uint8_t>(scan::kF1 + n - 1));
}

inline constexpr char kEsc = 27;

// An ordinary key that is the character ch.
constexpr bool isChar(const Key& key, char ch) { return key == Key(ch); }
constexpr bool isEsc(const Key& key) { return isChar(key, kEsc); }
// The yes key of a question as shown: the letter it names first in its last "(S/N)"
// ("(Y/N)" in English), in either case; "S" when it names none.
constexpr char yesKeyOf(std::string_view question) {
    const auto slash = question.rfind('/');
    if (slash == std::string_view::npos || slash < 2 || question[slash - 2] != '(') return 'S';
    const char yes = question[slash - 1];
    return yes >= 'a' && yes <= 'z' ? static_cast<char>(yes - 'a' + 'A') : yes;
}
// The answer to a yes/no question: its yes key, upper or lower case, means yes.
constexpr bool isYes(std::string_view question, char answer) {
    const char yes = yesKeyOf(question);
    return answer == yes || (yes >= 'A' && yes <= 'Z' && answer == yes - 'A' + 'a');
}
constexpr bool isYes(std::string_view question, const Key& key) {
    return key.isCharacter() && isYes(question, key.character());
}
// n for the function key Fn (F1..F10), 0 for every other key.
constexpr int functionKeyNumber(const Key& key) {
    const std::uint8_t code = key.scan();
    return code >= scan::kF1 && code <= scan::kF10 ? code - scan::kF1 + 1 : 0;
}

}  // namespace platform
