// Keys in the DOS form the programs read: "" for no key, one character for an
// ordinary key, or a zero followed by the scan code for an extended key.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using Key = std::string;

inline Key extendedKey(std::uint8_t scan) { return Key{'\0', static_cast<char>(scan)}; }
inline bool isExtended(const Key& key) { return key.size() == 2 && key[0] == '\0'; }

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

inline Key functionKey(int n) { return extendedKey(static_cast<std::uint8_t>(scan::kF1 + n - 1)); }

inline constexpr char kEsc = 27;

// An ordinary key that is the character ch.
inline bool isChar(const Key& key, char ch) { return key.size() == 1 && key[0] == ch; }
inline bool isEsc(const Key& key) { return isChar(key, kEsc); }
// The answer to a yes/no question: only "S" or "s" means yes.
inline bool isYes(const Key& key) { return isChar(key, 'S') || isChar(key, 's'); }
// n for the function key Fn (F1..F10), 0 for every other key.
inline int functionKeyNumber(const Key& key) {
    if (!isExtended(key)) return 0;
    const auto code = static_cast<std::uint8_t>(key[1]);
    return code >= scan::kF1 && code <= scan::kF10 ? code - scan::kF1 + 1 : 0;
}

}  // namespace platform
