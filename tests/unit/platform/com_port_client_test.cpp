/*
 * Drives the client side of the Telnet COM port option without a socket: bytes from a pretend
 * server go in through receive, and what the client wants to send is collected from its output
 * buffer. The conversation runs from option offers, through the line set-up and the server's
 * replies to it, to plain data. What counts as received data depends on how far that has got, so
 * the order in which the bytes are fed matters.
 */
#include "platform/com_port_client.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/com_port_replies.hpp"

namespace platform {
namespace {

using namespace telnet;
using Bytes = std::vector<std::uint8_t>;
using testing_support::lineReplies;

Bytes offer(std::uint8_t verb, std::uint8_t option) { return {kIac, verb, option}; }

// A server answers a set-up command with the same command number plus kReplyOffset, followed by
// the value it has put into effect.
Bytes reply(std::uint8_t command, Bytes value) {
    Bytes payload = {static_cast<std::uint8_t>(command + ComPortClient::kReplyOffset)};
    payload.insert(payload.end(), value.begin(), value.end());
    Bytes out;
    appendSubnegotiation(out, kComPort, payload);
    return out;
}

// Bytes from the server; returns the data the client handed on.
Bytes receive(ComPortClient& client, const Bytes& in) {
    // Stripping Telnet commands and halving doubled 255 bytes can only shorten the input, so a
    // buffer of the input's size is enough. It is then cut to the count the client returns.
    Bytes data(in.size());
    data.resize(client.receive(in, data.data()));
    return data;
}

Bytes takeOutput(ComPortClient& client) {
    Bytes out = client.output();
    // Reporting the bytes as sent empties the buffer, so the next call returns just what was
    // queued since.
    client.sent(out.size());
    return out;
}

TEST(ComPortClient, OffersTheOptionAndBinaryThenSendsTheLineSetUp) {
    ComPortClient client;
    client.requestLine({45, 'n', 5, 1});
    Bytes expected = {kIac, kWill, kComPort, kIac, kWill, kBinary, kIac, kDo, kBinary};
    // The rate travels as four bytes, high byte first, so 45 is 0, 0, 0, 45. The set-up follows
    // the offers at once: it is already in the output before anything has been received.
    appendSubnegotiation(expected, kComPort, Bytes{1, 0, 0, 0, 45});
    appendSubnegotiation(expected, kComPort, Bytes{2, 5});
    appendSubnegotiation(expected, kComPort, Bytes{3, 1});
    appendSubnegotiation(expected, kComPort, Bytes{4, 1});
    EXPECT_EQ(takeOutput(client), expected);
}

// What ser2net sends on connecting, and the answers: its offers of ours are taken
// without a word, the rest accepted or refused once.
TEST(ComPortClient, AnswersOffersOnceAndRefusesWhatItCannotBear) {
    // All cases run on one client, in order, and later ones lean on earlier ones: the second echo
    // offer gets no answer because the first was accepted, and the switch-off of binary is
    // acknowledged because it was on until then. Moving a case can change its expected answer.
    struct Case {
        const char* name;
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {"the server agrees to our offers", offer(kDo, kComPort), {}},
        {"binary from the server, as asked", offer(kWill, kBinary), {}},
        {"binary from us, as offered", offer(kDo, kBinary), {}},
        {"suppress go-ahead accepted", offer(kWill, kSuppressGoAhead),
         offer(kDo, kSuppressGoAhead)},
        {"echo accepted", offer(kWill, kEcho), offer(kDo, kEcho)},
        {"the same offer again: no answer", offer(kWill, kEcho), {}},
        {"terminal type refused", offer(kDo, 24), offer(kWont, 24)},
        {"refused only once", offer(kDo, 24), {}},
        {"linemode offered by the server refused", offer(kWill, 34), offer(kDont, 34)},
        {"a switch-off of what is on is acknowledged", offer(kDont, kBinary),
         offer(kWont, kBinary)},
        {"a switch-off of what is off is not", offer(kDont, kBinary), {}},
        {"a command alone changes nothing", {kIac, 241}, {}},
    };
    ComPortClient client;
    // Drops the opening offers, which would otherwise appear in the first case's answer.
    takeOutput(client);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Negotiation is used up by the client and must not reach the user as received text.
        EXPECT_TRUE(receive(client, c.in).empty());
        EXPECT_EQ(takeOutput(client), c.out);
    }
    // Rests on the first case, in which the server agreed to the COM port option.
    EXPECT_TRUE(client.comPortAccepted());
}

TEST(ComPortClient, ChecksTheRepliesAgainstTheRequest) {
    struct Case {
        const char* name;
        SerialSettings asked;
        Bytes in;
        // The setting that was not granted, or none if the replies fit the request.
        std::optional<LineRefusal> refusal;
    };
    // The arguments of lineReplies are rate, data bits, parity and stop bits in the option's own
    // codes: parity 1 is none, 2 odd and 3 even, and stop bits 3 means one and a half. A reply of
    // 58 for 57 is 1.8 % off and passes, while 50 for 45 is 11 % off and is refused. A rate that
    // was never confirmed counts as refused.
    const Case cases[] = {
        {"45 baud 5N1 as asked", {45, 'n', 5, 1}, lineReplies(45, 5, 1, 1), std::nullopt},
        {"300 baud 7E2", {300, 'e', 7, 2}, lineReplies(300, 7, 3, 2), std::nullopt},
        {"within 3 %", {57, 'n', 5, 1}, lineReplies(58, 5, 1, 1), std::nullopt},
        {"a rate outside 3 %", {45, 'n', 5, 1}, lineReplies(50, 5, 1, 1), LineRefusal::Rate},
        {"no rate reply",
         {45, 'n', 5, 1},
         reply(ComPortClient::kSetDataSize, {5}),
         LineRefusal::Rate},
        {"other data bits", {110, 'n', 8, 2}, lineReplies(110, 7, 1, 2), LineRefusal::DataBits},
        {"other parity", {300, 'e', 7, 2}, lineReplies(300, 7, 2, 2), LineRefusal::Parity},
        {"one and a half stop bits",
         {110, 'n', 8, 2},
         lineReplies(110, 8, 1, 3),
         LineRefusal::StopBits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so that replies to one request cannot satisfy the next.
        ComPortClient client;
        client.requestLine(c.asked);
        receive(client, c.in);
        EXPECT_EQ(client.refusal(), c.refusal);
    }
}

TEST(ComPortClient, TextBeforeTheSetUpIsTheServersAndDataAfterIt) {
    ComPortClient client;
    client.requestLine({110, 'n', 8, 2});
    Bytes in = offer(kDo, kComPort);
    const std::string text = "Port already in use\r\n";
    in.insert(in.end(), text.begin(), text.end());
    EXPECT_TRUE(receive(client, in).empty());
    // The closing line end is trimmed, which leaves the message ready to show.
    EXPECT_EQ(client.earlyText(), "Port already in use");
    EXPECT_FALSE(client.repliesComplete());
    // The last reply and the first data in one read: the data is received text.
    Bytes replies = lineReplies(110, 8, 1, 2);
    // A data byte of 255 is sent doubled, so these four bytes stand for three.
    replies.insert(replies.end(), {'A', kIac, kIac, 'B'});
    EXPECT_EQ(receive(client, replies), (Bytes{'A', 255, 'B'}));
    EXPECT_TRUE(client.settled());
    EXPECT_EQ(receive(client, {'C'}), Bytes{'C'});
    // Data after the set-up is not added to the server's message.
    EXPECT_EQ(client.earlyText(), "Port already in use");
}

TEST(ComPortClient, StartForgetsTheLastConnection) {
    ComPortClient client;
    receive(client, offer(kDo, 24));
    // Ends the set-up by hand, without replies, so that there is a settled state for start to
    // clear.
    client.settle();
    client.start();
    EXPECT_FALSE(client.settled());
    EXPECT_FALSE(client.comPortAccepted());
    // Takes out what the new connection opens with, leaving the refusal alone in the next output.
    takeOutput(client);
    receive(client, offer(kDo, 24));
    EXPECT_EQ(takeOutput(client), offer(kWont, 24));  // refused again on the new connection
}

}  // namespace
}  // namespace platform
