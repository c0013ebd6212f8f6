// COM1 goes away in the middle of reception (the pty master is closed, as when a USB
// adapter is pulled out): the program keeps what it received, says so, still takes
// keys, uses no CPU while it waits to open the port again, and opens whatever device
// the path names once there is one. Many such cycles leak no descriptor.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "faults_support.hpp"
#include "platform/network_link.hpp"
#include "support/simulator.hpp"
#include "support/temp_dir.hpp"

namespace e2e::faults {
namespace {

namespace fs = std::filesystem;

// Point the symlink `link` at `target`, replacing it in one step.
bool repoint(const fs::path& link, const std::string& target) {
    const fs::path next = link.string() + ".nuovo";
    std::error_code ec;
    fs::remove(next, ec);
    fs::create_symlink(target, next, ec);
    if (ec) return false;
    fs::rename(next, link, ec);
    return !ec;
}

// Who holds `path` open, for a failure's message: a process of another test or
// program that took the line would show here.
std::string holders(const std::string& path) {
    std::string found;
    std::error_code ec;
    for (auto p = fs::directory_iterator("/proc", ec); !ec && p != fs::directory_iterator();
         p.increment(ec)) {
        const std::string pid = p->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdEc;
        for (auto fd = fs::directory_iterator(p->path() / "fd", fdEc);
             !fdEc && fd != fs::directory_iterator(); fd.increment(fdEc)) {
            std::error_code linkEc;
            if (fs::read_symlink(fd->path(), linkEc) != path) continue;
            std::string command = readFile(p->path() / "cmdline");
            std::replace(command.begin(), command.end(), '\0', ' ');
            found += " " + pid + " (" + command + ")";
            break;
        }
    }
    return path + " held by" + (found.empty() ? " nobody" : found);
}

bool receiveMode(const Capture& c, std::string_view mode) { return c.row(22, 47, 50) == mode; }

// The text window and the counter: what reception has left on the screen.
std::string receivedPart(const Capture& c) {
    std::string s;
    for (int r = 1; r <= 20; ++r) s += c.row(r) + "\n";
    return s + c.row(22, 65, 75);
}

TEST(DeviceGone, ProgramKeepsTheTextTellsItAndReopensTheDeviceByItself) {
    auto line = std::make_unique<Line>();
    ASSERT_TRUE(line->ok());
    SessionOptions options;
    options.environment = {{"RTTY_COM1", "porta"}};  // relative to the program's directory
    TmuxSession s("exec " + shellQuote(kBaud), options);
    ASSERT_TRUE(s.started()) << s.error();
    const fs::path port = fs::path(s.directory()) / "porta";
    ASSERT_TRUE(repoint(port, line->slave()));
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    const int pid = s.pid();

    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(pollUntil([&] { return line->ready(); })) << s.capture().text();
    // RYRY, CR LF.
    ASSERT_TRUE(line->write("\x0a\x15\x0a\x15\x08\x02"));
    auto before = s.waitFor([](const Capture& c) {
        return c.row(2, 1, 4) == "RYRY" && c.row(22, 65, 75) == counterText(6);
    });
    ASSERT_TRUE(before) << s.capture().text();

    line->hangUp();
    // Told at once, without a key: the text stays and receive mode stays ON.
    auto gone = s.waitForText(" COM1 porta: linea chiusa, riprovo");
    ASSERT_TRUE(gone) << s.capture().text();
    EXPECT_EQ(receivedPart(*gone), receivedPart(*before));
    EXPECT_TRUE(receiveMode(*gone, "ON  "));
    // A measurement window, not a wait: a program that spins on the dead port, or
    // retries without a pause, burns a whole core in it.
    const double cpuBefore = cpuSeconds(pid);
    std::this_thread::sleep_for(5s);
    EXPECT_LT(cpuSeconds(pid) - cpuBefore, 0.2);

    // Keys still work, and nothing received was lost.
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"n"}));
    auto after =
        s.waitFor([](const Capture& c) { return c.row(24).find("F1-F4") != std::string::npos; });
    ASSERT_TRUE(after) << s.capture().text();
    EXPECT_EQ(receivedPart(*after), receivedPart(*before));
    EXPECT_TRUE(receiveMode(*after, "ON  "));

    // The path names a device again: it is opened by itself at the rate set before, at
    // the next try (up to the longest pause between tries away).
    auto second = std::make_unique<Line>();
    ASSERT_TRUE(second->ok());
    ASSERT_TRUE(repoint(port, second->slave()));
    const auto longestPause = platform::reconnectPause(std::numeric_limits<int>::max());
    ASSERT_TRUE(pollUntil([&] { return second->ready() && second->rate() == 50; },
                          longestPause + kWaitLimit))
        << "rate " << second->rate() << "; " << holders(second->slave()) << "\n"
        << s.capture().text();
    ASSERT_TRUE(second->write("\x03\x03"));  // AA
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(2, 1, 4) == "RYRY" && c.row(3, 1, 2) == "AA" &&
               c.row(22, 65, 75) == counterText(8);
    })) << s.capture().text();

    // OFF lets the device go; ON opens the device the path names now.
    const auto offAndOn = [&](Line& next) {
        if (!s.sendKeys({"F10"}) ||
            !s.waitFor([](const Capture& c) { return receiveMode(c, "OFF "); }))
            return false;
        if (!repoint(port, next.slave()) || !s.sendKeys({"F10"})) return false;
        return pollUntil([&] { return next.ready(); });
    };
    auto third = std::make_unique<Line>();
    ASSERT_TRUE(third->ok());
    ASSERT_TRUE(offAndOn(*third)) << s.capture().text();
    EXPECT_FALSE(holdsOpen(pid, second->slave()));
    ASSERT_TRUE(third->write("\x0a\x0a"));  // RR
    ASSERT_TRUE(s.waitFor([](const Capture& c) { return c.row(3, 1, 4) == "AARR"; }))
        << s.capture().text();
    second = std::move(third);

    // A hundred times: open, lose the device, OFF. The descriptors stay as they were.
    const std::string secondSlave = second->slave();
    second->hangUp();
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(s.waitFor([](const Capture& c) { return receiveMode(c, "OFF "); }));
    ASSERT_TRUE(pollUntil([&] { return !holdsOpen(pid, secondSlave); }));
    const int descriptors = openDescriptors(pid);
    ASSERT_GT(descriptors, 0);
    for (int cycle = 0; cycle < 100; ++cycle) {
        Line next;
        ASSERT_TRUE(next.ok());
        ASSERT_TRUE(repoint(port, next.slave()));
        ASSERT_TRUE(s.sendKeys({"F10"}));
        // Opened and set up (the rate comes last): a device lost during the open would
        // fail it and leave receive mode OFF, and the F10 below would turn it ON.
        ASSERT_TRUE(pollUntil([&] { return next.ready() && next.rate() == 50; }))
            << "cycle " << cycle << "; rate " << next.rate() << "; " << holders(next.slave())
            << "\n"
            << s.capture().text();
        next.hangUp();
        ASSERT_TRUE(s.sendKeys({"F10"}));
        ASSERT_TRUE(s.waitFor([](const Capture& c) { return receiveMode(c, "OFF "); }))
            << "cycle " << cycle << "\n"
            << s.capture().text();
        ASSERT_TRUE(pollUntil([&] { return !holdsOpen(pid, next.slave()); })) << "cycle " << cycle;
    }
    EXPECT_EQ(openDescriptors(pid), descriptors);
    EXPECT_TRUE(s.waitFor([](const Capture& c) { return c.row(3, 1, 4) == "AARR"; }));
}

int counter(const Capture& c) { return std::atoi(c.row(22, 71, 75).c_str()); }

// Characters a second that the counter shows over at least `count` characters.
double pace(TmuxSession& s, int count) {
    const int from = counter(s.capture());
    const auto start = Clock::now();
    const auto later = s.waitFor([&](const Capture& c) { return counter(c) >= from + count; });
    if (!later) return 0;
    return (counter(*later) - from) / std::chrono::duration<double>(Clock::now() - start).count();
}

// The demodulator (here the simulator) ends while baud receives from it at 75 baud, and
// starts again on the same link: the text stays, the prompt line says the line was
// closed and that it retries, and once the new one is there reception goes on at the
// rate set before (75 baud is ten characters a second; a line whose rate was not set
// again would be paced at 45.45, six a second).
TEST(DemodulatorGone, EndedAndStartedAgainOnTheSameLinkWhileBaudRuns) {
    testing_support::TempDir folder{testing_support::TempDir::Cwd::Stay};
    const std::string link = folder.text() + "/com1";
    auto sim = std::make_unique<testing_support::Simulator>(link);
    ASSERT_TRUE(sim->started());
    ASSERT_TRUE(pollUntil([&] { return fs::exists(link); }));
    SessionOptions options;
    options.environment = {{"RTTY_COM1", link}};
    TmuxSession s("exec " + shellQuote(kBaud), options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F4", "F10"}));
    auto first = s.waitFor([](const Capture& c) { return c.row(2, 1, 8) == "RYRYRYRY"; });
    ASSERT_TRUE(first) << s.capture().text();
    EXPECT_GT(pace(s, 20), 8.0);

    sim->stop();
    auto gone = s.waitForText("com1: linea chiusa, riprovo");
    ASSERT_TRUE(gone) << s.capture().text();
    EXPECT_TRUE(receiveMode(*gone, "ON  "));
    EXPECT_EQ(gone->row(2, 1, 8), "RYRYRYRY");
    const int kept = counter(*gone);
    EXPECT_GE(kept, counter(*first));

    sim = std::make_unique<testing_support::Simulator>(link);
    ASSERT_TRUE(sim->started());
    auto back = s.waitFor(
        [&](const Capture& c) {
            return c.row(24).find("F1-F4=Speed") != std::string::npos && counter(c) > kept + 8;
        },
        40s);
    ASSERT_TRUE(back) << s.capture().text();
    EXPECT_EQ(back->row(2, 1, 8), "RYRYRYRY");
    EXPECT_GT(pace(s, 30), 8.0);

    // F10 OFF stops it: the simulator ends again and nothing is retried.
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(s.waitFor([](const Capture& c) { return receiveMode(c, "OFF "); }));
    sim->stop();
    const auto off = s.capture();
    EXPECT_EQ(off.row(24).find("riprovo"), std::string::npos) << off.text();
}

}  // namespace
}  // namespace e2e::faults
