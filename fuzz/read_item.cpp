// The item reader over arbitrary file bytes: it ends, every item is made of the file's
// bytes in their order, and a file without quotes gives items without separators.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/text_file.hpp"
#include "support/check.hpp"

namespace {

// Whether the items, one after the other, can be found in the input in order.
bool isSubsequence(std::string_view items, std::string_view input) {
    std::size_t at = 0;
    for (char c : items) {
        at = input.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::scratchDir();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out("items.txt", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_REQUIRE(out.good());
    }
    // Byte 26 ends the file: nothing after it is read.
    const std::string_view input = bytes.substr(0, bytes.find('\x1a'));
    const bool quoted = input.find('"') != std::string_view::npos;

    platform::TextFile file;
    FUZZ_REQUIRE(file.open("items.txt", platform::FileMode::Read));
    std::string all;
    std::size_t items = 0;
    while (!file.atEnd()) {
        const auto item = file.readItem();
        FUZZ_REQUIRE(item.has_value());
        // Every item takes at least one byte, so a file of n bytes gives at most n items.
        FUZZ_REQUIRE(++items <= input.size());
        FUZZ_REQUIRE(item->find('\x1a') == std::string::npos);
        if (!quoted) {
            FUZZ_REQUIRE(item->find_first_of(std::string_view(",\r\n\0", 4)) == std::string::npos);
            FUZZ_REQUIRE(item->empty() || (item->front() != ' ' && item->front() != '\t'));
            FUZZ_REQUIRE(item->empty() || item->back() != ' ');
        }
        all += *item;
    }
    FUZZ_REQUIRE(all.size() <= input.size());
    FUZZ_REQUIRE(isSubsequence(all, input));
    FUZZ_REQUIRE(!file.readItem().has_value());
    FUZZ_REQUIRE(file.close());
    return 0;
}
