// The network port's phases, pauses and deadlines on a fake clock and a fake socket:
// every wait is a moment passed in, so a 15 s pause takes no time at all.
#include "platform/network_link.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "platform/telnet.hpp"
#include "shell/system_words.hpp"
#include "support/com_port_replies.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;
using namespace telnet;
using testing_support::lineReplies;
using Bytes = std::vector<std::uint8_t>;
using Phase = NetworkLink::Phase;
using Protocol = NetworkLink::Protocol;

const SerialSettings k110{110, 'n', 8, 2};

// Connections as the test says they go: each target's connect result (under way
// unless given), and a send buffer with so much room.
struct FakeSocket final : NetworkSocket {
    std::vector<int> results;
    std::vector<std::size_t> connects;  // the targets asked for, in order
    Bytes sent;
    std::size_t room = std::numeric_limits<std::size_t>::max();
    int closes = 0;

    int connect(std::size_t target) override {
        connects.push_back(target);
        return target < results.size() ? results[target] : EINPROGRESS;
    }
    std::size_t send(std::span<const std::uint8_t> bytes) override {
        const std::size_t n = std::min(room, bytes.size());
        sent.insert(sent.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        room -= n;
        return n;
    }
    void close() override { ++closes; }
};

Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

// An outcome as the user reads it: "" for success, nothing while there is none.
std::optional<std::string> words(const std::optional<Result>& outcome) {
    if (!outcome) return std::nullopt;
    return shell::systemWords(*outcome);
}

std::optional<std::string> noticeOf(NetworkLink& link) {
    auto notice = link.takeNotice();
    if (!notice) return std::nullopt;
    return shell::noticeWords(*notice);
}

Bytes acceptingReplies(unsigned baud) {
    Bytes in = {kIac, kDo, kComPort};
    const Bytes r = lineReplies(baud, 8, 1, 2);
    in.insert(in.end(), r.begin(), r.end());
    return in;
}

std::string dataOf(NetworkLink& link) {
    std::string got;
    while (auto b = link.readByte()) got += static_cast<char>(*b);
    return got;
}

// Whether `sent` holds the line set-up's rate subnegotiation for `baud`.
bool sentRate(const Bytes& sent, unsigned baud) {
    Bytes rate;
    appendSubnegotiation(
        rate, kComPort,
        Bytes{ComPortClient::kSetBaudRate, static_cast<std::uint8_t>(baud >> 24),
              static_cast<std::uint8_t>(baud >> 16), static_cast<std::uint8_t>(baud >> 8),
              static_cast<std::uint8_t>(baud)});
    return std::search(sent.begin(), sent.end(), rate.begin(), rate.end()) != sent.end();
}

class NetworkLinkTest : public testing::Test {
  protected:
    FakeSocket socket;
    NetworkLink link{Protocol::Rfc2217, "host:7000", socket, 1 << 16};

    // A server that reads nothing sends as many option toggles as it takes to fill the
    // queue of answers, at `now`.
    void fillTheQueue(Moment now) {
        socket.room = 0;
        Bytes toggles;
        for (std::size_t i = 0; i < NetworkLink::kMaxQueued; i += 6)
            toggles.insert(toggles.end(), {kIac, kWill, kEcho, kIac, kWont, kEcho});
        link.received(toggles, now);
    }

    // Open over one address that connects at once, the server answering at `now`.
    void openUp(Moment now = 0ms, unsigned baud = 110) {
        socket.results = {0};
        link.open({static_cast<int>(baud), 'n', 8, 2}, 1, now);
        link.received(acceptingReplies(baud), now);
        ASSERT_EQ(words(link.openOutcome()), "");
    }
};

// Each deadline of the open passes at its moment, not a millisecond before.
TEST_F(NetworkLinkTest, TheOpensDeadlinesHoldToTheMillisecond) {
    struct Case {
        const char* name;
        Protocol protocol;
        Bytes script;  // what the server sends once connected (nothing: never connects)
        bool connects;
        std::chrono::milliseconds deadline;
        const char* outcome;  // "" for success
    };
    const Case cases[] = {
        {"no replies to the set-up",
         Protocol::Rfc2217,
         {kIac, kDo, kComPort},
         true,
         2000ms,
         "host:7000: la porta non accetta 110 baud"},
        {"no answer at all",
         Protocol::Rfc2217,
         {},
         true,
         2000ms,
         "host:7000: il server non offre RFC 2217"},
        {"the connect hangs",
         Protocol::Rfc2217,
         {},
         false,
         3000ms,
         "host:7000: nessuna risposta dal server entro 3 s"},
        {"a raw port's settling", Protocol::RawTcp, text("RY"), true, 250ms, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSocket s;
        NetworkLink l(c.protocol, "host:7000", s, 1 << 16);
        l.open(k110, 1, 0ms);
        if (c.connects) {
            l.connected(0, 10ms);
            l.received(c.script, 20ms);
        }
        const Moment start = c.connects ? 10ms : 0ms;
        l.tick(start + c.deadline - 1ms);
        EXPECT_EQ(l.openOutcome(), std::nullopt);
        EXPECT_EQ(l.deadline(), start + c.deadline);
        l.tick(start + c.deadline);
        EXPECT_EQ(words(l.openOutcome()), c.outcome);
    }
}

TEST_F(NetworkLinkTest, ARawPortsFirstBytesAreTheReasonWhenTheServerCloses) {
    NetworkLink raw(Protocol::RawTcp, "host:7000", socket, 1 << 16);
    raw.open(k110, 1, 0ms);
    raw.connected(0, 0ms);
    raw.received(text("Port already in use\r\n"), 5ms);
    EXPECT_EQ(raw.waiting(), 0u);
    raw.ended(0, 6ms);
    EXPECT_EQ(words(raw.openOutcome()), "host:7000: Port already in use");
}

TEST_F(NetworkLinkTest, ARawPortsHeldBytesAreDataOnceSettled) {
    NetworkLink raw(Protocol::RawTcp, "host:7000", socket, 1 << 16);
    raw.open(k110, 1, 0ms);
    raw.connected(0, 0ms);
    raw.received(text("RY"), 100ms);
    raw.tick(250ms);
    EXPECT_EQ(dataOf(raw), "RY");
    EXPECT_EQ(noticeOf(raw), "host:7000: la velocita' la fissa il server (tcp)");
    raw.received(text("\r\n"), 300ms);
    EXPECT_EQ(dataOf(raw), "\r\n");
}

// A connect that times out goes to the host's next address, as a refusal does; the
// reason, when none is left, is the last address's.
TEST_F(NetworkLinkTest, EveryAddressIsTriedWhateverWayTheOneBeforeFailed) {
    socket.results = {EINPROGRESS, ECONNREFUSED, EINPROGRESS};
    link.open(k110, 3, 0ms);
    EXPECT_EQ(socket.connects, (std::vector<std::size_t>{0}));
    link.tick(3000ms);  // the first is black-holed; the second refuses at once
    EXPECT_EQ(socket.connects, (std::vector<std::size_t>{0, 1, 2}));
    link.connected(0, 3010ms);
    link.received(acceptingReplies(110), 3020ms);
    EXPECT_EQ(words(link.openOutcome()), "");

    FakeSocket s;
    s.results = {EINPROGRESS, ECONNREFUSED};
    NetworkLink none(Protocol::Rfc2217, "host:7000", s, 1 << 16);
    none.open(k110, 2, 0ms);
    none.tick(3000ms);
    EXPECT_EQ(words(none.openOutcome()), "host:7000: connessione rifiutata");
}

// After the open a lost server is tried again after 0.5 s, 1 s, 2 s...; the pauses
// start again from the shortest once it is back, and the set-up carries the rate the
// terminal set meanwhile.
TEST_F(NetworkLinkTest, ReconnectsWithGrowingPausesAndTheLatestRate) {
    openUp();
    link.received(text("before"), 50ms);
    EXPECT_EQ(dataOf(link), "before");
    socket.results.clear();  // from now on every connect is under way
    link.ended(0, 100ms);
    EXPECT_EQ(noticeOf(link), "host:7000: connessione chiusa dal server, riprovo");
    EXPECT_EQ(link.phase(), Phase::Pausing);
    const auto set = link.setDivisor(2534, 45, 150ms);
    EXPECT_TRUE(set && *set);

    Moment at = 100ms;
    for (const auto pause : {500ms, 1000ms, 2000ms}) {
        SCOPED_TRACE(pause.count());
        const std::size_t tries = socket.connects.size();
        link.tick(at + pause - 1ms);
        EXPECT_EQ(socket.connects.size(), tries);
        link.tick(at + pause);
        EXPECT_EQ(socket.connects.size(), tries + 1);
        at += pause;
        link.connected(ECONNREFUSED, at);
        EXPECT_EQ(noticeOf(link), "host:7000: connessione rifiutata, riprovo");
    }
    link.tick(at + 4000ms);
    socket.sent.clear();
    link.connected(0, at + 4000ms);
    EXPECT_TRUE(sentRate(socket.sent, 45));
    link.received(acceptingReplies(45), at + 4010ms);
    EXPECT_TRUE(link.connectedAndSet());
    EXPECT_EQ(noticeOf(link), "");  // all well again
    link.ended(ECONNRESET, at + 5000ms);
    EXPECT_EQ(noticeOf(link), "host:7000: connessione interrotta, riprovo");
    EXPECT_EQ(link.deadline(), at + 5000ms + 500ms);
}

TEST_F(NetworkLinkTest, ARateChangeWaitsTwoSecondsForItsReplies) {
    openUp();
    struct Case {
        const char* name;
        Bytes replies;
        const char* outcome;  // nullptr: none yet at 1999 ms, the refused rate at 2000
    };
    const Case cases[] = {
        {"accepted", lineReplies(45, 8, 1, 2), ""},
        {"another rate", lineReplies(50, 8, 1, 2), "host:7000: la porta non accetta 45 baud"},
        {"no replies", {}, nullptr},
    };
    int divisor = 2534;
    Moment at = 1000ms;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        socket.sent.clear();
        EXPECT_EQ(link.setDivisor(divisor, 45, at), std::nullopt);
        EXPECT_TRUE(sentRate(socket.sent, 45));
        link.received(c.replies, at + 10ms);
        if (c.outcome) {
            EXPECT_EQ(words(link.rateOutcome()), c.outcome);
        } else {
            link.tick(at + 1999ms);
            EXPECT_EQ(link.rateOutcome(), std::nullopt);
            link.tick(at + 2000ms);
            EXPECT_EQ(words(link.rateOutcome()), "host:7000: la porta non accetta 45 baud");
        }
        divisor = divisor == 2534 ? 2535 : 2534;  // a new rate each time, never "already set"
        at += 5000ms;
    }
}

// A server that keeps sending negotiations and reads nothing: what is queued for it
// stays within the bound, it is not read while the queue is full, and when that lasts
// the link is dropped and tried again as a lost one.
TEST_F(NetworkLinkTest, AServerThatDoesNotReadIsNotReadAndThenDropped) {
    openUp();
    socket.room = 0;
    const Bytes toggle = {kIac, kWill, kEcho, kIac, kWont, kEcho};
    std::size_t sent = 0;  // of the endless stream of toggles
    Moment at = 100ms;
    std::optional<Moment> full;
    for (int round = 0; round < 400 && link.connectedAndSet(); ++round, at += 10ms) {
        Bytes chunk(std::min<std::size_t>(link.readAllowance(), 1000));
        for (auto& b : chunk) b = toggle[sent++ % toggle.size()];
        link.received(chunk, at);
        EXPECT_LE(link.queued(), NetworkLink::kMaxQueued);
        if (link.readAllowance() == 0 && !full) full = at;
    }
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(link.phase(), Phase::Pausing);
    EXPECT_EQ(noticeOf(link), "host:7000: il server non legge, riprovo");
    EXPECT_EQ(at - 10ms, *full + NetworkLink::kStallTimeout);
    EXPECT_EQ(link.queued(), 0u);
}

TEST_F(NetworkLinkTest, AServerThatReadsAgainInTimeIsKept) {
    openUp();
    fillTheQueue(100ms);
    EXPECT_EQ(link.readAllowance(), 0u);
    EXPECT_EQ(link.deadline(), 100ms + NetworkLink::kStallTimeout);
    link.tick(2099ms);
    socket.room = std::numeric_limits<std::size_t>::max();
    link.writable(2099ms);
    EXPECT_EQ(link.queued(), 0u);
    EXPECT_GT(link.readAllowance(), 0u);
    link.tick(5000ms);
    EXPECT_TRUE(link.connectedAndSet());
    EXPECT_EQ(link.deadline(), std::nullopt);
}

// A rate set while the server reads nothing is not queued for it: it goes with the
// line set-up of the reconnection.
TEST_F(NetworkLinkTest, ARateSetWhileTheServerDoesNotReadGoesWithTheReconnection) {
    openUp();
    fillTheQueue(100ms);
    const std::size_t queued = link.queued();
    ASSERT_EQ(link.readAllowance(), 0u);
    const auto set = link.setDivisor(2534, 45, 200ms);
    EXPECT_TRUE(set && *set);
    EXPECT_EQ(link.queued(), queued);
    link.tick(100ms + NetworkLink::kStallTimeout);
    EXPECT_EQ(link.phase(), Phase::Pausing);
    socket.room = std::numeric_limits<std::size_t>::max();
    socket.sent.clear();
    link.tick(100ms + NetworkLink::kStallTimeout + 500ms);
    link.connected(0, 100ms + NetworkLink::kStallTimeout + 510ms);
    EXPECT_TRUE(sentRate(socket.sent, 45));
}

// Bytes that stream before the line set-up is answered do not hold the deadline off.
TEST_F(NetworkLinkTest, TheReplyDeadlineHoldsWhileBytesStream) {
    socket.results = {0};
    link.open(k110, 1, 0ms);
    const Bytes noise = text("0123456789abcdefghijklmnopqrstuvwxyz\r\n");
    Moment at = 0ms;
    for (; at < 1999ms; at += 1ms) link.received(noise, at);
    EXPECT_EQ(link.openOutcome(), std::nullopt);
    link.received(noise, 2000ms);
    EXPECT_EQ(words(link.openOutcome()), "host:7000: il server non offre RFC 2217");
}

}  // namespace
}  // namespace platform
