// The end-to-end harness itself, on small shell commands.
#include <gtest/gtest.h>
#include <signal.h>

#include "tmux_session.hpp"

namespace e2e {
namespace {

TEST(Capture, ParsesColoursCarriedFromRowToRow) {
    // As capture-pane -e prints it: a colour change applies until the next one, across rows.
    const std::string text =
        "\x1b[97m\x1b[44mAB\x1b[39m\x1b[49m C\n"
        "\xe2\x95\x94\x1b[1m\x1b[31mR\x1b[5mX\x1b[0m\x1b[38;5;200;48;5;3mZ\n";
    // The two rows hold four characters each, fewer than the 5 by 3 asked for: the missing column
    // and the whole third row must come back as blanks.
    const Capture c = parseCapture(text, 5, 3);
    EXPECT_EQ(c.row(1), "AB C ");
    EXPECT_EQ(c.row(2), "╔RXZ ");
    EXPECT_EQ(c.row(3), "     ");
    // DOS numbers swap the red and blue bits of the ANSI ones: 97 is bright white, 15 in both, but
    // background 44 is ANSI blue 4 and DOS 1.
    EXPECT_EQ(c.dosFg(1, 1), 15);
    EXPECT_EQ(c.dosBg(1, 2), 1);
    EXPECT_EQ(c.cell(1, 4).style, CellStyle{});
    // ANSI red 1 is DOS 4, and bold adds 8: 12. Blinking adds 16 more, hence 28 for the next cell.
    EXPECT_EQ(c.dosFg(2, 2), 12);  // bold red: bright red
    EXPECT_EQ(c.dosFg(2, 3), 28);  // and blinking
    // The reset drops bold and blink first; then one sequence sets both palette colours, 200 and
    // 3. Palette 3 is red plus green, which is 6 in DOS order.
    EXPECT_EQ(c.cell(2, 4).style, (CellStyle{200, 3, false, false, false}));
    EXPECT_EQ(c.dosBg(2, 4), 6);
}

TEST(TmuxSession, ShowsTheProgramsOutputWithColoursAndItsExitStatus) {
    SessionOptions options;
    options.environment = {{"RTTY_X", "valore"}};
    TmuxSession s("printf '\\033[97;44mAB\\033[0m %s %s\\n' \"$RTTY_X\" \"$TERM\"; pwd; exit 3",
                  options);
    ASSERT_TRUE(s.started()) << s.error();
    const auto c = s.waitForText("AB valore tmux-256color");
    ASSERT_TRUE(c) << s.capture().text();
    EXPECT_EQ(c->dosFg(1, 1), 15);
    EXPECT_EQ(c->dosBg(1, 2), 1);
    EXPECT_EQ(c->cell(1, 3).style, CellStyle{});
    const auto end = s.waitExit();
    ASSERT_TRUE(end) << s.format("#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}")
                     << s.error();
    EXPECT_EQ(end->status, 3);
    EXPECT_FALSE(end->signal);
    // Read from the pane at tmux's own pace, which may come after the end is recorded.
    EXPECT_TRUE(s.waitFor([&](const Capture& now) {
        // Only the start is compared, since a captured row is padded with blanks to the pane's
        // width.
        return now.row(2).substr(0, s.directory().size()) == s.directory();
    })) << s.capture().text();
    EXPECT_EQ(s.format("#{pane_width}x#{pane_height}"), "80x25");
}

TEST(TmuxSession, TypesTextAndNamedKeys) {
    TmuxSession s("exec cat");
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.sendText("ciao -l"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    // The line discipline echoes the line, then cat repeats it.
    auto c = s.waitFor([](const Capture& now) { return now.row(2).starts_with("ciao -l "); });
    ASSERT_TRUE(c) << s.capture().text();
    EXPECT_TRUE(c->row(1).starts_with("ciao -l "));
    ASSERT_TRUE(s.sendKeys({"F1", "Escape"}));
    // The terminal echoes ESC as ^[, so F1 (ESC O P) and Escape take six columns and leave the
    // cursor on the seventh. Without Enter cat gets nothing to repeat.
    c = s.waitFor([](const Capture& now) { return now.row(3).starts_with("^[OP^[ "); });
    ASSERT_TRUE(c) << s.capture().text();
    EXPECT_EQ(s.cursor().row, 3);
    EXPECT_EQ(s.cursor().column, 7);
}

TEST(TmuxSession, ReportsTheSignalThatEndedTheProgramAndResizes) {
    SessionOptions options;
    options.width = 40;
    options.height = 10;
    // With exec, sleep takes the shell's place and its pid, so the SIGTERM below reaches sleep
    // itself.
    TmuxSession s("exec sleep 60", options);
    ASSERT_TRUE(s.started()) << s.error();
    EXPECT_EQ(s.format("#{pane_width}x#{pane_height}"), "40x10");
    ASSERT_TRUE(s.resize(100, 30));
    EXPECT_EQ(s.format("#{pane_width}x#{pane_height}"), "100x30");
    EXPECT_EQ(s.capture().height(), 30);
    EXPECT_FALSE(s.exitState());
    ASSERT_GT(s.pid(), 0);
    ASSERT_EQ(::kill(s.pid(), SIGTERM), 0);
    const auto end = s.waitExit();
    ASSERT_TRUE(end) << s.format("#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}")
                     << s.error();
    EXPECT_EQ(end->signal, SIGTERM);
    // A program ended by a signal has no exit status; the two are told apart by which one is set.
    EXPECT_FALSE(end->status);
}

}  // namespace
}  // namespace e2e
