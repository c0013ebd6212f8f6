// The settings text of a serial open: a text that parses has its fields in range, and
// the parsed settings written back in the canonical form parse to the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/serial.hpp"
#include "support/check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = platform::parseSerialSettings(text);
    if (!parsed) return 0;
    FUZZ_REQUIRE(parsed->baud > 0);
    FUZZ_REQUIRE(parsed->parity == 'n' || parsed->parity == 'e' || parsed->parity == 'o');
    FUZZ_REQUIRE(parsed->dataBits >= 5 && parsed->dataBits <= 8);
    FUZZ_REQUIRE(parsed->stopBits == 1 || parsed->stopBits == 2);
    FUZZ_REQUIRE(text.size() > 5 && (text[0] | 0x20) == 'c' && (text[1] | 0x20) == 'o' &&
                 (text[2] | 0x20) == 'm' && text[3] == '1' && text[4] == ':');

    const std::string canonical = "com1:" + std::to_string(parsed->baud) + "," + parsed->parity +
                                  "," + std::to_string(parsed->dataBits) + "," +
                                  std::to_string(parsed->stopBits);
    const auto again = platform::parseSerialSettings(canonical);
    FUZZ_REQUIRE(again.has_value() && *again == *parsed);
    return 0;
}
