// Key sequences driving `ia5term` with its buffer tools.
#include "ascii/ascii_line.hpp"
#include "support/key_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ascii::AsciiLine line;
    return fuzzing::fuzzKeys(line, ascii::describeAscii(line), data, size);
}
