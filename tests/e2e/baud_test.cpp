// `baud` end to end: the real program in a tmux pane of 80x25, COM1 a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/e2e_start.hpp"
#include "support/files.hpp"
#include "support/pty_pair.hpp"
#include "tmux_session.hpp"

namespace e2e {
namespace {

using testing_support::pollUntil;
using testing_support::PtyPair;

const std::string kBaud = std::string(RTTY_BIN_DIR) + "/baud";

SessionOptions withPort(const std::string& device) {
    SessionOptions o;
    o.environment = {{"RTTY_COM1", device}};
    return o;
}

using testing_support::showsStatus;

// The exit status, as the shell that ran the program wrote it into the session's folder.
std::optional<int> writtenStatus(const TmuxSession& s) {
    std::ifstream in(s.directory() + "/status");
    int status = -1;
    if (!(in >> status)) return std::nullopt;
    return status;
}

TEST(Baud, StartScreenInItsColoursAndExit) {
    TmuxSession s(shellQuote(kBaud) + "; echo $? > status", withPort("/nonexistent/com1"));
    ASSERT_TRUE(s.started()) << s.error();
    auto c = s.waitFor(showsStatus);
    ASSERT_TRUE(c) << s.capture().text();
    EXPECT_EQ(c->row(1, 20, 61), "   OMBRA Strumentale  -  RTTY Baudot ITA2 ");
    std::string frameLine;
    for (int i = 0; i < 78; ++i) frameLine += "═";
    EXPECT_EQ(c->row(21), "╔" + frameLine + "╗");
    EXPECT_EQ(c->row(23), "╠" + frameLine + "╣");
    EXPECT_EQ(c->row(22, 1, 26), "║   50.00 Baudot - 66 wpm ");
    EXPECT_EQ(c->row(22, 28, 80), "  F10 => RX mode = OFF  Esc= FINE !  Chrx=>    0    ║");
    EXPECT_EQ(c->row(24, 5, 72),
              "F1-F4=Speed  F5=Edit  F6=File  F7=Save  F8=Clear Buffer   F9=LET/NUM");
    EXPECT_EQ(c->row(25, 1, 1), "╚");
    // The default colours: a blue screen, a white frame, the title bright white on red.
    EXPECT_EQ(c->dosBg(10, 40), 1);
    EXPECT_EQ(c->dosFg(21, 1), 7);
    EXPECT_EQ(c->dosBg(21, 1), 1);
    EXPECT_EQ(c->dosFg(1, 25), 15);
    EXPECT_EQ(c->dosBg(1, 25), 4);
    EXPECT_EQ(testing_support::readFile(s.directory() + "/ttycol.val"),
              "1\r\n4\r\n7\r\n15\r\n4\r\n");

    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"n"}));
    ASSERT_TRUE(s.waitFor(
        [](const Capture& now) { return now.row(24).find("F9=LET/NUM") != std::string::npos; }));
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"s"}));
    ASSERT_TRUE(pollUntil([&] { return writtenStatus(s).has_value(); }));
    EXPECT_EQ(writtenStatus(s), 0);
    // The closing box stays in the terminal, out of the alternate screen.
    EXPECT_TRUE(s.waitForFormat("#{alternate_on}", "0")) << s.format("#{alternate_on}");
    EXPECT_TRUE(s.waitForText("-         Ombra Strumentale              -")) << s.capture().text();
}

// A port that cannot be opened: the reason on the prompt line and receive mode OFF;
// the next F10 tries again and opens the port once it is there.
TEST(Baud, MissingPortSaysWhyLeavesReceiveModeOffAndF10TriesAgain) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    TmuxSession s("exec " + shellQuote(kBaud), withPort("com1"));
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus));
    ASSERT_TRUE(s.sendKeys({"F10"}));
    auto c = s.waitForText(" COM1 com1: dispositivo inesistente");
    ASSERT_TRUE(c) << s.capture().text();
    EXPECT_EQ(c->row(22, 47, 50), "OFF ");
    std::filesystem::create_symlink(pty.slave(), std::filesystem::path(s.directory()) / "com1");
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(pollUntil([&] { return pty.ready(); })) << s.capture().text();
    EXPECT_TRUE(s.waitFor([](const Capture& now) {
        return now.row(22, 47, 50) == "ON  " &&
               now.row(24).find("F1-F4=Speed") != std::string::npos;
    })) << s.capture().text();
}

TEST(Baud, ReceivesAndSetsTheRateOnThePort) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    TmuxSession s("exec " + shellQuote(kBaud), withPort(pty.slave()));
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus));

    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(pollUntil([&] { return pty.ready() && pty.rate() == 50; })) << pty.rate();
    // RYRY, then figures 1 2 3, CR LF.
    ASSERT_TRUE(pty.write(std::string("\x0a\x15\x0a\x15\x1b\x17\x13\x01\x08\x02", 10)));
    auto c = s.waitFor([](const Capture& now) { return now.row(2, 1, 7) == "RYRY123"; });
    ASSERT_TRUE(c) << s.capture().text();
    EXPECT_TRUE(s.waitFor([](const Capture& now) { return now.row(22, 65, 75) == "Chrx=>   10"; }));

    struct Step {
        const char* key;
        unsigned rate;
    };
    for (Step step : {Step{"F1", 45}, Step{"F3", 57}, Step{"F2", 50}, Step{"F4", 75}}) {
        ASSERT_TRUE(s.sendKeys({step.key}));
        EXPECT_TRUE(pollUntil([&] { return pty.slaveOpen() && pty.rate() == step.rate; }))
            << step.key << " gave " << pty.rate();
    }

    // F10 OFF closes the port.
    ASSERT_TRUE(s.sendKeys({"F10"}));
    EXPECT_TRUE(pollUntil([&] { return !pty.slaveOpen(); }));
    EXPECT_TRUE(s.waitFor([](const Capture& now) { return now.row(22, 47, 50) == "OFF "; }));
}

// A blank in figures keeps the figures case, as a teleprinter does; with
// --unshift-on-space it goes back to letters, for senders that rely on it.
TEST(Baud, UnshiftsOnSpaceOnlyWhenAsked) {
    const struct {
        const char* name;
        const char* option;
        const char* shown;
    } cases[] = {
        {"by default", "", "1 1 RY"},
        {"--unshift-on-space", " --unshift-on-space", "1 Q RY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        TmuxSession s("exec " + shellQuote(kBaud) + c.option, withPort(pty.slave()));
        ASSERT_TRUE(s.started()) << s.error();
        ASSERT_TRUE(s.waitFor(showsStatus));
        ASSERT_TRUE(s.sendKeys({"F10"}));
        ASSERT_TRUE(pollUntil([&] { return pty.ready(); }));
        // FIGS 1, blank, code 23 (Q or 1), blank, LTRS R Y.
        ASSERT_TRUE(pty.write(std::string("\x1b\x17\x04\x17\x04\x1f\x0a\x15", 8)));
        const std::string want = c.shown;
        EXPECT_TRUE(s.waitFor([&](const Capture& now) { return now.row(2, 1, 6) == want; }))
            << s.capture().text();
    }
}

TEST(Baud, SecondProgramOnTheSamePortIsRefused) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    TmuxSession first("exec " + shellQuote(kBaud), withPort(pty.slave()));
    ASSERT_TRUE(first.waitFor(showsStatus));
    ASSERT_TRUE(first.sendKeys({"F10"}));
    ASSERT_TRUE(pollUntil([&] { return pty.ready(); }));

    TmuxSession second("exec " + shellQuote(kBaud), withPort(pty.slave()));
    ASSERT_TRUE(second.waitFor(showsStatus));
    ASSERT_TRUE(second.sendKeys({"F10"}));
    auto c = second.waitForText(" COM1 " + pty.slave());
    ASSERT_TRUE(c) << second.capture().text();

    // The first one keeps receiving.
    ASSERT_TRUE(pty.write("\x03\x03"));
    EXPECT_TRUE(first.waitFor([](const Capture& now) { return now.row(2, 1, 2) == "AA"; }));
}

}  // namespace
}  // namespace e2e
