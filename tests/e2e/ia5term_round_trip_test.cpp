// ia5term end to end: the real program in tmux with COM1 on a pty. The tail of a
// licence text goes into the pty master as fast as the pty takes it while ia5term
// receives at 300 baud 7E2; F7 saves it, and the file must hold the text as the line
// rules transform it, the cell at textEnd included, and nothing else.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "support/case_name.hpp"
#include "support/files.hpp"
#include "support/pty_pair.hpp"
#include "support/real_text.hpp"
#include "tmux_session.hpp"

namespace e2e {
namespace {

using testing_support::RealText;

using testing_support::pollUntil;

// The slave side at this rate, raw, with two stop bits, read back from the master. A
// pty keeps the speed and the stop bits; it always reports 8 data bits and no parity.
bool lineAt(const testing_support::PtyPair& pty, unsigned rate) {
    const termios t = pty.line();
    return pty.rate() == rate && (t.c_cflag & CSTOPB) != 0 && (t.c_lflag & ICANON) == 0;
}

std::string counterText(std::size_t count) {
    char text[16];
    std::snprintf(text, sizeof text, "Chrx=>%5zu", count);
    return text;
}

class Ia5termRealText : public ::testing::TestWithParam<testing_support::Document> {};

TEST_P(Ia5termRealText, SavedFileHoldsTheTextByTheLineRules) {
    // Fewer raw bytes than the ring's 5001 cells: rxWrite does not wrap.
    const auto text = testing_support::documentTail(GetParam().path, 5000);
    ASSERT_TRUE(text) << GetParam().path << " cannot be read";
    ASSERT_TRUE(testing_support::controlsOnlyInShortLines(text->lines));

    testing_support::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SessionOptions options;
    options.environment = {{"RTTY_COM1", pty.slave()}};
    TmuxSession s(std::string("exec ") + shellQuote(RTTY_BIN_DIR "/ia5term"), options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitForText(" Ascii 110-N-8-2")) << s.capture().text();

    // F10 opens at 110 8N2; F2 while receiving closes and re-opens at 300 7E2.
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(pollUntil([&] { return lineAt(pty, 110); })) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F2"}));
    ASSERT_TRUE(pollUntil([&] { return lineAt(pty, 300); })) << s.capture().text();
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(22, 4, 19) == " Ascii 300-E-7-2" && c.row(22, 46, 49) == "ON  ";
    })) << s.capture().text();

    ASSERT_TRUE(pty.write(text->sent));
    const std::string counter = counterText(text->sent.size());
    ASSERT_TRUE(s.waitFor([&](const Capture& c) { return c.row(22, 65, 75) == counter; }, 30s))
        << s.capture().text();

    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(s.waitFor([](const Capture& c) { return c.row(22, 46, 49) == "OFF "; }))
        << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F7"}));
    ASSERT_TRUE(s.waitForText(" File destinazione ? ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("licenza"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));

    const std::filesystem::path saved = std::filesystem::path(s.directory()) / "licenza.asc";
    std::string file;
    ASSERT_TRUE(pollUntil([&] {
        file = testing_support::readFile(saved);
        return file.ends_with(testing_support::kSavedTrailer);
    })) << "saved so far: "
        << file.size() << " bytes";
    // Back in the main loop: the legend is on row 24 again.
    ASSERT_TRUE(s.waitForText("F1-F2=Speed   F5=Edit")) << s.capture().text();

    const auto parts = testing_support::splitSavedFile(file);
    ASSERT_TRUE(parts) << file.substr(0, 200);
    EXPECT_EQ(parts->header[0], "----- Ombra Strumentale -----");
    EXPECT_EQ(parts->header[1], " Ascii 300-E-7-2");
    EXPECT_EQ(parts->header[2].size(), 22u);
    EXPECT_EQ(parts->header[3], std::string(29, '-'));
    EXPECT_EQ(parts->header[4], " ");
    EXPECT_EQ(parts->body, testing_support::expectedBody(*text));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(s.directory()) / "licenza.tty"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(s.directory()) / "asccol.val"));

    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"S"}));
    EXPECT_TRUE(s.waitForText("-         Ombra Strumentale              -")) << s.capture().text();
}

INSTANTIATE_TEST_SUITE_P(Shipped, Ia5termRealText, ::testing::ValuesIn(testing_support::kDocuments),
                         testing_support::CaseName{});

}  // namespace
}  // namespace e2e
