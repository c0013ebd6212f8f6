// COM1 as a network port, end to end: baud and ia5term in tmux with RTTY_COM1 naming
// a private ser2net on the loopback, a pty (or rtty-sim) behind it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "faults_support.hpp"
#include "platform/network_link.hpp"
#include "platform/posix/network_port.hpp"
#include "support/files.hpp"
#include "support/hostile_server.hpp"
#include "support/pty_pair.hpp"
#include "support/refusing_port.hpp"
#include "support/ser2net_server.hpp"
#include "tmux_session.hpp"

namespace e2e {
namespace {

using testing_support::pollUntil;
using testing_support::PtyPair;
using testing_support::Ser2netServer;
using Clock = std::chrono::steady_clock;

const std::string kBaud = std::string(RTTY_BIN_DIR) + "/baud";
const std::string kIa5term = std::string(RTTY_BIN_DIR) + "/ia5term";
const std::string kSim = std::string(RTTY_BIN_DIR) + "/rtty-sim";
constexpr const char* kRfc2217 = "telnet(rfc2217),tcp(nodelay)";

SessionOptions withPort(const std::string& name) {
    SessionOptions o;
    o.environment = {{"RTTY_COM1", name}};
    return o;
}

bool showsStatus(const Capture& c) { return c.row(22).find("Chrx=>") != std::string::npos; }
bool twoStopBits(const PtyPair& pty) { return (pty.line().c_cflag & CSTOPB) != 0; }
std::string counterText(int n) {
    std::string digits = std::to_string(n);
    return "Chrx=>" + std::string(5 - digits.size(), ' ') + digits;
}
int counter(const Capture& c) {
    const std::string field = c.row(22, 71, 75);
    return std::atoi(field.c_str());
}

struct RateStep {
    const char* key;
    unsigned rate;
    bool twoStops;
};

// F10 opens the port at the start speed, then each key sets its rate, read back on the
// pty behind the server; the prompt line never tells of a refusal.
void checkRates(const std::string& program, std::initializer_list<RateStep> steps) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Ser2netServer server(kRfc2217, pty.slave());
    ASSERT_TRUE(server.ok()) << server.log();
    TmuxSession s("exec " + shellQuote(program), withPort("rfc2217://" + server.address()));
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        ASSERT_TRUE(s.sendKeys({step.key}));
        EXPECT_TRUE(pollUntil([&] {
            return pty.slaveOpen() && pty.rate() == step.rate && twoStopBits(pty) == step.twoStops;
        })) << pty.rate();
        EXPECT_FALSE(s.capture().row(24).find(" COM1 ") != std::string::npos) << s.capture().text();
    }
}

TEST(NetworkCom1, BaudSetsEveryRateThroughSer2net) {
    checkRates(kBaud, {{"F10", 50, false},
                       {"F1", 45, false},
                       {"F3", 57, false},
                       {"F4", 75, false},
                       {"F2", 50, false}});
}

TEST(NetworkCom1, Ia5termSetsBothRatesThroughSer2net) {
    checkRates(kIa5term, {{"F10", 110, true}, {"F2", 300, true}, {"F1", 110, true}});
}

// rtty-sim behind ser2net paces its text at the rate the terminal set through it.
TEST(NetworkCom1, BaudShowsTheSimulatorsTextAt45BaudSixCharactersASecond) {
    const std::string folder = testing::TempDir() + "rtty-net-sim-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string link = folder + "/com1";
    const pid_t sim = ::fork();
    if (sim == 0) {
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        ::execl(kSim.c_str(), "rtty-sim", "--link", link.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(sim, 0);
    struct Stop {
        pid_t pid;
        std::string folder;
        ~Stop() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } stop{sim, folder};
    ASSERT_TRUE(pollUntil([&] { return std::filesystem::exists(link); }));
    Ser2netServer server(kRfc2217, link);
    ASSERT_TRUE(server.ok()) << server.log();
    TmuxSession s("exec " + shellQuote(kBaud), withPort("rfc2217://" + server.address()));
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus));
    ASSERT_TRUE(s.sendKeys({"F1", "F10"}));
    auto first = s.waitFor([](const Capture& c) { return c.row(2, 1, 8) == "RYRYRYRY"; });
    ASSERT_TRUE(first) << s.capture().text();

    // The pace: characters counted over about five seconds of reception, long enough
    // that a moment's stall of a loaded machine at either end moves it little.
    const int from = counter(*first);
    const auto start = Clock::now();
    auto later = s.waitFor([&](const Capture& c) { return counter(c) >= from + 30; });
    ASSERT_TRUE(later) << s.capture().text();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double perSecond = (counter(*later) - from) / seconds;
    EXPECT_GT(perSecond, 4.5);
    EXPECT_LT(perSecond, 7.5);
    EXPECT_EQ(later->row(2, 1, 24), "RYRYRYRYRYRYRYRYRYRYRYRY") << later->text();
}

// The server goes in the middle of reception: what was received stays, the prompt
// line says why and that it retries; when the server is back the rate is set again.
TEST(NetworkCom1, ServerKilledMidReceptionKeepsTheTextAndReconnects) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto server = std::make_unique<Ser2netServer>(kRfc2217, pty.slave());
    ASSERT_TRUE(server->ok()) << server->log();
    const std::string address = server->address();
    const unsigned number = server->port();
    SessionOptions options = withPort("rfc2217://" + address);
    options.environment.emplace_back("RTTY_LOG", ".");
    TmuxSession s("exec " + shellQuote(kBaud), options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus));
    ASSERT_TRUE(s.sendKeys({"F1", "F10"}));
    ASSERT_TRUE(pollUntil([&] { return pty.slaveOpen() && pty.rate() == 45; })) << pty.rate();
    ASSERT_TRUE(pty.write("\x0a\x15\x0a\x15\x08\x02"));  // RYRY CR LF
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(2, 1, 4) == "RYRY" && c.row(22, 65, 75) == counterText(6);
    })) << s.capture().text();

    ::kill(server->pid(), SIGKILL);
    server.reset();
    // The port is held until the server is back there, so that no other test takes it.
    auto held = std::make_unique<testing_support::RefusingPort>(number);
    ASSERT_TRUE(held->ok());
    auto gone = s.waitForText(" COM1 " + address + ": connessione chiusa dal server, riprovo");
    ASSERT_TRUE(gone) << s.capture().text();
    EXPECT_EQ(gone->row(2, 1, 4), "RYRY");
    EXPECT_EQ(gone->row(22, 65, 75), counterText(6));
    EXPECT_EQ(gone->row(22, 47, 50), "ON  ");

    // A measurement window, not a wait: while it retries, the program does not spin.
    const double cpuBefore = faults::cpuSeconds(s.pid());
    std::this_thread::sleep_for(2s);
    EXPECT_LT(faults::cpuSeconds(s.pid()) - cpuBefore, 0.1);

    termios reset = pty.line();
    ::cfsetispeed(&reset, B9600);
    ::cfsetospeed(&reset, B9600);
    ::tcsetattr(pty.master(), TCSANOW, &reset);
    server = std::make_unique<Ser2netServer>(kRfc2217, pty.slave(), "", number);
    ASSERT_TRUE(server->ok()) << server->log();
    held.reset();
    // Found at the next try, up to the longest pause between tries away.
    const auto longestPause = platform::reconnectPause(std::numeric_limits<int>::max());
    ASSERT_TRUE(pollUntil([&] { return pty.slaveOpen() && pty.rate() == 45; },
                          longestPause + testing_support::kWaitLimit))
        << pty.rate();
    // Back: the legend returns in place of the message, and reception goes on.
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(24).find("F1-F4=Speed") != std::string::npos;
    })) << s.capture().text();
    ASSERT_TRUE(pty.write("\x03\x03"));  // AA
    EXPECT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(2, 1, 4) == "RYRY" && c.row(3, 1, 2) == "AA" &&
               c.row(22, 65, 75) == counterText(8);
    })) << s.capture().text();

    // The receive log tells the gap: lost with the reason, then back, before the text
    // that followed.
    ASSERT_TRUE(s.sendKeys({"F10"}));
    std::string log;
    ASSERT_TRUE(pollUntil([&] {
        for (const auto& entry : std::filesystem::directory_iterator(s.directory()))
            if (entry.path().extension() == ".log") log = testing_support::readFile(entry.path());
        return log.find("--- OFF") != std::string::npos;
    })) << log;
    const auto lost = log.find(" --- LOST " + address + ": connessione chiusa dal server\n");
    const auto back = log.find(" --- BACK\n");
    ASSERT_NE(lost, std::string::npos) << log;
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_LT(log.find(" RYRY\n"), lost) << log;
    EXPECT_LT(back, log.find(" AA\n")) << log;
}

// What the user is told at the open, each told as a local port's failure is.
TEST(NetworkCom1, RefusalsAreToldOnThePromptLine) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Ser2netServer busy(kRfc2217, pty.slave());
    ASSERT_TRUE(busy.ok()) << busy.log();
    platform::posix::NetworkSerial first(platform::posix::NetworkSerial::Protocol::Rfc2217,
                                         busy.address());
    ASSERT_TRUE(first.open("com1:110,n,8,2"));
    Ser2netServer raw("tcp(nodelay)", pty.slave());  // the same pty: only its open matters
    ASSERT_TRUE(raw.ok()) << raw.log();
    const testing_support::RefusingPort refusing;
    ASSERT_TRUE(refusing.ok());
    const std::string nothing = refusing.address();

    struct Case {
        std::string name;
        std::string port;
        std::string told;
        std::string mode;  // a port refused leaves receive mode OFF
    };
    const Case cases[] = {
        {"a second client", "rfc2217://" + busy.address(),
         " COM1 " + busy.address() + ": Port already in use", "OFF "},
        {"nothing listening", "rfc2217://" + nothing,
         " COM1 " + nothing + ": connessione rifiutata", "OFF "},
        {"a raw port", "tcp://" + raw.address(),
         " COM1 " + raw.address() + ": la velocita' la fissa il server (tcp)", "ON  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxSession s("exec " + shellQuote(kBaud), withPort(c.port));
        ASSERT_TRUE(s.started()) << s.error();
        ASSERT_TRUE(s.waitFor(showsStatus));
        ASSERT_TRUE(s.sendKeys({"F10"}));
        auto told = s.waitForText(c.told);
        EXPECT_TRUE(told) << s.capture().text();
        if (told) {
            EXPECT_EQ(told->row(22, 47, 50), c.mode);
        }
    }
}

// Hostile servers: one that floods negotiations and reads nothing, one that streams
// text before answering the line set-up on a reconnection. Meanwhile a key acts at
// once (F8's question is shown, and "n" takes it away) and memory stays small.
TEST(NetworkCom1, KeysActWhileAServerFloods) {
    using testing_support::HostileServer;
    struct Case {
        const char* name;
        HostileServer::Kind kind;
        const char* told;  // on the prompt line meanwhile
    };
    const Case cases[] = {
        {"flood", HostileServer::Kind::FloodNegotiations, "il server non legge, riprovo"},
        {"stream", HostileServer::Kind::StreamOnReconnection, "il server non offre RFC 2217"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileServer server(c.kind, {150, 5, 1, 1});
        ASSERT_TRUE(server.ok());
        TmuxSession s("exec " + shellQuote(kBaud), withPort("rfc2217://" + server.address()));
        ASSERT_TRUE(s.started()) << s.error();
        ASSERT_TRUE(s.waitFor(showsStatus));
        ASSERT_TRUE(s.sendKeys({"F10"}));
        ASSERT_TRUE(s.waitForText(c.told)) << s.capture().text();
        for (int key = 0; key < 3; ++key) {
            ASSERT_TRUE(s.sendKeys({"F8"}));
            ASSERT_TRUE(s.waitForText("Cancello anche lo schermo")) << s.capture().text();
            ASSERT_TRUE(s.sendKeys({"n"}));
            ASSERT_TRUE(s.waitFor([](const Capture& shown) {
                return shown.text().find("Cancello anche lo schermo") == std::string::npos;
            })) << s.capture().text();
        }
        const long peak = faults::peakResidentKiB(s.pid());
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 64 * 1024);
    }
}

}  // namespace
}  // namespace e2e
