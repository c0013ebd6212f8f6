/*
 * Encodes a title into exactly 42 bytes: blanks pad a short one, a long one is cut, and each byte
 * is stored one higher, so 'A' (65) becomes 66.
 */
#include "shell/terminal.hpp"

namespace shell {

std::array<std::uint8_t, 42> storeTitle(std::string_view plain) {
    std::array<std::uint8_t, 42> stored{};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto code = i < plain.size() ? static_cast<std::uint8_t>(plain[i]) : std::uint8_t{' '};
        stored[i] = static_cast<std::uint8_t>(code + 1);
    }
    return stored;
}

}  // namespace shell
