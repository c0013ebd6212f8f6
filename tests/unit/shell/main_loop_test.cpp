// The main loop, the status area and the buffer commands on a small test terminal
// whose line stores every raw byte as display text.
#include "shell/main_loop.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/fake/fake_platform.hpp"
#include "shell/receive_display.hpp"
#include "shell/screen_ops.hpp"
#include "shell/status_area.hpp"
#include "shell/system_words.hpp"
#include "support/fake_terminal.hpp"
#include "support/files.hpp"
#include "support/script_end.hpp"
#include "support/shown_text.hpp"

namespace shell {
namespace {

using platform::functionKey;

// A minimal line that turns each raw byte into one display character without decoding. The tests
// that compare stored text, screen and counter rely on this: five bytes in must give five cells,
// five columns and a count of 5.
class EchoLine : public Line {
  public:
    // The parameters are fixed and do not depend on the selected speed, so a reopening after a
    // speed change or a failed try records the same string again.
    void enterReceive(Terminal& t) override { enterReceiveWindow(t, "com1:300,e,7,2"); }
    void decodeOne(Terminal& t) override {
        std::uint8_t ch;
        // With an empty raw queue ch is left unset, so the function must return before it is read.
        if (!t.buffer.takeRaw(ch)) return;
        t.io.screen.print(ch);
        // The column is read back from the screen after the print instead of being counted here,
        // so the cursor state follows whatever the print did.
        t.cursor.column = static_cast<std::int16_t>(t.io.screen.cursorColumn());
        // Taking the raw byte does not fill a text cell. Without this store textEnd would stay at
        // 0 although the character is on the screen and counted.
        t.buffer.storeText(ch);
        drawCounter(t.canvas(), t.counter.update(t.buffer), t.rx, t.cursor);
    }
};

// The description keeps a pointer to the line, so the line must outlive it. The two speed labels
// also set how many speed keys have an effect.
TerminalDescription echoDescription(EchoLine& line) {
    TerminalDescription desc;
    desc.speedLabels = {" Speed one", " Speed two"};
    desc.rxModeText = "  F10 => RX mode = ";
    desc.legend = "Legend";
    desc.colourFile = "test.val";
    desc.title = "   OMBRA test title";
    desc.line = &line;
    return desc;
}

class MainLoop : public testing::Test, public testing_support::FakeTerminal<EchoLine> {
  protected:
    // The function itself is passed, not a finished description, because the description has to
    // point at a line that already exists.
    MainLoop() : FakeTerminal(echoDescription) {}
};

TEST_F(MainLoop, StartScreenFrameAndStatus) {
    // Here -1 means that the run ended without a confirmed exit; a confirmed one returns 0.
    EXPECT_EQ(run(), -1);
    auto& s = fake.screen;
    // The frame covers rows 21 to 25 and columns 1 to 80, with row 23 as the divider between the
    // status row and the prompt row.
    EXPECT_EQ(s.codeAt(21, 1), 201);
    EXPECT_EQ(s.codeAt(21, 2), 205);
    EXPECT_EQ(s.codeAt(21, 80), 187);
    EXPECT_EQ(s.codeAt(22, 1), 186);
    EXPECT_EQ(s.codeAt(23, 1), 204);
    EXPECT_EQ(s.codeAt(23, 80), 185);
    EXPECT_EQ(s.codeAt(25, 1), 200);
    EXPECT_EQ(s.codeAt(25, 80), 188);
    EXPECT_EQ(s.rowText(22, 4, 13), " Speed one");
    // The text is exactly 48 characters for columns 28 to 75. The mode word starts at column 47
    // and the counter at column 65, and ON is padded by one blank so that what follows does not
    // move.
    EXPECT_EQ(s.rowText(22, 28, 75), "  F10 => RX mode = OFF  Esc= FINE !  Chrx=>    0");
    EXPECT_EQ(s.rowText(1, 20, 38), "   OMBRA test title");
    // The default colours: white frame on blue, the title bright white on red.
    EXPECT_EQ(s.cell(21, 1).colour, (platform::Colour{7, 1}));
    // The title starts at column 20 with three blanks, so column 23 holds its first letter.
    EXPECT_EQ(s.cell(1, 23).colour, (platform::Colour{15, 4}));
    EXPECT_EQ(s.cell(10, 10).colour.bg, 1);
    EXPECT_EQ(t.cursor.row, 2);
    EXPECT_EQ(t.cursor.column, 1);
}

TEST_F(MainLoop, ReceiveModeShowsOnAndCountsRawCells) {
    // The key has to come before the bytes in the script: receive mode must be on for them to be
    // taken in.
    fake.console.key(functionKey(10));
    fake.console.bytes("HELLO");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(fake.screen.rowText(22, 28, 75), "  F10 => RX mode = ON   Esc= FINE !  Chrx=>    5");
    EXPECT_EQ(fake.serial.opens, std::vector<std::string>{"com1:300,e,7,2"});
    // textEnd is the cell after the last character, so text in cells 0 to 4 gives 5.
    EXPECT_EQ(t.buffer.textEnd, 5);
}

TEST_F(MainLoop, ReceiveModeOffClosesThePort) {
    fake.console.key(functionKey(10));
    fake.console.key(functionKey(10));
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(fake.serial.closes, 1);
    EXPECT_EQ(t.rx.port, PortState::Closed);
    EXPECT_NE(fake.screen.rowText(22, 47, 50).find("OFF"), std::string::npos);
}

// F10 OFF takes in what the port had already received before it closes the port: here
// "LLO" waits in the port when the key comes.
TEST_F(MainLoop, ReceiveModeOffKeepsWhatThePortHadReceived) {
    fake.console.key(functionKey(10));
    fake.console.bytes("HE");
    // The callback runs at its place in the script, after "HE" and before the run ends, so the
    // bytes are in the port while the mode is still ON.
    fake.console.then([&] {
        fake.serial.arrive("LLO");
        fake.console.press(functionKey(10));
    });
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(fake.serial.closes, 1);
    EXPECT_EQ(t.buffer.textEnd, 5);
    EXPECT_EQ(testing_support::storedText(t.buffer), "HELLO");
    // The mode word is already OFF, yet the count is 5: two characters from before the callback
    // and three taken in by the closing.
    EXPECT_EQ(fake.screen.rowText(22, 28, 75), "  F10 => RX mode = OFF  Esc= FINE !  Chrx=>    5");
}

// A port that cannot be opened leaves receive mode OFF with the reason on the prompt
// line until the next key; the next F10 simply tries again.
TEST_F(MainLoop, PortThatCannotOpenLeavesTheModeOffAndSaysWhy) {
    // The failure stays set until it is reset, so without the reset in the callback below the
    // second F10 would fail as well.
    fake.serial.failOpen =
        platform::Result::errnoFailure(platform::Failure::DeviceOpen, EACCES, "/dev/ttyS0");
    fake.console.key(functionKey(10));
    std::string statusAfterFailure, promptAfterFailure;
    // Both rows are copied at this moment because later keys overwrite them; after the run only
    // the final screen is left to check.
    fake.console.then([&] {
        statusAfterFailure = fake.screen.rowText(22, 28, 75);
        promptAfterFailure = fake.screen.rowText(24, 5, 77);
        fake.serial.failOpen.reset();
    });
    fake.console.keys("x");
    std::string promptAfterKey;
    fake.console.then([&] { promptAfterKey = fake.screen.rowText(24, 5, 10); });
    fake.console.key(functionKey(10));
    fake.console.bytes("OK");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(statusAfterFailure, "  F10 => RX mode = OFF  Esc= FINE !  Chrx=>    0");
    // The message is 32 characters long, and 41 blanks fill the 73 columns from 5 to 77, which
    // proves that nothing of the legend is left behind it.
    EXPECT_EQ(promptAfterFailure, " COM1 /dev/ttyS0: accesso negato" + std::string(41, ' '));
    EXPECT_EQ(promptAfterKey, "Legend");
    // The failed try is recorded too, hence two equal entries for one successful opening.
    EXPECT_EQ(fake.serial.opens, (std::vector<std::string>{"com1:300,e,7,2", "com1:300,e,7,2"}));
    EXPECT_EQ(t.rx.mode, RxMode::On);
    EXPECT_EQ(t.rx.port, PortState::Open);
    EXPECT_EQ(fake.screen.rowText(22, 28, 75), "  F10 => RX mode = ON   Esc= FINE !  Chrx=>    2");
}

// The line's message fits the prompt line (columns 5 to 77) with no word cut: a long
// device path gives way from the left first, its last part kept whole.
TEST(LineMessage, FitsThePromptLineWithoutCuttingAWord) {
    const std::string deep = "/home/operatore/laboratorio/radio/dispositivi/ricevitore/ttyUSB0";
    const std::string words33 = "porta in uso da un altro programma";
    // The widths are chosen around the limit of 73, label included. For "long path" the result has
    // 64 characters, and keeping "dispositivi/" as well would make 76. "only the last part fits"
    // is 74 characters uncut and exactly 73 once shortened. In "words too long for any path"
    // shortening could not save enough, so the path stays whole and the words stop after
    // "neppure", at 73; the next word would make 75.
    const struct {
        const char* what;
        std::string reason;
        std::string shown;
    } cases[] = {
        {"short", "/dev/null: non e' una porta seriale",
         " COM1 /dev/null: non e' una porta seriale"},
        {"long path", deep + ": " + words33, " COM1 .../ricevitore/ttyUSB0: " + words33},
        {"exactly the width", "/dev/" + std::string(51, 'x') + ": accessoXX",
         " COM1 /dev/" + std::string(51, 'x') + ": accessoXX"},
        {"only the last part fits", "/a/b/" + std::string(38, 'p') + ": dispositivo inesistente",
         " COM1 .../" + std::string(38, 'p') + ": dispositivo inesistente"},
        {"words too long for any path",
         "/dev/ttyS0: la porta non accetta il formato senza parita' e neppure i cinque bit di dati",
         " COM1 /dev/ttyS0: la porta non accetta il formato senza parita' e neppure"},
        {"no path", std::string("porta: ") + "dispositivo scollegato",
         " COM1 porta: dispositivo scollegato"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = lineMessageText(c.reason);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), 73u);
    }
}

// The log's and the network port's reasons fit the same way: a file's path after its
// words gives way from the left, and a hint in brackets goes whole, not cut.
TEST(LineMessage, OtherLabelsAndBracketsFitWithoutCuttingAWord) {
    // The log message comes to 68 characters, and "registrazioni/" would bring it to 82. The hint
    // in brackets takes 33 characters with its blank: after "nohost" the total is 67 and it stays,
    // after the long host name it would be 94, so it goes entirely.
    const struct {
        const char* what;
        std::string label;
        std::string reason;
        std::string shown;
    } cases[] = {
        {"a log file deep down", " LOG ",
         "accesso negato: /home/operatore/registrazioni/stazione/radio/archivio/"
         "baud-2026-12-20.log",
         " LOG accesso negato: .../stazione/radio/archivio/baud-2026-12-20.log"},
        {"a bracket that does not fit", " COM1 ",
         systemWords(platform::Result::failure(platform::Failure::BadAddress,
                                               "ricevitore.laboratorio.esempio.it")),
         " COM1 ricevitore.laboratorio.esempio.it: indirizzo non valido"},
        {"a bracket that fits", " COM1 ",
         systemWords(platform::Result::failure(platform::Failure::BadAddress, "nohost")),
         " COM1 nohost: indirizzo non valido (host:porta o [indirizzo]:porta)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = fittedMessage(c.label, c.reason);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), 73u);
    }
}

TEST_F(MainLoop, LongDevicePathIsShortenedOnThePromptLine) {
    // The device name holds colons itself, so the path cannot be taken to end at the first colon.
    // With the last part alone the message has 69 characters; "by-path/" would make it 77.
    fake.serial.failOpen =
        platform::Result::errnoFailure(platform::Failure::DeviceOpen, ENOENT,
                                       "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
    fake.console.key(functionKey(10));
    EXPECT_EQ(run(), -1);
    const std::string shown =
        " COM1 .../pci-0000:00:14.0-usb-0:2:1.0-port0: dispositivo inesistente";
    EXPECT_EQ(fake.screen.rowText(24, 5, 77), shown + std::string(73 - shown.size(), ' '));
}

// After a message of the program's own, row 24 shows the legend and nothing else.
TEST_F(MainLoop, LegendAfterAMessageStandsAlone) {
    // The last message is 6 + 67 = 73 characters, the full width, so a legend that did not blank
    // the rest of the row would leave some of it visible.
    const std::string messages[] = {
        " Errore di scrittura, file non salvato !!! dai un tasto per continuare",
        " Errore su stampante !!!!",
        std::string(" COM1 ") + std::string(67, 'x'),
    };
    // The run draws the whole screen first; the direct calls below then work on a finished frame.
    EXPECT_EQ(run(), -1);
    const std::string legend = "Legend";
    for (const std::string& message : messages) {
        SCOPED_TRACE(message);
        showPromptMessage(t.canvas(), message);
        redrawStatus(t);
        EXPECT_EQ(fake.screen.rowText(24, 5, 77), legend + std::string(73 - legend.size(), ' '));
        // Column 78 lies just beyond the prompt text and column 80 is the frame: the redraw must
        // leave the one blank and the other whole.
        EXPECT_EQ(fake.screen.codeAt(24, 78), ' ');
        EXPECT_EQ(fake.screen.codeAt(24, 80), 186);
    }
}

TEST_F(MainLoop, SpeedKeysBeyondTheTerminalsSpeedsDoNothing) {
    fake.console.key(functionKey(10));
    fake.console.key(functionKey(4));  // only two speeds here
    fake.console.key(functionKey(1));  // already selected: the port stays open
    fake.console.key(functionKey(2));  // another speed: closed, then opened again
    EXPECT_EQ(run(), -1);
    // The index counts from 0, so F2 gives 1, while F4 would give 3, beyond the two labels.
    EXPECT_EQ(t.rx.speedIndex, 1);
    EXPECT_EQ(fake.serial.closes, 1);
    EXPECT_EQ(fake.serial.opens.size(), 2u);
    EXPECT_EQ(fake.screen.rowText(22, 4, 13), " Speed two");
}

TEST_F(MainLoop, CounterFollowsWrapsAndStopsBelow32768) {
    EXPECT_EQ(run(), -1);
    struct Case {
        int wraps, rxWrite, shown;
    };
    int last = 0;
    // The shown value is wraps * 5000 + rxWrite: 5 * 5000 + 123 = 25123, and 6 * 5000 + 2767 =
    // 32767, the largest 16-bit signed value. The third case would be 35000, so 32767 stays. The
    // last case shows that the same counter object follows the buffer down again. The order of the
    // cases therefore matters.
    for (Case c : {Case{5, 123, 25123}, Case{6, 2767, 32767}, Case{7, 0, 32767}, Case{0, 9, 9}}) {
        SCOPED_TRACE(testing::Message() << c.wraps << " wraps, rxWrite " << c.rxWrite);
        t.buffer.wrapCount = static_cast<std::int16_t>(c.wraps);
        t.buffer.rxWrite = static_cast<std::int16_t>(c.rxWrite);
        drawCounter(t.canvas(), t.counter.update(t.buffer), t.rx, t.cursor);
        EXPECT_EQ(fake.screen.rowText(22, 65, 75),
                  "Chrx=>" + std::string(5 - std::to_string(c.shown).size(), ' ') +
                      std::to_string(c.shown));
        last = c.shown;
    }
    EXPECT_EQ(last, 9);
}

TEST_F(MainLoop, ClearBufferKeepsOrClearsTheScreen) {
    struct Case {
        const char* answer;
        bool screenCleared;
    };
    for (Case c : {Case{"n", false}, Case{"S", true}}) {
        SCOPED_TRACE(c.answer);
        // Each answer gets a terminal of its own, so neither the ring nor the screen of the
        // previous case can influence the result.
        testing_support::FakeTerminal<EchoLine> term(echoDescription);
        term.fkey(10);
        term.bytes("ABC");
        term.fkey(8);
        term.keys(c.answer);
        std::string question;
        // The question is only on row 24 while the program waits for the answer, so it is copied
        // from inside the wait.
        term.fake.console.onWaitKey = [&] { question = term.row(24, 5, 41); };
        term.run();
        EXPECT_EQ(question, " Cancello anche lo schermo ? (S/N)...");
        EXPECT_EQ(term.row(22, 65, 75), "Chrx=>    0");
        EXPECT_TRUE(term.t.buffer.bufferEmpty());
        EXPECT_EQ(term.t.buffer.at(0), 'A');  // the cells stay
        EXPECT_EQ(term.row(2, 1, 3), c.screenCleared ? "   " : "ABC");
        // The cursor must agree with the screen: after three kept letters the next one goes to
        // column 4, after a clear to column 1.
        EXPECT_EQ(term.t.cursor.column, c.screenCleared ? 1 : 4);
    }
}

TEST_F(MainLoop, ExitRefusedGivesRow24Back) {
    // Enter and a second Esc refuse just as "n" does; leaving takes an explicit yes.
    for (const char* answer : {"n", "\r", "\x1b"}) {
        SCOPED_TRACE(testing::Message() << "answer " << int(answer[0]));
        testing_support::FakeTerminal<EchoLine> term(echoDescription);
        term.keys("\x1b");
        term.keys(answer);
        const int code = term.run();
        EXPECT_EQ(code, -1);
        // The whole row is compared, 1 + 9 + 69 + 1 = 80 characters, so a leftover of the question
        // or a damaged frame column would show.
        EXPECT_EQ(term.row(24, 1, 80),
                  std::string(1, '\xba') + "   Legend" + std::string(69, ' ') + '\xba');
        EXPECT_EQ(term.fake.screen.cell(24, 5).colour, (platform::Colour{7, 1}));
        EXPECT_FALSE(term.fake.screen.cursorVisible());
    }
}

TEST_F(MainLoop, ExitConfirmedShowsTheClosingBox) {
    // The hex escape ends before "s" because that is not a hex digit, so the string is two keys,
    // Esc and the answer. A letter from a to f in its place would be read as part of the escape.
    fake.console.keys("\x1bs");
    EXPECT_EQ(run(), 0);
    auto& s = fake.screen;
    EXPECT_EQ(s.rowText(7, 18, 59), std::string(42, '-'));
    EXPECT_EQ(s.rowText(8, 18, 59), "-         Ombra Strumentale              -");
    EXPECT_EQ(s.rowText(12, 18, 59), std::string(42, '-'));
    EXPECT_EQ(s.cell(1, 1).colour, (platform::Colour{15, 1}));
    EXPECT_EQ(s.cursorRow(), 23);
    EXPECT_EQ(s.cursorColumn(), 1);
    // The cursor is hidden while the program goes on, so leaving has to turn it on again.
    EXPECT_TRUE(s.cursorVisible());
}

TEST_F(MainLoop, ReorderOfAWrappedRingWritesTheScratchFile) {
    EXPECT_EQ(run(), -1);
    for (int i = 0; i <= kBufferLast; ++i) t.buffer.cells[i] = 'a' + i % 26;
    // In a wrapped ring the cell at textEnd is the oldest, so the text begins at cell 100 and
    // continues past the ring's end to cell 99.
    t.buffer.textEnd = 100;
    t.buffer.textWrapped = true;
    std::string ring;
    for (int i = 0; i <= kBufferLast; ++i) ring += static_cast<char>('a' + i % 26);
    EXPECT_TRUE(reorderBuffer(t.canvas(), t.buffer));
    EXPECT_EQ(std::filesystem::file_size("RTTY.tmp"), 5001u);
    EXPECT_EQ(testing_support::readFile("RTTY.tmp"), ring);  // the ring as it was, cell by cell
    EXPECT_EQ(fake.screen.rowText(24, 4, 27), " Riordino il buffer !!! ");
    // A full ring keeps all its 5001 characters, so textEnd lands one past the last ring cell
    // instead of going back to 0.
    EXPECT_EQ(t.buffer.textEnd, kBufferLast + 1);
    // Cell 100 held 100 % 26 = 22 letters after 'a', that is 'w', and must now come first.
    EXPECT_EQ(t.buffer.at(0), 'a' + 100 % 26);
}

// Whatever stands in the scratch file's place, the reorder loses nothing; a link is
// never followed (the file it leads to stays as it was) and the refusal is returned.
TEST_F(MainLoop, ReorderWithoutAScratchFileLosesNothing) {
    EXPECT_EQ(run(), -1);
    namespace fs = std::filesystem;
    // The link targets lie in a folder of their own, so anything written through a link can be
    // told from the scratch file.
    fs::create_directory("outside");
    struct Case {
        const char* name;
        std::function<void()> place;
        std::string words;
    };
    const Case cases[] = {
        {"Folder", [] { fs::create_directory("RTTY.tmp"); }, "e' una cartella"},
        {"DanglingLink", [] { fs::create_symlink("outside/none", "RTTY.tmp"); },
         "e' un collegamento simbolico"},
        {"LinkToAFile",
         [] {
             // A failed ASSERT inside the lambda leaves only the lambda; the test is marked as
             // failed but the loop goes on.
             ASSERT_TRUE(testing_support::writeFile("outside/kept", "kept"));
             fs::create_symlink("outside/kept", "RTTY.tmp");
         },
         "e' un collegamento simbolico"},
        {"Fifo", [] { ASSERT_EQ(::mkfifo("RTTY.tmp", 0600), 0); }, "non e' un file regolare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This removes a link itself and not the file it leads to, so "outside/kept" survives
        // until the check at the end.
        fs::remove_all("RTTY.tmp");
        c.place();
        // The ring is filled anew for each case because the previous reorder has already moved its
        // cells and changed its indices.
        for (int i = 0; i <= kBufferLast; ++i) t.buffer.cells[i] = 'a' + i % 26;
        t.buffer.textEnd = 100;
        t.buffer.textWrapped = true;
        const platform::Result scratch = reorderBuffer(t.canvas(), t.buffer);
        EXPECT_EQ(fileWords(scratch), c.words);
        EXPECT_EQ(scratch.subject, "RTTY.tmp");
        EXPECT_EQ(t.buffer.textEnd, kBufferLast + 1);
        // The expected letter follows the old ring from cell 100: k = 4900 reads old cell 5000, an
        // 'i', and k = 4901 wraps to old cell 0, an 'a'. The modulo by 5001 has to come before the
        // one by 26.
        for (int k = 0; k <= kBufferLast; ++k)
            ASSERT_EQ(t.buffer.at(k), 'a' + (100 + k) % 5001 % 26);
    }
    // Opening a dangling link for writing would create its target, so the missing file proves that
    // the link was not followed.
    EXPECT_FALSE(fs::exists("outside/none"));
    EXPECT_EQ(testing_support::readFile("outside/kept"), "kept");
}

TEST_F(MainLoop, SaveAndRestoreTextWindow) {
    EXPECT_EQ(run(), -1);
    auto& s = fake.screen;
    // The title is on row 1: it is drawn again after a restore.
    saveTextWindow(t.canvas(), t.window, desc.title);
    clearTextWindow(t.canvas());
    restoreTextWindow(t.canvas(), t.window, desc.title);
    EXPECT_EQ(s.rowText(1, 20, 38), "   OMBRA test title");
    EXPECT_EQ(s.cell(1, 23).colour, (platform::Colour{15, 4}));
    // A restore uses up the saved copy, which is why every further restore in this test needs a
    // save of its own.
    EXPECT_FALSE(t.window.saved);

    // Without the title, the cells come back in text colours only.
    printAt(fake.screen, 1, 1, std::string(80, 'x'));
    saveTextWindow(t.canvas(), t.window, desc.title);
    clearTextWindow(t.canvas());
    restoreTextWindow(t.canvas(), t.window, desc.title);
    EXPECT_EQ(s.rowText(1), std::string(80, 'x'));
    // Background 1 instead of 4 shows that the row came back as plain text and not as the title.
    EXPECT_EQ(s.cell(1, 23).colour, (platform::Colour{15, 1}));
    EXPECT_EQ(s.codeAt(21, 1), 201);  // nothing scrolled

    // Received text that holds "OMBRA" where the title has it is not taken for the title.
    printAt(fake.screen, 1, 1, std::string(80, ' '));
    // The text starts at the title's own column and has its length of 19, so only a comparison
    // beyond "OMBRA" can tell the two apart.
    printAt(fake.screen, 1, 20, "   OMBRA other text");
    saveTextWindow(t.canvas(), t.window, desc.title);
    clearTextWindow(t.canvas());
    restoreTextWindow(t.canvas(), t.window, desc.title);
    EXPECT_EQ(s.rowText(1, 20, 38), "   OMBRA other text");
    EXPECT_EQ(s.cell(1, 23).colour, (platform::Colour{15, 1}));

    // No saved copy: nothing changes.
    const auto before = s.rowText(1);
    // The previous restore has already consumed the copy, so this call finds nothing saved.
    restoreTextWindow(t.canvas(), t.window, desc.title);
    EXPECT_EQ(s.rowText(1), before);
}

}  // namespace
}  // namespace shell
