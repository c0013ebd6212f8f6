// What a COM-PORT-OPTION server answers to a line set-up: the four replies, each the
// client's command plus the reply offset and the value the server set.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com_port_client.hpp"
#include "platform/telnet.hpp"

namespace testing_support {

inline std::vector<std::uint8_t> lineReplies(unsigned baud, std::uint8_t size, std::uint8_t parity,
                                             std::uint8_t stop) {
    using platform::ComPortClient;
    const auto command = [](std::uint8_t c) {
        return static_cast<std::uint8_t>(c + ComPortClient::kReplyOffset);
    };
    std::vector<std::uint8_t> out;
    const auto add = [&](std::vector<std::uint8_t> payload) {
        platform::telnet::appendSubnegotiation(out, platform::telnet::kComPort, payload);
    };
    add({command(ComPortClient::kSetBaudRate), static_cast<std::uint8_t>(baud >> 24),
         static_cast<std::uint8_t>(baud >> 16), static_cast<std::uint8_t>(baud >> 8),
         static_cast<std::uint8_t>(baud)});
    add({command(ComPortClient::kSetDataSize), size});
    add({command(ComPortClient::kSetParity), parity});
    add({command(ComPortClient::kSetStopSize), stop});
    return out;
}

}  // namespace testing_support
