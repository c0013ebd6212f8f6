// Bytes from the keyboard that decode to no key (a Latin-1 è, a lone continuation
// byte, 0xFF) are dropped in every dialog: the program goes on, the dialog stays and
// answers its own keys. Closing the terminal still ends the program.
#include <gtest/gtest.h>

#include "faults_support.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

struct StrayCase {
    const char* name;
    std::vector<std::string> open;   // the keys that open the dialog
    std::string shows;               // what the dialog shows on the prompt line
    std::vector<std::string> close;  // the keys that end it
    std::string after;               // what row 24 holds after it
};
void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.name; }

const std::string kLegend = "F1-F4=Speed  F5=Edit  F6=File  F7=Save  F8=Clear Buffer   F9=LET/NUM";

// Three of each of the bytes, sent one at a time as a terminal would.
bool sendStrayBytes(TmuxSession& s) {
    for (const char* byte : {"e8", "80", "ff", "e8", "80", "ff", "e8", "80", "ff"})
        if (!s.tmux({"send-keys", "-t", "e2e", "-H", byte})) return false;
    return true;
}

class StrayBytes : public ::testing::TestWithParam<StrayCase> {};

TEST_P(StrayBytes, AreDroppedAndTheDialogGoesOn) {
    const StrayCase& c = GetParam();
    Line line;
    const auto session = testing_support::startReceiving(line, "exec " + shellQuote(kBaud));
    ASSERT_TRUE(session);
    TmuxSession& s = *session;
    // Some text in the buffer, so that the save and review have something to work on.
    ASSERT_TRUE(line.write("\x0a\x15\x0a\x15"));  // RYRY
    ASSERT_TRUE(s.waitFor([](const Capture& cap) { return cap.row(2, 1, 4) == "RYRY"; }))
        << s.capture().text();
    if (c.name != std::string("Receiving")) {
        ASSERT_TRUE(s.sendKeys({"F10"}));
        ASSERT_TRUE(s.waitFor([](const Capture& cap) { return cap.row(22, 47, 50) == "OFF "; }));
    }
    for (const auto& key : c.open) ASSERT_TRUE(s.sendKeys({key}));
    ASSERT_TRUE(s.waitForText(c.shows)) << s.capture().text();

    ASSERT_TRUE(sendStrayBytes(s));
    // A key typed after them still reaches the dialog: it is its first answer, so
    // nothing of the stray bytes came before it.
    for (const auto& key : c.close) ASSERT_TRUE(s.sendKeys({key}));
    const auto back = s.waitFor([&](const Capture& cap) { return cap.row(24, 5, 76) == c.after; });
    EXPECT_TRUE(back) << s.capture().text();
    EXPECT_FALSE(s.exitState()) << "the program ended";
    EXPECT_EQ(s.capture().row(2, 1, 4), "RYRY");
}

const std::string kAfterLegend = kLegend + std::string(72 - kLegend.size(), ' ');

INSTANTIATE_TEST_SUITE_P(
    Faults, StrayBytes,
    ::testing::Values(
        StrayCase{"MainLoop",
                  {},
                  kLegend,
                  {"F8"},
                  " Cancello anche lo schermo ? (S/N)..." + std::string(35, ' ')},
        StrayCase{"Receiving", {}, kLegend, {"F8", "n"}, kAfterLegend},
        StrayCase{"ExitQuestion", {"Escape"}, " Sei SICURO ? (S/N) ", {"n"}, kAfterLegend},
        StrayCase{
            "ClearQuestion", {"F8"}, " Cancello anche lo schermo ? (S/N)...", {"n"}, kAfterLegend},
        StrayCase{"SavePrompt",
                  {"F7"},
                  " File destinazione ? ",
                  {"x"},
                  " File destinazione ? x" + std::string(50, ' ')},
        StrayCase{"FileMenu", {"F6"}, " <D>ir   <S>how file", {"Escape"}, kAfterLegend},
        StrayCase{"Review", {"F5"}, "per muovere", {"Escape"}, kAfterLegend},
        StrayCase{"OffOnly",
                  {"F10", "F6"},
                  " Questa funzione e' utilizzabile solo nel modo OFF",
                  {"x"},
                  kAfterLegend}),
    testing_support::CaseName{});

// The pane closed under the program: its terminal is gone, and so is the program, by
// the hang-up, as before.
TEST(TerminalClosed, EndsTheProgram) {
    TmuxSession s("exec " + shellQuote(kBaud));
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    ASSERT_TRUE(sendStrayBytes(s));
    ASSERT_TRUE(s.tmux({"kill-pane", "-t", "e2e"}));
    const auto end = s.waitExit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->signal == SIGHUP || end->status == 128 + SIGHUP)
        << "status " << end->status.value_or(-1) << " signal " << end->signal.value_or(-1);
}

}  // namespace
}  // namespace e2e::faults
