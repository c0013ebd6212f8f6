// The colour-file reader over arbitrary file bytes: the values keep their clamps, the
// file that was there is not rewritten, and a file with no number (empty) gives the
// defaults.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/colour_set.hpp"
#include "support/check.hpp"
#include "support/files.hpp"

namespace {

constexpr const char* kFile = "ttycol.val";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::scratchDir();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FUZZ_REQUIRE(testing_support::writeFile(kFile, bytes));
    const shell::ColourSet c = shell::readColourFile(kFile);
    FUZZ_REQUIRE(c.screenBackground <= 15);
    FUZZ_REQUIRE(c.highlightBackground <= 15);
    FUZZ_REQUIRE(c.markBackground <= 15);
    FUZZ_REQUIRE(c.menuColour <= 31);
    FUZZ_REQUIRE(c.textColour <= 31);
    FUZZ_REQUIRE(testing_support::readFile(kFile) == bytes);
    if (bytes.empty() || bytes[0] == '\x1a') FUZZ_REQUIRE(c == shell::ColourSet{});
    // The same file read again gives the same colours.
    FUZZ_REQUIRE(shell::readColourFile(kFile) == c);
    return 0;
}
