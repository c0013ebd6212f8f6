// Fuzz input read as a script for the fake console: chunks of serial bytes, repeats
// of the last chunk (so that short inputs can still fill and wrap the ring), and
// groups of keys chosen from a table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "platform/keys.hpp"

namespace fuzzing {

using KeyGroup = std::vector<platform::Key>;

// The serial bytes of one input stop here: the ring and a fifth more, enough to wrap it
// (every extra byte costs time on every input that repeats a chunk).
inline constexpr std::size_t kSerialBytes = 6000;

// Byte c starts a record: c < firstRepeat gives a chunk of the c + 1 bytes that follow;
// c < firstKey repeats the last chunk (c - firstRepeat + 1) * 16 times; any other c
// gives the key group (c - firstKey) of the table.
struct ScriptLayout {
    std::uint8_t firstRepeat;
    std::uint8_t firstKey;
    std::size_t maxSerialBytes;  // the whole script's bytes stop here
};

inline void buildScript(platform::fake::FakeConsole& console, const std::uint8_t* data,
                        std::size_t size, const std::vector<KeyGroup>& keyGroups,
                        const ScriptLayout& layout) {
    std::string last;
    std::size_t serialBytes = 0;
    const auto addBytes = [&](std::string chunk) {
        const std::size_t room = layout.maxSerialBytes - serialBytes;
        if (chunk.size() > room) chunk.resize(room);
        if (chunk.empty()) return;
        serialBytes += chunk.size();
        console.bytes(std::move(chunk));
    };
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t c = data[i++];
        if (c < layout.firstRepeat) {
            const std::size_t n = std::min<std::size_t>(c + 1u, size - i);
            last.assign(reinterpret_cast<const char*>(data + i), n);
            i += n;
            addBytes(last);
        } else if (c < layout.firstKey) {
            if (last.empty()) continue;
            std::string burst;
            const std::size_t times = (c - layout.firstRepeat + 1u) * 16u;
            for (std::size_t k = 0; k < times && burst.size() < layout.maxSerialBytes; ++k)
                burst += last;
            addBytes(std::move(burst));
        } else {
            for (const auto& key : keyGroups[(c - layout.firstKey) % keyGroups.size()])
                console.key(key);
        }
    }
}

}  // namespace fuzzing
