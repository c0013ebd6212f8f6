// The telnet framing of the network port. The input is read as a script of data runs,
// negotiations, subnegotiations and commands; encoded, then parsed in pieces whose
// sizes the input also chooses, the data bytes and the commands out must equal those
// put in, for any split. The raw input itself, parsed whole and byte by byte and
// through the COM-PORT-OPTION client, must give the same data bytes as well.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/com_port_client.hpp"
#include "platform/telnet.hpp"
#include "support/check.hpp"

namespace {

using namespace platform::telnet;
using Bytes = std::vector<std::uint8_t>;

struct Reader {
    std::span<const std::uint8_t> in;
    std::size_t at = 0;
    bool more() const { return at < in.size(); }
    std::uint8_t next() { return more() ? in[at++] : 0; }
};

struct Decoded {
    Bytes data;
    std::vector<Event> events;
};

// Parse `stream` in pieces of the sizes `sizes` gives in turn (1 to 16; all at once
// when it is empty).
Decoded parse(const Bytes& stream, std::span<const std::uint8_t> sizes) {
    Parser parser;
    Decoded out;
    std::size_t at = 0, turn = 0;
    while (at < stream.size()) {
        std::size_t n = stream.size() - at;
        if (!sizes.empty()) n = std::min<std::size_t>(n, 1 + sizes[turn++ % sizes.size()] % 16);
        Bytes data(n);
        data.resize(parser.feed(std::span(stream).subspan(at, n), data.data(), out.events));
        out.data.insert(out.data.end(), data.begin(), data.end());
        at += n;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);

    // The script: encode what it says, and keep what the parser must give back.
    Reader script{input};
    Bytes stream, expectedData;
    std::vector<Event> expectedEvents;
    while (script.more()) {
        const std::uint8_t op = script.next();
        switch (op % 4) {
            case 0: {
                Bytes run(script.next() % 32);
                for (auto& b : run) b = script.next();
                appendEscaped(stream, run);
                expectedData.insert(expectedData.end(), run.begin(), run.end());
                break;
            }
            case 1: {
                const auto verb = static_cast<std::uint8_t>(kWill + (op >> 2) % 4);
                const std::uint8_t option = script.next();
                appendNegotiation(stream, verb, option);
                const Event::Kind kinds[] = {Event::Kind::Will, Event::Kind::Wont, Event::Kind::Do,
                                             Event::Kind::Dont};
                expectedEvents.push_back({kinds[verb - kWill], option, {}});
                break;
            }
            case 2: {
                const std::uint8_t option = script.next();
                Bytes payload(script.next() % 96);
                for (auto& b : payload) b = script.next();
                appendSubnegotiation(stream, option, payload);
                payload.resize(std::min(payload.size(), kMaxPayload));
                expectedEvents.push_back({Event::Kind::Subnegotiation, option, payload});
                break;
            }
            default: {
                const auto command = static_cast<std::uint8_t>(241 + (op >> 2) % 9);  // NOP..GA
                stream.insert(stream.end(), {kIac, command});
                expectedEvents.push_back({Event::Kind::Command, command, {}});
                break;
            }
        }
    }
    for (const auto& sizes : {std::span<const std::uint8_t>{}, input}) {
        const Decoded out = parse(stream, sizes);
        FUZZ_REQUIRE(out.data == expectedData);
        FUZZ_REQUIRE(out.events == expectedEvents);
    }

    // The raw input as a stream: the same result whole, byte by byte, and in the
    // pieces it chooses; the client hands on exactly the parser's data once settled.
    const Bytes raw(input.begin(), input.end());
    const Decoded whole = parse(raw, {});
    const std::uint8_t one[] = {0};
    const Decoded bytes = parse(raw, one);
    const Decoded pieces = parse(raw, input);
    FUZZ_REQUIRE(bytes.data == whole.data && bytes.events == whole.events);
    FUZZ_REQUIRE(pieces.data == whole.data && pieces.events == whole.events);
    FUZZ_REQUIRE(whole.data.size() <= raw.size());

    platform::ComPortClient client;
    client.requestLine({45, 'n', 5, 1});
    client.settle();
    Bytes handed;
    std::size_t at = 0, turn = 0;
    while (at < raw.size()) {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 1 + input[turn++] % 16);
        Bytes out(n);
        out.resize(client.receive(std::span(raw).subspan(at, n), out.data()));
        handed.insert(handed.end(), out.begin(), out.end());
        at += n;
        client.sent(client.output().size());
    }
    FUZZ_REQUIRE(handed == whole.data);
    return 0;
}
