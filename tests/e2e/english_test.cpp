// The terminals in English, end to end in a real en_US.UTF-8 locale: the main screen,
// a port's error, a save, the file menu and the exit question, and the answer keys of
// each language. The files keep their Italian header and trailer in every language.
#include <gtest/gtest.h>

#include "line/ita2_encoder.hpp"
#include "support/e2e_start.hpp"
#include "support/files.hpp"
#include "support/pty_pair.hpp"
#include "tmux_session.hpp"

namespace e2e {
namespace {

using testing_support::PtyPair;
using testing_support::readFile;

const std::string kBaud = std::string(RTTY_BIN_DIR) + "/baud";

SessionOptions english(int height = 25) {
    SessionOptions o;
    o.environment = {{"LC_ALL", "en_US.UTF-8"}, {"LANGUAGE", "en"}};
    o.height = height;
    return o;
}

const auto statusShown = [](const Capture& c) {
    return c.row(22).find("RX mode = OFF") != std::string::npos;
};
const auto receiving = [](const Capture& c) {
    return c.row(22).find("RX mode = ON") != std::string::npos;
};

TEST(English, TheScreensSpeakEnglishAndTheAnswerKeysFollow) {
    PtyPair pty;
    const auto session =
        testing_support::startReceiving(pty, "exec " + shellQuote(kBaud), english());
    ASSERT_TRUE(session);
    TmuxSession& s = *session;
    const auto main = s.waitFor(receiving);
    ASSERT_TRUE(main) << s.capture().text();
    if (main->row(22).find("Esc= QUIT !") == std::string::npos)
        GTEST_SKIP() << "no en_US.UTF-8 locale (scripts/install-deps.sh makes it)";
    EXPECT_EQ(main->row(22, 2, 79),
              "   50.00 Baudot - 66 wpm    F10 => RX mode = ON   Esc= QUIT !  Chrx=>    0    ");
    line::Ita2Encoder encoder;
    const auto codes = encoder.encode("CQ CQ DE TEST\n");
    ASSERT_TRUE(pty.write(std::string(codes.begin(), codes.end())));
    ASSERT_TRUE(s.waitForText("CQ CQ DE TEST")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(s.waitFor(statusShown)) << s.capture().text();

    // A save: the English prompt, the Italian file.
    ASSERT_TRUE(s.sendKeys({"F7"}));
    ASSERT_TRUE(s.waitForText(" Save to file ? ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("uno"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(24).find("F7=Save") != std::string::npos;
    })) << s.capture().text();
    const std::string saved = readFile(s.directory() + "/uno.tty");
    EXPECT_TRUE(saved.starts_with("----- Ombra Strumentale -----\r\n")) << saved;
    EXPECT_NE(saved.find(" -----FINE----"), std::string::npos) << saved;
    // Again: the question names its keys, and the Italian S is no answer in English.
    ASSERT_TRUE(s.sendKeys({"F7"}));
    ASSERT_TRUE(s.waitForText(" Save to file ? ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("uno"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    ASSERT_TRUE(s.waitForText("The file EXISTS!!! overwrite ? (Y/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("s"));
    ASSERT_TRUE(s.waitForText("press a key to continue")) << s.capture().text();
    ASSERT_TRUE(s.sendText("x"));

    // The file menu and its listing.
    ASSERT_TRUE(s.sendKeys({"F6"}));
    ASSERT_TRUE(s.waitForText(" <D>ir   <S>how file   <P>rint file                 Esc = end  "))
        << s.capture().text();
    ASSERT_TRUE(s.sendText("d"));
    const auto listing = s.waitForText("uno     .tty");
    ASSERT_TRUE(listing) << s.capture().text();
    EXPECT_EQ(listing->row(2, 10, 23), " Saved files: ") << listing->text();
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitFor(statusShown)) << s.capture().text();

    // The exit question: S is not yes in English, Y is.
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Quit, SURE ? (Y/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("s"));
    ASSERT_TRUE(s.waitFor(statusShown)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Quit, SURE ? (Y/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("y"));
    const auto end = s.waitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
}

// The C locale keeps the Italian texts and keys even when LANGUAGE asks for English.
TEST(English, TheCLocaleKeepsTheItalianTextsAndKeys) {
    SessionOptions o = english();
    o.environment[0] = {"LC_ALL", "C"};
    TmuxSession s("exec " + shellQuote(kBaud), o);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(statusShown)) << s.capture().text();
    ASSERT_TRUE(s.waitForText("Esc= FINE !")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("y"));
    ASSERT_TRUE(s.waitFor(statusShown)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("s"));
    const auto end = s.waitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
}

// The English screen fits a terminal of 24 rows as the Italian one does, and a port
// that cannot be opened is told in English on the prompt line.
TEST(English, TheEnglishScreenFitsTwentyFourRowsAndTellsAPortsError) {
    SessionOptions o = english(24);
    o.environment.emplace_back("RTTY_COM1", "/nonexistent/com1");
    TmuxSession s("exec " + shellQuote(kBaud), o);
    ASSERT_TRUE(s.started()) << s.error();
    const auto shown = s.waitFor(statusShown);
    ASSERT_TRUE(shown) << s.capture().text();
    EXPECT_EQ(shown->text().find("Window too small"), std::string::npos) << shown->text();
    EXPECT_NE(shown->row(24).find("F1-F4=Speed"), std::string::npos) << shown->text();
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(s.waitForText(" COM1 /nonexistent/com1: no such device")) << s.capture().text();
}

}  // namespace
}  // namespace e2e
