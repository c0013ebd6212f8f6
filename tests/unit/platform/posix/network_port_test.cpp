// The network port against a real ser2net on the loopback (a pty behind it), and
// against small servers of the test's own for what ser2net never does.
#include "platform/posix/network_port.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/network_link.hpp"
#include "platform/telnet.hpp"
#include "shell/system_words.hpp"
#include "support/com_port_replies.hpp"
#include "support/hostile_server.hpp"
#include "support/pty_pair.hpp"
#include "support/refusing_port.hpp"
#include "support/ser2net_server.hpp"

namespace platform::posix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::lineReplies;
using testing_support::pollUntil;
using testing_support::PtyPair;
using testing_support::Ser2netServer;
using Protocol = NetworkSerial::Protocol;

constexpr const char* kRfc2217 = "telnet(rfc2217),tcp(nodelay)";

TEST(NetworkAddress, TakesHostAndPortOrABracketedIpv6Address) {
    struct Case {
        const char* text;
        std::optional<NetworkAddress> expected;
    };
    const Case cases[] = {
        {"127.0.0.1:7000", NetworkAddress{"127.0.0.1", "7000"}},
        {"station.local:2217", NetworkAddress{"station.local", "2217"}},
        {"[::1]:7000", NetworkAddress{"::1", "7000"}},
        {"[fe80::1%eth0]:1", NetworkAddress{"fe80::1%eth0", "1"}},
        {"host", std::nullopt},
        {"host:", std::nullopt},
        {":7000", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:70a", std::nullopt},
        {"::1:7000", std::nullopt},  // IPv6 needs its brackets
        {"[::1]7000", std::nullopt},
        {"[]:7000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseNetworkAddress(c.text), c.expected);
    }
}

TEST(NetworkAddress, ReconnectionPausesGrowFromHalfASecondToFifteen) {
    const int expected[] = {500, 1000, 2000, 4000, 8000, 15000, 15000};
    for (int attempt = 0; attempt < 7; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(reconnectPause(attempt).count(), expected[attempt]);
    }
    EXPECT_EQ(reconnectPause(1000).count(), 15000);
}

// Wait as the program does: the port in the program's one wait, which wakes it when
// its socket or its deadline says so. Gathers the data and the notices until `done`
// holds or the time is up.
struct Received {
    std::string data;
    std::vector<std::string> notices;
};
bool serve(NetworkSerial& port, Received& got, const std::function<bool()>& done,
           std::chrono::milliseconds within = testing_support::kWaitLimit) {
    WaitLoop loop;
    loop.add(port);
    const auto deadline = Clock::now() + within;
    for (;;) {
        while (port.waiting() > 0)
            if (auto b = port.readByte()) got.data += static_cast<char>(*b);
        while (auto notice = port.takeNotice()) got.notices.push_back(shell::noticeWords(*notice));
        if (done()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        loop.wait(static_cast<int>(left.count()));
    }
}

bool twoStopBits(const PtyPair& pty) { return (pty.line().c_cflag & CSTOPB) != 0; }

// What baud and ia5term ask: the Baudot rates by divisor after the open at 150 baud
// 5N1, and ia5term's two open strings. Read back on the pty behind ser2net.
TEST(NetworkPortThroughSer2net, SetsEveryRateOfTheTerminals) {
    struct Case {
        const char* open;
        int divisor;  // 0: the open's own rate
        unsigned rate;
        bool twoStops;
    };
    const Case cases[] = {
        {"com1:150,n,5,1", 2534, 45, false}, {"com1:150,n,5,1", 2304, 50, false},
        {"com1:150,n,5,1", 2025, 57, false}, {"com1:150,n,5,1", 1536, 75, false},
        {"com1:110,n,8,2", 0, 110, true},    {"com1:300,e,7,2", 0, 300, true},
    };
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Ser2netServer server(kRfc2217, pty.slave());
    ASSERT_TRUE(server.ok()) << server.log();
    NetworkSerial port(Protocol::Rfc2217, server.address());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " divisor " + std::to_string(c.divisor));
        const Result opened = port.open(c.open);
        ASSERT_TRUE(opened) << shell::systemWords(opened);
        if (c.divisor) {
            const Result set = port.setDivisor(c.divisor);
            ASSERT_TRUE(set) << shell::systemWords(set);
        }
        EXPECT_EQ(pty.rate(), c.rate);
        EXPECT_EQ(twoStopBits(pty), c.twoStops);
        EXPECT_EQ(port.takeNotice(), std::nullopt);
        port.close();
    }
}

TEST(NetworkPortThroughSer2net, PassesEveryByteValueInOrder) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Ser2netServer server(kRfc2217, pty.slave());
    ASSERT_TRUE(server.ok()) << server.log();
    NetworkSerial port(Protocol::Rfc2217, server.address());
    ASSERT_TRUE(port.open("com1:110,n,8,2"));
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    ASSERT_TRUE(pty.write(all + all));
    Received got;
    EXPECT_TRUE(serve(port, got, [&] { return got.data.size() >= 512; }));
    EXPECT_EQ(got.data, all + all);
}

TEST(NetworkPortThroughSer2net, ARawTcpPortKeepsItsRateAndSaysSo) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Ser2netServer server("tcp(nodelay)", pty.slave());
    ASSERT_TRUE(server.ok()) << server.log();
    NetworkSerial port(Protocol::RawTcp, server.address());
    ASSERT_TRUE(port.open("com1:150,n,5,1"));
    const auto notice = port.takeNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(shell::noticeWords(*notice),
              server.address() + ": la velocita' la fissa il server (tcp)");
    EXPECT_TRUE(port.setDivisor(2534));
    EXPECT_EQ(port.takeNotice(), std::nullopt);  // told once
    // ser2net opens the device at its own 9600 baud, and nothing changes that.
    ASSERT_TRUE(pollUntil([&] { return pty.slaveOpen() && pty.rate() == 9600; }));
    ASSERT_TRUE(pty.write(std::string("\xff\x01RY", 4)));
    Received got;
    EXPECT_TRUE(serve(port, got, [&] { return got.data.size() >= 4; }));
    EXPECT_EQ(got.data, std::string("\xff\x01RY", 4));
}

// ser2net writes its refusal as text and closes: on a raw port as much as with RFC 2217,
// that text is the reason, not received data.
TEST(NetworkPortThroughSer2net, ASecondClientIsRefusedWithTheServersWords) {
    struct Case {
        const char* accepter;
        Protocol protocol;
    };
    for (const auto& c :
         {Case{kRfc2217, Protocol::Rfc2217}, Case{"tcp(nodelay)", Protocol::RawTcp}}) {
        SCOPED_TRACE(c.accepter);
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        Ser2netServer server(c.accepter, pty.slave());
        ASSERT_TRUE(server.ok()) << server.log();
        NetworkSerial first(c.protocol, server.address());
        ASSERT_TRUE(first.open("com1:110,n,8,2"));
        NetworkSerial second(c.protocol, server.address());
        const Result refused = second.open("com1:110,n,8,2");
        EXPECT_FALSE(refused);
        EXPECT_EQ(shell::systemWords(refused), server.address() + ": Port already in use");
        EXPECT_FALSE(second.isOpen());
    }
}

TEST(NetworkPortThroughSer2net, ADeviceTheServerCannotOpenIsTheReason) {
    Ser2netServer server(kRfc2217, "/dev/rtty-no-such-device");
    ASSERT_TRUE(server.ok()) << server.log();
    NetworkSerial port(Protocol::Rfc2217, server.address());
    const Result refused = port.open("com1:110,n,8,2");
    EXPECT_FALSE(refused);
    EXPECT_NE(shell::systemWords(refused).find("Device open failure"), std::string::npos)
        << shell::systemWords(refused);
}

// The server goes in the middle of reception and comes back on the same port: what
// came before stays, the port says it is retrying, and once the server is back the
// rate is set again and data flows.
TEST(NetworkPortThroughSer2net, ReconnectsAndSetsTheRateAgainWhenTheServerIsBack) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto server = std::make_unique<Ser2netServer>(kRfc2217, pty.slave());
    ASSERT_TRUE(server->ok()) << server->log();
    const std::string address = server->address();
    NetworkSerial port(Protocol::Rfc2217, address);
    ASSERT_TRUE(port.open("com1:150,n,5,1"));
    ASSERT_TRUE(port.setDivisor(2534));
    ASSERT_TRUE(pty.write("before"));
    Received got;
    ASSERT_TRUE(serve(port, got, [&] { return got.data == "before"; }));

    const unsigned number = server->port();
    server.reset();
    // The port is held until the server is back there, so that no other test takes it.
    auto held = std::make_unique<testing_support::RefusingPort>(number);
    ASSERT_TRUE(held->ok());
    const std::string retrying = address + ": connessione chiusa dal server, riprovo";
    ASSERT_TRUE(serve(port, got, [&] { return !got.notices.empty(); }));
    EXPECT_EQ(got.notices.front(), retrying);
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(port.waiting(), 0u);
    // The next try, half a second on, finds nothing listening.
    const std::string refused = address + ": connessione rifiutata, riprovo";
    EXPECT_TRUE(serve(port, got, [&] { return got.notices.back() == refused; }));

    ::termios reset = pty.line();
    ::cfsetispeed(&reset, B9600);
    ::cfsetospeed(&reset, B9600);
    ::tcsetattr(pty.master(), TCSANOW, &reset);
    server = std::make_unique<Ser2netServer>(kRfc2217, pty.slave(), "", number);
    ASSERT_TRUE(server->ok()) << server->log();
    held.reset();
    got.notices.clear();
    // Found at the next try, up to the longest pause between tries away.
    const auto longestPause = reconnectPause(std::numeric_limits<int>::max());
    ASSERT_TRUE(serve(
        port, got, [&] { return port.connected(); }, longestPause + testing_support::kWaitLimit));
    EXPECT_EQ(pty.rate(), 45u);
    EXPECT_FALSE(twoStopBits(pty));
    ASSERT_FALSE(got.notices.empty());
    EXPECT_EQ(got.notices.back(), "");  // all well again
    ASSERT_TRUE(pty.write("after"));
    EXPECT_TRUE(serve(port, got, [&] { return got.data == "beforeafter"; }));
}

TEST(NetworkPort, NothingListeningIsRefusedAtOnce) {
    const testing_support::RefusingPort nothing;
    ASSERT_TRUE(nothing.ok());
    const std::string address = nothing.address();

    for (auto protocol : {Protocol::Rfc2217, Protocol::RawTcp}) {
        NetworkSerial port(protocol, address);
        const auto start = Clock::now();
        const Result refused = port.open("com1:110,n,8,2");
        EXPECT_LT(Clock::now() - start, 1s);
        EXPECT_FALSE(refused);
        EXPECT_EQ(shell::systemWords(refused), address + ": connessione rifiutata");
        EXPECT_EQ(port.waitDescriptor(), -1);
        EXPECT_EQ(port.wakeAt(), std::nullopt);
    }
}

TEST(NetworkPort, AnAddressThatIsNoneIsToldAtTheOpen) {
    NetworkSerial port(Protocol::Rfc2217, "nohost");
    const Result refused = port.open("com1:110,n,8,2");
    EXPECT_FALSE(refused);
    EXPECT_EQ(shell::systemWords(refused),
              "nohost: indirizzo non valido (host:porta o [indirizzo]:porta)");
}

// A server of the test's own: it accepts one client and sends it `script` (after
// reading what the client sent first, when `waitForClient`), then keeps it open until
// the test ends.
class ScriptedServer {
  public:
    explicit ScriptedServer(std::vector<std::uint8_t> script) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // What the client sent.
    std::vector<std::uint8_t> heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

  private:
    void run() {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        ::send(client, script_.data(), script_.size(), MSG_NOSIGNAL);
        while (!stop_) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            std::uint8_t buf[512];
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            std::lock_guard lock(mutex_);
            heard_.insert(heard_.end(), buf, buf + n);
        }
        ::close(client);
    }

    std::vector<std::uint8_t> script_;
    int listener_ = -1;
    unsigned port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::uint8_t> heard_;
};

// Garbage telnet: every option offered and asked for twice, commands with no meaning,
// a subnegotiation of another option full of IACs, a banner; then the replies, and data
// with 255 in it. The port refuses each option once, and takes just the data.
TEST(NetworkPort, SurvivesAServerOfGarbageTelnetCommands) {
    using namespace telnet;
    std::vector<std::uint8_t> script;
    for (int round = 0; round < 2; ++round)
        for (int option = 0; option < 256; ++option)
            for (std::uint8_t verb : {kWill, kDo})
                appendNegotiation(script, verb, static_cast<std::uint8_t>(option));
    for (std::uint8_t command = 241; command < 250; ++command)
        script.insert(script.end(), {kIac, command});
    appendSubnegotiation(script, 24, std::vector<std::uint8_t>(300, 255));
    const std::string banner = "Benvenuti\r\n";
    script.insert(script.end(), banner.begin(), banner.end());
    const auto replies = lineReplies(110, 8, 1, 2);
    script.insert(script.end(), replies.begin(), replies.end());
    script.insert(script.end(), {'O', 'K', 255, 255, 0, 'Z'});

    ScriptedServer server(script);
    NetworkSerial port(Protocol::Rfc2217, server.address());
    const Result opened = port.open("com1:110,n,8,2");
    ASSERT_TRUE(opened) << shell::systemWords(opened);
    Received got;
    EXPECT_TRUE(serve(port, got, [&] { return got.data.size() >= 5; }));
    EXPECT_EQ(got.data, std::string("OK\xff\0Z", 5));

    // Each option the port cannot bear is refused once, whichever way it came.
    const auto weDo = [](int option) {
        return option == kBinary || option == kSuppressGoAhead || option == kComPort;
    };
    const auto serverMay = [&](int option) { return weDo(option) || option == kEcho; };
    std::vector<int> wont(256), dont(256);
    const auto count = [&] {
        std::fill(wont.begin(), wont.end(), 0);
        std::fill(dont.begin(), dont.end(), 0);
        const auto heard = server.heard();
        for (std::size_t i = 0; i + 2 < heard.size(); ++i) {
            if (heard[i] != kIac) continue;
            if (heard[i + 1] == kWont) ++wont[heard[i + 2]];
            if (heard[i + 1] == kDont) ++dont[heard[i + 2]];
        }
    };
    // Until every refusal due has reached the server: the last ones may still be on
    // their way.
    pollUntil([&] {
        count();
        for (int option = 0; option < 256; ++option)
            if (wont[option] < (weDo(option) ? 0 : 1) || dont[option] < (serverMay(option) ? 0 : 1))
                return false;
        return true;
    });
    for (int option = 0; option < 256; ++option) {
        SCOPED_TRACE(option);
        EXPECT_EQ(wont[option], weDo(option) ? 0 : 1);
        EXPECT_EQ(dont[option], serverMay(option) ? 0 : 1);
    }
}

// A raw port holds its first bytes a moment, in case the server refuses; when it does
// not, they are received data like the rest.
TEST(NetworkPort, ARawPortsFirstBytesAreDataWhenTheServerStays) {
    ScriptedServer server({'R', 'Y', 13, 10});
    NetworkSerial port(Protocol::RawTcp, server.address());
    ASSERT_TRUE(port.open("com1:110,n,8,2"));
    Received got;
    EXPECT_TRUE(serve(port, got, [&] { return got.data.size() >= 4; }));
    EXPECT_EQ(got.data, "RY\r\n");
}

// The socket is read when the program's wait wakes the port, never by waiting(): what
// the link then has to tell (a reconnection's "all well") is there before the program
// looks for notices, instead of coming up just as it goes to sleep.
TEST(NetworkPortThroughSer2net, OnlyTheWaitReadsTheSocket) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Ser2netServer server(kRfc2217, pty.slave());
    ASSERT_TRUE(server.ok()) << server.log();
    NetworkSerial port(Protocol::Rfc2217, server.address());
    ASSERT_TRUE(port.open("com1:110,n,8,2"));
    ASSERT_TRUE(pty.write("RY"));
    pollfd p{port.waitDescriptor(), port.waitEvents(), 0};
    ASSERT_GE(p.fd, 0);
    ASSERT_EQ(::poll(&p, 1, 10'000), 1);  // the bytes are there to be read
    EXPECT_EQ(port.waiting(), 0u);
    EXPECT_EQ(port.readByte(), std::nullopt);
    Received got;
    EXPECT_TRUE(serve(port, got, [&] { return got.data.size() >= 2; }));
    EXPECT_EQ(got.data, "RY");
}

TEST(NetworkPort, RepliesWithAnotherFrameAreRefused) {
    using namespace telnet;
    struct Case {
        const char* open;
        std::vector<std::uint8_t> replies;
        const char* reason;
    };
    const Case cases[] = {
        {"com1:110,n,8,2", lineReplies(150, 8, 1, 2), "la porta non accetta 110 baud"},
        {"com1:300,e,7,2", lineReplies(300, 8, 3, 2), "la porta non accetta 7 bit di dati"},
        {"com1:300,e,7,2", lineReplies(300, 7, 1, 2), "la porta non accetta la parita' pari"},
        {"com1:110,n,8,2", lineReplies(110, 8, 1, 1), "la porta non accetta 2 bit di stop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::uint8_t> script;
        appendNegotiation(script, kDo, kComPort);
        script.insert(script.end(), c.replies.begin(), c.replies.end());
        ScriptedServer server(script);
        NetworkSerial port(Protocol::Rfc2217, server.address());
        const Result refused = port.open(c.open);
        EXPECT_FALSE(refused);
        EXPECT_EQ(shell::systemWords(refused), server.address() + ": " + c.reason);
    }
}

// A server that sets the line up and then floods negotiations while reading nothing:
// the port stops reading it once its answers back up (so the server cannot send much
// more than the kernel's buffers hold), what is queued stays within the bound, and the
// connection is dropped and tried again.
TEST(NetworkPort, AServerThatFloodsWithoutReadingIsNotReadAndDropped) {
    using testing_support::HostileServer;
    HostileServer server(HostileServer::Kind::FloodNegotiations);
    ASSERT_TRUE(server.ok());
    NetworkSerial port(Protocol::Rfc2217, server.address());
    const Result opened = port.open("com1:110,n,8,2");
    ASSERT_TRUE(opened) << shell::systemWords(opened);
    Received got;
    std::size_t mostQueued = 0;
    EXPECT_TRUE(serve(port, got, [&] {
        mostQueued = std::max(mostQueued, port.queued());
        return !got.notices.empty();
    }));
    ASSERT_FALSE(got.notices.empty());
    EXPECT_EQ(got.notices.front(), server.address() + ": il server non legge, riprovo");
    EXPECT_LE(mostQueued, NetworkLink::kMaxQueued);
    EXPECT_LT(server.sent(), std::size_t{32} << 20);
    EXPECT_EQ(got.data, "");
}

// A server that streams text and never answers the line set-up: the open ends when
// the replies are due, with the reason.
TEST(NetworkPort, AServerThatStreamsBeforeTheSetUpFailsTheOpenInTime) {
    using testing_support::HostileServer;
    HostileServer server(HostileServer::Kind::StreamBeforeSetUp);
    ASSERT_TRUE(server.ok());
    NetworkSerial port(Protocol::Rfc2217, server.address());
    const auto start = Clock::now();
    const Result refused = port.open("com1:110,n,8,2");
    EXPECT_LT(Clock::now() - start, NetworkLink::kReplyTimeout + 2s);
    EXPECT_FALSE(refused);
    EXPECT_EQ(shell::systemWords(refused), server.address() + ": il server non offre RFC 2217");
    EXPECT_GT(server.sent(), 0u);
}

}  // namespace
}  // namespace platform::posix
