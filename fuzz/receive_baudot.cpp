// The serial stream through the receive loop of `baud`, checked after every pass.
#include "baudot/baudot_line.hpp"
#include "support/receive_stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    baudot::BaudotLine line;
    return fuzzing::fuzzReceiveStream(line, baudot::describeBaudot(line), data, size);
}
