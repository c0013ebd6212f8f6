// COM1 goes away in the middle of reception (the pty master is closed, as when a USB
// adapter is pulled out): the program keeps what it received, still takes keys, uses
// no CPU while the port is gone, and F10 OFF and ON opens whatever device the path
// names now. Many such cycles leak no descriptor.
#include <gtest/gtest.h>

#include <memory>

#include "faults_support.hpp"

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

bool receiveMode(const Capture& c, std::string_view mode) { return c.row(22, 47, 50) == mode; }

// The text window and the counter: what reception has left on the screen.
std::string receivedPart(const Capture& c) {
    std::string s;
    for (int r = 1; r <= 20; ++r) s += c.row(r) + "\n";
    return s + c.row(22, 65, 75);
}

TEST(DeviceGone, ProgramKeepsTheTextIdlesAndReopensTheNewDevice) {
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
    // A measurement window, not a wait: a program that spins on the dead port burns
    // a whole core in it.
    const double cpuBefore = cpuSeconds(pid);
    std::this_thread::sleep_for(5s);
    EXPECT_LT(cpuSeconds(pid) - cpuBefore, 0.2);

    // Keys still work, and nothing received was lost. Back in reception the program
    // says why nothing comes.
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"n"}));
    auto after = s.waitForText(" COM1 porta: dispositivo scollegato");
    ASSERT_TRUE(after) << s.capture().text();
    EXPECT_EQ(receivedPart(*after), receivedPart(*before));
    EXPECT_TRUE(receiveMode(*after, "ON  "));

    // OFF lets the dead device go; ON opens the device the path names now.
    const auto offAndOn = [&](Line& next) {
        if (!s.sendKeys({"F10"}) ||
            !s.waitFor([](const Capture& c) { return receiveMode(c, "OFF "); }))
            return false;
        if (!repoint(port, next.slave()) || !s.sendKeys({"F10"})) return false;
        return pollUntil([&] { return next.ready(); });
    };
    auto second = std::make_unique<Line>();
    ASSERT_TRUE(second->ok());
    ASSERT_TRUE(offAndOn(*second)) << s.capture().text();
    ASSERT_TRUE(second->write("\x03\x03"));  // AA
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(2, 1, 4) == "RYRY" && c.row(3, 1, 2) == "AA" &&
               c.row(22, 65, 75) == counterText(8);
    })) << s.capture().text();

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
        ASSERT_TRUE(pollUntil([&] { return next.ready(); })) << "cycle " << cycle;
        next.hangUp();
        ASSERT_TRUE(s.sendKeys({"F10"}));
        ASSERT_TRUE(s.waitFor([](const Capture& c) { return receiveMode(c, "OFF "); }))
            << "cycle " << cycle;
        ASSERT_TRUE(pollUntil([&] { return !holdsOpen(pid, next.slave()); })) << "cycle " << cycle;
    }
    EXPECT_EQ(openDescriptors(pid), descriptors);
    EXPECT_TRUE(s.waitFor([](const Capture& c) { return c.row(3, 1, 2) == "AA"; }));
}

}  // namespace
}  // namespace e2e::faults
