// The serial stream through the receive loop of `ia5term`, checked after every pass.
#include "ascii/ascii_line.hpp"
#include "support/receive_stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ascii::AsciiLine line;
    return fuzzing::fuzzReceiveStream(line, ascii::describeAscii(line), data, size);
}
