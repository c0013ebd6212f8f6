// Key sequences driving `baud` with its buffer tools.
#include "baudot/baudot_line.hpp"
#include "support/key_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    baudot::BaudotLine line;
    return fuzzing::fuzzKeys(line, baudot::describeBaudot(line), data, size);
}
