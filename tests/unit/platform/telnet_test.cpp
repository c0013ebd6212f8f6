/*
 * Feeds telnet streams to a Parser and checks its two outputs, the plain data bytes and the list
 * of events for commands and negotiations. The helper decode can cut a stream into small pieces,
 * which makes the parser carry its state from one feed to the next. The last test also builds a
 * stream with the append functions and parses it back.
 */
#include "platform/telnet.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::telnet {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = Event::Kind;

struct Decoded {
    Bytes data;
    std::vector<Event> events;
};

// Feed the stream in pieces of `piece` bytes (0: all at once).
Decoded decode(const Bytes& stream, std::size_t piece = 0) {
    // One parser serves all the pieces, since a cut may fall between IAC and the byte that gives
    // it a meaning.
    Parser parser;
    Decoded out;
    std::size_t at = 0;
    do {
        const std::size_t n = piece == 0 ? stream.size() : std::min(piece, stream.size() - at);
        // The buffer is as long as the input piece: escapes and commands only shrink the data. The
        // count returned by feed then trims it.
        Bytes data(n);
        data.resize(parser.feed(std::span(stream).subspan(at, n), data.data(), out.events));
        out.data.insert(out.data.end(), data.begin(), data.end());
        at += n;
    } while (at < stream.size());
    return out;
}

struct ParseCase {
    const char* name;
    Bytes stream;
    Bytes data;
    std::vector<Event> events;
};

// Inside a subnegotiation IAC IAC also stands for one byte 255, so 101, 0, 0, IAC, IAC gives a
// payload of four bytes.
const ParseCase kParseCases[] = {
    {"plain data", {'R', 'Y', 13, 10}, {'R', 'Y', 13, 10}, {}},
    {"IAC IAC is the data byte 255", {1, kIac, kIac, 2}, {1, 255, 2}, {}},
    {"negotiation between data",
     {'a', kIac, kDo, kComPort, 'b'},
     {'a', 'b'},
     {{Kind::Do, kComPort, {}}}},
    {"all four verbs",
     {kIac, kWill, 3, kIac, kWont, 1, kIac, kDo, 0, kIac, kDont, 24},
     {},
     {{Kind::Will, 3, {}}, {Kind::Wont, 1, {}}, {Kind::Do, 0, {}}, {Kind::Dont, 24, {}}}},
    {"a subnegotiation with IAC IAC inside",
     {kIac, kSb, kComPort, 101, 0, 0, kIac, kIac, kIac, kSe, 'x'},
     {'x'},
     {{Kind::Subnegotiation, kComPort, {101, 0, 0, 255}}}},
    {"a command other than SE ends a subnegotiation and is taken",
     {kIac, kSb, kComPort, 7, kIac, kWill, 1, 'z'},
     {'z'},
     {{Kind::Subnegotiation, kComPort, {7}}, {Kind::Will, 1, {}}}},
    {"a lone command", {kIac, 241, 'q'}, {'q'}, {{Kind::Command, 241, {}}}},
};

TEST(TelnetParser, SplitsDataFromCommandsForAnySplit) {
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.name);
        // Pieces of one byte put a cut at every possible place; 0 gives the uncut stream to
        // compare with.
        for (std::size_t piece : {0, 1, 2, 3}) {
            SCOPED_TRACE(piece);
            const Decoded out = decode(c.stream, piece);
            EXPECT_EQ(out.data, c.data);
            EXPECT_EQ(out.events, c.events);
        }
    }
}

TEST(TelnetParser, KeepsOnlyTheFirstBytesOfALongSubnegotiation) {
    // The payload bytes beyond the limit are dropped, but IAC SE must still be recognised after
    // them, or 'b' would never come out as data.
    Bytes stream = {kIac, kSb, kComPort};
    stream.insert(stream.end(), 1000, 'a');
    stream.insert(stream.end(), {kIac, kSe, 'b'});
    const Decoded out = decode(stream, 7);
    ASSERT_EQ(out.events.size(), 1u);
    EXPECT_EQ(out.events[0].payload.size(), kMaxPayload);
    EXPECT_EQ(out.data, Bytes{'b'});
}

TEST(TelnetEncoding, EscapesEveryByte255AndParsesBack) {
    Bytes data;
    for (int b = 0; b < 256; ++b) data.push_back(static_cast<std::uint8_t>(b));
    Bytes stream;
    appendEscaped(stream, data);
    appendSubnegotiation(stream, kComPort, Bytes{1, 0, 0, 0, 255});
    appendNegotiation(stream, kWill, kBinary);
    appendEscaped(stream, Bytes{255, 255});
    // The 256 byte values with 255 doubled, IAC SB and the option, five payload bytes with one
    // doubled, IAC SE, a negotiation of three bytes, and two doubled 255s: 275 bytes.
    EXPECT_EQ(stream.size(), 256u + 1 + 3 + 5 + 1 + 2 + 3 + 4);
    const Decoded out = decode(stream, 5);
    // Events carry no position in the data, so the bytes before and after them come out as one
    // run.
    data.insert(data.end(), {255, 255});
    EXPECT_EQ(out.data, data);
    EXPECT_EQ(out.events, (std::vector<Event>{{Kind::Subnegotiation, kComPort, {1, 0, 0, 0, 255}},
                                              {Kind::Will, kBinary, {}}}));
}

}  // namespace
}  // namespace platform::telnet
