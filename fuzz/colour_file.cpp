// The colour-file reader over arbitrary file bytes: the values keep their clamps, the
// file that was there is not rewritten, and an empty file gives five zeros.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/colour_set.hpp"
#include "support/check.hpp"

namespace {

constexpr const char* kFile = "ttycol.val";

std::string contents() {
    std::ifstream in(kFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::scratchDir();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(kFile, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_REQUIRE(out.good());
    }
    const shell::ColourSet c = shell::readColourFile(kFile);
    FUZZ_REQUIRE(c.screenBackground <= 15);
    FUZZ_REQUIRE(c.highlightBackground <= 15);
    FUZZ_REQUIRE(c.markBackground <= 15);
    FUZZ_REQUIRE(c.menuColour <= 31);
    FUZZ_REQUIRE(c.textColour <= 31);
    FUZZ_REQUIRE(contents() == bytes);
    if (bytes.empty() || bytes[0] == '\x1a') FUZZ_REQUIRE(c == (shell::ColourSet{0, 0, 0, 0, 0}));
    // The same file read again gives the same colours.
    FUZZ_REQUIRE(shell::readColourFile(kFile) == c);
    return 0;
}
