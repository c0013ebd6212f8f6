// Terminals the programs cannot draw on are refused at start, with the reason (on
// standard error, in English) and a non-zero status, before any file is touched.
#include <gtest/gtest.h>

#include "faults_support.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

struct RefusedCase {
    const char* name;
    const char* term;
    const char* reason;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedTerminal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTerminal, EndsWithTheReasonBeforeTouchingAFile) {
    const RefusedCase& c = GetParam();
    for (const std::string& program : {kBaud, kIa5term}) {
        SCOPED_TRACE(program);
        TmuxSession s("TERM=" + std::string(c.term) + " " + shellQuote(program) +
                      "; echo \"uscita $?\"");
        ASSERT_TRUE(s.started()) << s.error();
        const auto ended = s.waitForText("uscita ");
        ASSERT_TRUE(ended) << s.capture().text();
        EXPECT_TRUE(ended->contains(c.reason)) << ended->text();
        EXPECT_TRUE(ended->contains("uscita 1")) << ended->text();
        EXPECT_TRUE(std::filesystem::is_empty(s.directory()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedTerminal,
    ::testing::Values(RefusedCase{"Dumb", "dumb", "the terminal cannot move the cursor: TERM=dumb"},
                      RefusedCase{"Unknown", "nessuno-tale",
                                  "unknown terminal: TERM=nessuno-tale"}),
    testing_support::CaseName{});

// Terminal descriptions with padding in their strings (vt100's and vt102's cup ends in
// "$<5>" and their sgr0 in "$<2>"; vt220's attributes and character sets have it): nothing the
// programs write, to the end and after it, shows the padding as text, whether the
// program ends by its own key or by a signal.
struct PaddedCase {
    const char* name;
    const char* term;
    std::string program;
    std::vector<std::string> keys;  // the keys that end it; none: SIGTERM
};
void PrintTo(const PaddedCase& c, std::ostream* os) { *os << c.name; }

class PaddedTerminal : public ::testing::TestWithParam<PaddedCase> {};

TEST_P(PaddedTerminal, ShowsNoPaddingAsText) {
    const PaddedCase& c = GetParam();
    TmuxSession s("TERM=" + std::string(c.term) + " " + shellQuote(c.program) +
                  "; echo \"uscita $?\"");
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor([](const Capture& cap) {
        return showsStatus(cap) || cap.contains("Seleziona: < A >scii < B >audot ? ");
    })) << s.capture().text();
    if (c.keys.empty()) {
        ASSERT_TRUE(pollUntil([&] { return childOf(s.pid()) > 0; }));
        ASSERT_EQ(::kill(childOf(s.pid()), SIGTERM), 0);
    }
    for (const std::string& key : c.keys) {
        ASSERT_TRUE(s.tmux({"send-keys", "-t", "e2e", key}));
        if (&key != &c.keys.back()) {
            ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
        }
    }
    const auto ended = s.waitForText("uscita ");
    ASSERT_TRUE(ended) << s.capture().text();
    EXPECT_FALSE(ended->contains("$<")) << ended->text();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PaddedTerminal,
    ::testing::Values(
        PaddedCase{"BaudVt100", "vt100", kBaud, {"Escape", "s"}},
        PaddedCase{"Ia5termVt102", "vt102", kIa5term, {"Escape", "s"}},
        PaddedCase{"Ia5termVt220", "vt220", kIa5term, {"Escape", "s"}},
        PaddedCase{"ColoreVt100", "vt100", std::string(RTTY_BIN_DIR) + "/colore", {"Escape"}},
        PaddedCase{"ColoreVt220", "vt220", std::string(RTTY_BIN_DIR) + "/colore", {"Escape"}},
        PaddedCase{"BaudVt102Signal", "vt102", kBaud, {}},
        PaddedCase{"Ia5termVt100Signal", "vt100", kIa5term, {}}),
    testing_support::CaseName{});

// On a terminal without colours the title, the highlights and the marks are in
// reverse video; the text and the status area, on the screen background, are not.
TEST(NoColours, OtherBackgroundsInReverseVideo) {
    for (const char* term : {"xterm-mono", "vt100"}) {
        SCOPED_TRACE(term);
        TmuxSession s("TERM=" + std::string(term) + " exec " + shellQuote(kBaud));
        ASSERT_TRUE(s.started()) << s.error();
        const auto shown = s.waitFor(showsStatus);
        ASSERT_TRUE(shown) << s.capture().text();
        const Capture& c = *shown;
        ASSERT_NE(c.row(1).find("OMBRA"), std::string::npos);
        const int title = static_cast<int>(c.row(1).find("OMBRA")) + 1;
        EXPECT_TRUE(c.cell(1, title).style.reverse);
        EXPECT_FALSE(c.cell(1, 1).style.reverse);  // the screen's blanks around the title
        EXPECT_FALSE(c.cell(2, 1).style.reverse);
        EXPECT_FALSE(c.cell(22, 4).style.reverse);
        EXPECT_FALSE(c.cell(24, 5).style.reverse);
    }
}

// The reason a COM1 cannot be opened is Italian only and fits the prompt line, a long
// path shortened from the left with its last part whole.
TEST(ComOpenFailure, IsToldInItalianWithinThePromptLine) {
    const std::string deep =
        "/percorso/molto/lungo/di/una/porta/che/non/esiste/affatto/su/questa/macchina/ttyUSB0";
    const struct {
        std::string device;
        std::string shown;
    } cases[] = {
        {"/dev/null", " COM1 /dev/null: non e' una porta seriale"},
        {deep, " COM1 .../affatto/su/questa/macchina/ttyUSB0: dispositivo inesistente"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        SessionOptions options;
        options.environment = {{"RTTY_COM1", c.device}};
        TmuxSession s("exec " + shellQuote(kBaud), options);
        ASSERT_TRUE(s.started()) << s.error();
        ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
        ASSERT_TRUE(s.sendKeys({"F10"}));
        const std::string row = c.shown + std::string(73 - c.shown.size(), ' ');
        EXPECT_TRUE(s.waitFor([&](const Capture& cap) { return cap.row(24, 5, 77) == row; }))
            << s.capture().text();
    }
}

// COM1 set to the terminal the program draws on, by its name or as /dev/tty, is
// refused with the reason, and the keys typed after it stay keys.
struct OwnTerminalCase {
    const char* name;
    const char* com1;  // what RTTY_COM1 is set to
};
void PrintTo(const OwnTerminalCase& c, std::ostream* os) { *os << c.name; }

class ComOwnTerminal : public testing::TestWithParam<OwnTerminalCase> {};

TEST_P(ComOwnTerminal, IsRefusedAndKeysStayKeys) {
    TmuxSession s(std::string("RTTY_COM1=") + GetParam().com1 + " exec " + shellQuote(kBaud));
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F10"}));
    const auto refused = s.waitForText(": e' il terminale del programma");
    ASSERT_TRUE(refused) << s.capture().text();
    EXPECT_EQ(refused->row(24, 5, 15), " COM1 /dev/");
    EXPECT_EQ(refused->row(22, 47, 50), "OFF ");
    ASSERT_TRUE(s.sendText("RYRY"));
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    EXPECT_EQ(s.capture().row(22, 65, 75), counterText(0));
    ASSERT_TRUE(s.sendKeys({"S"}));
    const auto end = s.waitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ComOwnTerminal,
                         testing::Values(OwnTerminalCase{"ItsName", "$(tty)"},
                                         OwnTerminalCase{"DevTty", "/dev/tty"}),
                         testing_support::CaseName{});

// Function keys as PuTTY and vt100-like emulators send them, which the pane's
// terminfo entry does not list, work as F1..F10.
TEST(OtherKeyEncodings, SelectSpeedsAndReceiveMode) {
    Line line;  // a port that opens: receive mode stays ON
    const auto session = testing_support::startOnLine(line, "exec " + shellQuote(kBaud));
    ASSERT_TRUE(session);
    TmuxSession& s = *session;
    struct Step {
        std::vector<std::string> bytes;
        std::string status;  // row 22, columns 4 to 49
    };
    const Step steps[] = {
        {{"1b", "5b", "31", "31", "7e"}, " 45.45 Baudot - 60 wpm    F10 => RX mode = OFF"},
        {{"1b", "5b", "31", "34", "7e"}, " 75.00 Baudot -100 wpm    F10 => RX mode = OFF"},
        {{"1b", "5b", "31", "32", "7e"}, " 50.00 Baudot - 66 wpm    F10 => RX mode = OFF"},
        {{"1b", "5b", "32", "31", "7e"}, " 50.00 Baudot - 66 wpm    F10 => RX mode = ON "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.status);
        std::vector<std::string> args{"send-keys", "-t", "e2e", "-H"};
        args.insert(args.end(), step.bytes.begin(), step.bytes.end());
        ASSERT_TRUE(s.tmux(args));
        EXPECT_TRUE(s.waitFor([&](const Capture& c) { return c.row(22, 4, 49) == step.status; }))
            << s.capture().text();
    }
}

}  // namespace
}  // namespace e2e::faults
