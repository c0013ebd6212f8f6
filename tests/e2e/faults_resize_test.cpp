// The terminal is resized to 1x1, 10x3, 300x100 and back to 80x25 while the program
// receives, with the save prompt open, and with the file menu open: too small, it
// says so; large, it draws in the top-left 80x25; back at 80x25 the screen is the one
// before, and the buffer is unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "faults_support.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

enum class State { Receiving, SavePrompt, FileMenu };

struct ResizeCase {
    const char* name;
    State state;
};
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

constexpr std::string_view kMenuLine =
    " <D>ir   <S>how file   <P>rint file                 Esc = fine ";

// The model's 80x25 in the top-left corner and nothing else.
bool drawnTopLeft(const Capture& big, const Capture& screen) {
    for (int r = 1; r <= big.height(); ++r) {
        const std::string expected = r <= 25 ? screen.row(r) : "";
        const std::string row = big.row(r);
        if (row.substr(0, expected.size()) != expected) return false;
        if (row.find_first_not_of(' ', expected.size()) != std::string::npos) return false;
    }
    return true;
}

class Resize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, ScreenAndBufferSurviveEverySize) {
    const State state = GetParam().state;
    Line line;
    const auto session = testing_support::startReceiving(line, "exec " + shellQuote(kBaud));
    ASSERT_TRUE(session);
    TmuxSession& s = *session;
    ASSERT_TRUE(line.write("\x0a\x15\x0a\x15\x08\x02"));  // RYRY, CR LF
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(2, 1, 4) == "RYRY" && c.row(22, 65, 75) == counterText(6);
    })) << s.capture().text();

    switch (state) {
        case State::Receiving:
            break;
        case State::SavePrompt:
            ASSERT_TRUE(s.sendKeys({"F7"}));
            ASSERT_TRUE(s.waitForText(" File destinazione ? ")) << s.capture().text();
            ASSERT_TRUE(s.sendText("nom"));
            ASSERT_TRUE(s.waitForText(" File destinazione ? nom")) << s.capture().text();
            break;
        case State::FileMenu:
            ASSERT_TRUE(s.sendKeys({"F10"}));
            ASSERT_TRUE(s.waitFor([](const Capture& c) { return c.row(22, 47, 50) == "OFF "; }));
            ASSERT_TRUE(s.sendKeys({"F6"}));
            ASSERT_TRUE(s.waitForText(kMenuLine)) << s.capture().text();
            break;
    }
    const Capture before = s.capture();
    const Cursor cursorBefore = s.cursor();

    // A 1x1 terminal has only its bottom-right cell, which curses never writes: there
    // is nothing to see there, only a program that must live on.
    ASSERT_TRUE(s.resize(1, 1));
    EXPECT_EQ(s.format("#{pane_width}x#{pane_height}"), "1x1");
    ASSERT_TRUE(s.resize(10, 3));
    EXPECT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(1) == "Finestra  " && c.row(2) == "troppo    " && c.row(3) == "piccola:  ";
    })) << s.capture().text();
    ASSERT_TRUE(s.resize(300, 100));
    EXPECT_TRUE(s.waitFor([&](const Capture& c) { return drawnTopLeft(c, before); }))
        << s.capture().text();
    ASSERT_TRUE(s.resize(80, 25));
    const auto after = s.waitFor([&](const Capture& c) { return sameScreen(c, before); });
    EXPECT_TRUE(after) << "before:\n" << before.text() << "\nafter:\n" << s.capture().text();
    const Cursor cursorAfter = s.cursor();
    EXPECT_EQ(cursorAfter.row, cursorBefore.row);
    EXPECT_EQ(cursorAfter.column, cursorBefore.column);
    EXPECT_EQ(cursorAfter.visible, cursorBefore.visible);

    // The dialog goes on where it was, and the buffer still holds RYRY.
    switch (state) {
        case State::Receiving:
            ASSERT_TRUE(line.write("\x03\x03"));  // AA
            EXPECT_TRUE(s.waitFor([](const Capture& c) {
                return c.row(3, 1, 2) == "AA" && c.row(22, 65, 75) == counterText(8);
            })) << s.capture().text();
            break;
        case State::SavePrompt: {
            ASSERT_TRUE(s.sendText("e"));
            ASSERT_TRUE(s.sendKeys({"Enter"}));
            const auto saved = std::filesystem::path(s.directory()) / "nome.tty";
            std::string file;
            ASSERT_TRUE(pollUntil([&] {
                file = readFile(saved);
                return file.ends_with(" -----FINE----\r\n \r\n");
            })) << s.capture().text();
            // The four letters and the line break; the cell at textEnd is not text.
            EXPECT_EQ(savedBody(file), std::optional<std::string>("RYRY\r\n"));
            break;
        }
        case State::FileMenu:
            ASSERT_TRUE(s.sendKeys({"Escape"}));
            EXPECT_TRUE(s.waitFor([](const Capture& c) {
                return c.row(24).find("F9=LET/NUM") != std::string::npos &&
                       c.row(2, 1, 4) == "RYRY" && c.row(22, 65, 75) == counterText(6);
            })) << s.capture().text();
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, Resize,
                         ::testing::Values(ResizeCase{"Receiving", State::Receiving},
                                           ResizeCase{"SavePrompt", State::SavePrompt},
                                           ResizeCase{"FileMenu", State::FileMenu}),
                         testing_support::CaseName{});

const std::string kLegendStart = "F1-F4=Speed  F5=Edit";

// 80x24, the usual size of a terminal window: everything but the bottom frame line,
// and the program works as at 25 rows, up to its exit box.
TEST(TwentyFourRows, ShowAllButTheBottomLineAndWork) {
    SessionOptions options;
    options.height = 24;
    TmuxSession s("exec " + shellQuote(kBaud), options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(1).find("OMBRA Strumentale") != std::string::npos && showsStatus(c) &&
               c.row(24).find(kLegendStart) != std::string::npos;
    })) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    EXPECT_EQ(s.cursor().row, 24);
    ASSERT_TRUE(s.sendKeys({"S"}));
    const auto end = s.waitExit();
    ASSERT_TRUE(end) << s.capture().text();
    EXPECT_EQ(end->status, 0);
}

// Below 80x24 only the message shows; keys typed meanwhile are dropped, not run once
// the window is large again; Esc and Ctrl-C end the program at once.
struct SmallCase {
    const char* name;
    int width, height;
    const char* endKey;
    Exit expected;
};
void PrintTo(const SmallCase& c, std::ostream* os) { *os << c.name; }

// The bytes a process has read so far, from any file; -1 when unknown.
long bytesRead(int pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long value = -1;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

// Bytes typed in the pane that the program has not read yet; -1 when unknown.
int unreadInput(TmuxSession& s) {
    const int fd = ::open(s.format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    int queued = -1;
    if (::ioctl(fd, FIONREAD, &queued) != 0) queued = -1;
    ::close(fd);
    return queued;
}

class SmallWindow : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallWindow, DropsKeysAndEndsOnEscOrCtrlC) {
    const SmallCase& param = GetParam();
    TmuxSession s("exec " + shellQuote(kBaud));
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    const Capture before = s.capture();

    ASSERT_TRUE(s.resize(param.width, param.height));
    ASSERT_TRUE(s.waitForText("Finestra troppo piccola")) << s.capture().text();
    // F8 then S would clear the buffer and the screen; F10 would start receiving.
    const int pid = s.pid();
    const long readBefore = bytesRead(pid);
    ASSERT_GE(readBefore, 0);
    const std::initializer_list<std::string_view> keys = {"F8", "S", "F10", "F7", "x", "Enter"};
    ASSERT_TRUE(s.sendKeys(keys));
    // tmux hands the keys to the pane at its own pace: read once the program has read
    // at least a byte a key and none waits.
    ASSERT_TRUE(pollUntil([&] {
        return bytesRead(pid) >= readBefore + static_cast<long>(keys.size()) && unreadInput(s) == 0;
    })) << "the keys were not read";
    ASSERT_TRUE(s.resize(80, 25));
    // The screen comes back as it was, and stays so: no key of those ran.
    ASSERT_TRUE(s.waitFor([&](const Capture& c) { return sameScreen(c, before); }))
        << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F9"}));  // a key typed now is served: the screen changes
    ASSERT_TRUE(s.waitFor([](const Capture& c) {
        return c.row(24).find("F9=NUM/LET") != std::string::npos;
    })) << s.capture().text();
    EXPECT_TRUE(s.capture().row(22).find("OFF") != std::string::npos);

    ASSERT_TRUE(s.resize(param.width, param.height));
    ASSERT_TRUE(s.waitForText("Finestra troppo piccola")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({param.endKey}));
    const auto end = s.waitExit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_EQ(end->status, param.expected.status);
    EXPECT_EQ(end->signal, param.expected.signal);
    EXPECT_TRUE(s.waitForFormat("#{alternate_on}", "0")) << s.format("#{alternate_on}");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SmallWindow,
    ::testing::Values(SmallCase{"Rows23Esc", 80, 23, "Escape", Exit{0, std::nullopt}},
                      SmallCase{"Columns79Esc", 79, 24, "Escape", Exit{0, std::nullopt}},
                      SmallCase{"Rows23CtrlC", 80, 23, "C-c", Exit{std::nullopt, SIGINT}}),
    testing_support::CaseName{});

}  // namespace
}  // namespace e2e::faults
