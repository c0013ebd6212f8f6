// The network port's connection driven by a script of what the socket, the server and
// the clock do: whatever a server sends and however little it reads, and however
// often the terminal sets a rate, what is queued for it stays within the bound (one
// line set-up may come on top), the received data never exceeds the buffer, and no deadline is left
// in the past after the link has been told the time (the program's wait would spin).
#include "platform/network_link.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "support/check.hpp"

namespace {

using namespace std::chrono_literals;
using platform::Moment;
using platform::NetworkLink;

struct ScriptSocket final : platform::NetworkSocket {
    int result = EINPROGRESS;
    std::size_t room = 0;
    int connect(std::size_t) override { return result; }
    std::size_t send(std::span<const std::uint8_t> bytes) override {
        const std::size_t n = std::min(room, bytes.size());
        room -= n;
        return n;
    }
    void close() override {}
};

constexpr std::size_t kBuffer = 1 << 12;

// The longest line set-up: every byte of the rate a 255, which goes doubled.
std::size_t longestLineSetUp() {
    platform::ComPortClient client;
    client.sent(client.output().size());
    client.requestLine({-1, 'n', 8, 2});
    return client.output().size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::size_t setUp = longestLineSetUp();
    std::span<const std::uint8_t> in(data, size);
    const auto next = [&]() -> std::uint8_t {
        if (in.empty()) return 0;
        const std::uint8_t b = in.front();
        in = in.subspan(1);
        return b;
    };
    ScriptSocket socket;
    const auto protocol =
        next() & 1 ? NetworkLink::Protocol::RawTcp : NetworkLink::Protocol::Rfc2217;
    NetworkLink link(protocol, "host:1", socket, kBuffer);
    Moment now{0};
    link.open({110, 'n', 8, 2}, 1 + next() % 3, now);
    while (!in.empty()) {
        const std::uint8_t op = next();
        switch (op % 8) {
            case 0:
            case 1:
            case 2: {  // the server sends: a run of the script's bytes, as much as may be read
                const std::size_t n =
                    std::min({link.readAllowance(), in.size(), std::size_t{1} + op / 8 * 4});
                link.received(in.first(n), now);
                in = in.subspan(n);
                break;
            }
            case 3:  // time passes
                now += std::chrono::milliseconds(next() * (op & 0x80 ? 100 : 1));
                link.tick(now);
                break;
            case 4:  // the server reads some
                socket.room += next();
                link.writable(now);
                break;
            case 5:  // a connection under way ends, or the connection ends
                if (link.phase() == NetworkLink::Phase::Connecting)
                    link.connected(op & 0x80 ? ECONNREFUSED : 0, now);
                else
                    link.ended(op & 0x80 ? ECONNRESET : 0, now);
                socket.result = op & 0x40 ? 0 : EINPROGRESS;
                break;
            case 6:  // the program reads
                for (int i = next(); i > 0 && link.readByte(); --i) {
                }
                break;
            default:  // the terminal sets a rate
                (void)link.setDivisor(1 + next() * 16, 115200 / (1 + next() * 16), now);
                break;
        }
        FUZZ_REQUIRE(link.queued() <= NetworkLink::kMaxQueued + setUp);
        FUZZ_REQUIRE(link.waiting() + link.readAllowance() <= kBuffer);
        if (op % 8 == 3) FUZZ_REQUIRE(!link.deadline() || *link.deadline() > now);
    }
    return 0;
}
