// The file menu: the menu line and its keys, Dir, Show file with its pauses, Print
// file with the printer's failures, and the text window put back on Esc.
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "support/script_end.hpp"
#include "tool_fixture.hpp"

namespace tools_test {
namespace {

// Fills 63 columns, 5 to 67 of row 24, which is the range atMenu reads; the cursor then rests on
// column 68.
constexpr std::string_view kMenuLine =
    " <D>ir   <S>how file   <P>rint file                 Esc = fine ";
constexpr std::string_view kPause = "   < SPAZIO >    ";
constexpr std::string_view kMissing = "    Il file NON Esiste !!!   ";

// Zero-padding keeps items up to 99 three characters long. The last item has its line end too, so
// a file of 18 items has nothing after item 18.
std::string numberedItems(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k)
        text += "I" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "\r\n";
    return text;
}
std::string itemText(int k) { return "I" + std::string(k < 10 ? "0" : "") + std::to_string(k); }

class FileMenuTest : public ToolTest {
  public:
    // Prompts and printer messages use the same row, so a match also shows that the menu line has
    // been written over them.
    bool atMenu() const { return row(24, 5, 67) == kMenuLine; }
};

// run comes back false when the scripted keys are used up while the tool still waits for one, and
// true when the tool returned by itself. With no keys at all, the menu is caught at its first
// wait.
TEST_F(FileMenuTest, MenuLineWaitsWithTheCursorAfterIt) {
    ASSERT_FALSE(run(tools::fileMenu));
    EXPECT_TRUE(atMenu());
    EXPECT_EQ(colourAt(24, 5), (platform::Colour{7, 1}));
    EXPECT_EQ(fake.screen.cursorRow(), 24);
    EXPECT_EQ(fake.screen.cursorColumn(), 68);
    EXPECT_TRUE(fake.screen.cursorVisible());
}

TEST_F(FileMenuTest, EscWithNoActionLeavesTheTextWindowAlone) {
    fake.screen.setWindow(1, 20);
    fake.screen.setColours(3, 0);
    fake.screen.locate(5, 1);
    fake.screen.print("received");
    // None of these is a menu key. The extended key made from 'S' must not be taken for the letter
    // that shows a file.
    for (const auto& k : {platform::Key("x"), platform::Key("1"), platform::functionKey(1),
                          platform::extendedKey('S'), kEnterKey})
        key(k);
    key(kEscKey);
    ASSERT_TRUE(run(tools::fileMenu));
    EXPECT_TRUE(fake.console.scriptDone());
    EXPECT_EQ(row(5, 1, 8), "received");
    EXPECT_EQ(colourAt(5, 1), (platform::Colour{3, 0}));
    EXPECT_FALSE(t.window.saved);
}

TEST_F(FileMenuTest, EachMenuKeyStartsItsAction) {
    struct Case {
        char key;
        int row;
        int column;
        std::string_view shown;
    };
    // Dir puts its title in the text window, while show and print ask for a name on the prompt
    // line, hence the different rows.
    const Case cases[] = {
        {'D', 2, 10, " Files salvati: "},         {'d', 2, 10, " Files salvati: "},
        {'S', 24, 5, " File da visualizzare ? "}, {'s', 24, 5, " File da visualizzare ? "},
        {'P', 24, 5, " File da stampare ? "},     {'p', 24, 5, " File da stampare ? "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // No Esc is scripted, so each run is cut off inside the menu and could leave this flag set
        // for the next case.
        t.window.saved = false;
        key(platform::Key(c.key));
        ASSERT_FALSE(run(tools::fileMenu));
        // The last column is inclusive: 16 characters from column 10 end at column 25.
        EXPECT_EQ(row(c.row, c.column, c.column + static_cast<int>(c.shown.size()) - 1), c.shown);
    }
}

TEST_F(FileMenuTest, RefusedInReceiveMode) {
    t.rx.mode = shell::RxMode::On;
    // This key ends the wait after the message. The tool then returns without offering its menu,
    // so run is true with no Esc in the script.
    keys("x");
    ASSERT_TRUE(run(tools::fileMenu));
    EXPECT_EQ(fake.console.beeps, 1);
    EXPECT_EQ(row(24, 5, 59), " Questa funzione e' utilizzabile solo nel modo OFF !!! ");
    EXPECT_FALSE(t.window.saved);
}

TEST_F(FileMenuTest, DirListsTheSavedFilesFourToALine) {
    // The names are created out of order, and the one without the .tty ending must not be listed.
    for (const char* name : {"gamma.tty", "alpha.tty", "beta.tty", "other.txt"})
        writeFile(name, "x");
    std::filesystem::create_directory("sub.tty");
    keys("d");
    ASSERT_FALSE(run(tools::fileMenu));
    EXPECT_EQ(row(2, 10, 25), " Files salvati: ");
    EXPECT_EQ(colourAt(2, 10), highlightColour());
    EXPECT_EQ(colourAt(5, 1), textColour());
    EXPECT_EQ(textRow(1), "");
    EXPECT_EQ(textRow(3), "");
    EXPECT_EQ(textRow(4), "");  // the directory line, erased
    EXPECT_EQ(row(5, 1, 72),
              "alpha   .tty      beta    .tty      gamma   .tty      sub     .tty<DIR> ");
    EXPECT_EQ(textRow(6), "");  // the free-space line, erased
    EXPECT_TRUE(atMenu());
}

TEST_F(FileMenuTest, DirWithNoMatchLeavesOnlyTheTitle) {
    writeFile("other.txt", "x");
    keys("D");
    ASSERT_FALSE(run(tools::fileMenu));
    // The listing prints its directory line on row 4 even when nothing matches, so that row has to
    // be blanked in this case too.
    for (int r = 1; r <= 20; ++r)
        EXPECT_EQ(textRow(r), r == 2 ? "          Files salvati:" : "") << r;
}

TEST_F(FileMenuTest, LongDirScrollsAndTheBlanksFallOnEntries) {
    for (int i = 0; i < 80; ++i)
        writeFile("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tty", "x");
    keys("d");
    ASSERT_FALSE(run(tools::fileMenu));
    EXPECT_EQ(row(4, 1, 16), std::string(16, ' '));
    EXPECT_EQ(row(4, 19, 36), "f21     .tty      ");
    EXPECT_EQ(row(18, 1, 18), "f76     .tty      ");
    EXPECT_EQ(textRow(19), "");  // the free-space line, erased
}

// The rows follow from the scrolling: n items put the cursor on row n + 1, and a 20-row window has
// by then lost n - 19 lines. With 28 items nine are gone, so row 1 shows item 10, item 28 is on
// row 19 and the pause text takes row 20.
struct PauseCase {
    const char* name;
    int items;
    int keysGiven;   // keys for the pauses
    bool atPause;    // still waiting in a pause when the keys run out
    int firstShown;  // the item on row 1
    int lastShown;
    int lastRow;  // the row of the last item shown
};
// GoogleTest finds this function by argument-dependent lookup and prints the name instead of the
// bytes of the struct.
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

// The pause comes right after item 18, 28 or 38, even if the file ends there: 18 items without a
// key stop in the pause, and with one key they reach the menu.
const PauseCase kPauseCases[] = {
    {"SeventeenItemsNeverPause", 17, 0, false, 1, 17, 17},
    {"FirstPauseAfterEighteenItems", 18, 0, true, 1, 18, 18},
    {"EighteenItemsPauseOnceThenEnd", 18, 1, false, 1, 18, 18},
    {"SecondPauseAfterTenMore", 28, 1, true, 10, 28, 19},
    {"TwentyEightItemsPauseTwiceThenEnd", 28, 2, false, 10, 28, 19},
    {"ThirdPauseAfterTenMore", 38, 2, true, 20, 38, 19},
};

class PauseCases : public FileMenuTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseCases, ShowFilePausesAfter18ThenEvery10Items) {
    const PauseCase& c = GetParam();
    writeFile("items.tty", numberedItems(c.items));
    keys("s");
    keys("items\r");
    // Each Esc must be taken by a pause. One too many would reach the menu and make it return, so
    // the ASSERT_FALSE below also checks the number of pauses.
    keys(std::string(static_cast<std::size_t>(c.keysGiven), char(27)));  // Esc continues too
    ASSERT_FALSE(run(tools::fileMenu));
    EXPECT_EQ(atMenu(), !c.atPause);
    EXPECT_EQ(textRow(1), itemText(c.firstShown));
    EXPECT_EQ(textRow(c.lastRow), itemText(c.lastShown));
    const int below = c.lastRow + 1;
    if (c.atPause) {
        EXPECT_EQ(row(below, 1, 17), kPause);
        EXPECT_EQ(colourAt(below, 1), highlightColour());
        // The prompt stays on row 24 during a pause, with the extension added to the name that was
        // typed.
        EXPECT_EQ(row(24, 5, 37), " File da visualizzare ? items.tty");
    } else if (below <= 20) {
        // After 18 or 28 items this row held the pause text, which must be gone once its key has
        // been given.
        EXPECT_EQ(textRow(below), "");
    }
}

INSTANTIATE_TEST_SUITE_P(FileMenu, PauseCases, ::testing::ValuesIn(kPauseCases),
                         testing_support::CaseName{});

TEST_F(FileMenuTest, ShowFileShowsASavedFileLineByLine) {
    // The file comes from the save tool itself, so this also checks that both tools turn the same
    // short name into the same file. Its ten lines stay below the 18 that bring a pause.
    receive("RYRY\nONE, TWO");
    keys("log\r");
    ASSERT_TRUE(run(tools::saveToFile));
    keys("slog\r");
    ASSERT_FALSE(run(tools::fileMenu));
    const std::vector<std::string> expected = {"----- Ombra Strumentale -----",
                                               " 50.00 Baudot - 66 wpm",
                                               " 12-20-2026   14:05:09",
                                               "-----------------------------",
                                               "",
                                               "RYRY",
                                               "ONE, TWO",
                                               "",
                                               " -----FINE----",
                                               ""};
    for (int r = 1; r <= 20; ++r)
        EXPECT_EQ(textRow(r), r <= static_cast<int>(expected.size()) ? expected[r - 1] : "") << r;
    EXPECT_EQ(colourAt(1, 1), textColour());
    EXPECT_EQ(fake.screen.cursorRow(), 24);
    EXPECT_TRUE(atMenu());
}

TEST_F(FileMenuTest, ShowFileShowsAnyBytesAsGlyphs) {
    // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
    // and C and D are hex digits.
    writeFile("bin.tty",
              "\x80\xB0\xDB\x01Z\r\n\xFF\r\nAB\x1A"
              "CD");
    keys("Sbin\r");
    ASSERT_FALSE(run(tools::fileMenu));
    EXPECT_EQ(textRow(1), "\x80\xB0\xDB\x01Z");
    EXPECT_EQ(textRow(2), "\xFF");
    EXPECT_EQ(textRow(3), "AB");  // byte 26 ends the file
    EXPECT_EQ(textRow(4), "");
    EXPECT_TRUE(atMenu());
}

// A file that is not there says so; one that is there but cannot be read says why.
TEST_F(FileMenuTest, ShowFileThatCannotBeOpenedSaysWhy) {
    std::filesystem::create_directory("folder.tty");
    // A plain blocking open of a FIFO for reading waits for a writer, and none comes here. The
    // tool has to turn the pipe down without such an open, or the test would hang.
    ASSERT_EQ(::mkfifo("pipe.tty", 0600), 0);
    writeFile("secret.tty", "SECRET");
    std::filesystem::permissions("secret.tty", std::filesystem::perms::none);
    // Root reads a file without permissions: that case is for other users only.
    const bool unreadable = !std::ifstream("secret.tty").is_open();
    struct Case {
        const char* name;
        std::string shown;
    };
    const std::string cannot = "    Il file non si puo' leggere: ";
    // A path through a folder that does not exist gets the same message as an absent file; the
    // other cases exist and each get their own reason.
    for (const Case& c :
         {Case{"absent", std::string(kMissing)}, Case{"no dir/x", std::string(kMissing)},
          Case{"folder", cannot + "e' una cartella   "},
          Case{"pipe", cannot + "non e' un file regolare   "},
          Case{"secret", cannot + "accesso negato   "}}) {
        SCOPED_TRACE(c.name);
        if (std::string_view(c.name) == "secret" && !unreadable) continue;
        // Show and print must give the same message, on row 3 of an emptied window. The job count
        // after the loops confirms that no refused file became a print job.
        for (const char* action : {"s", "p"}) {
            keys(action);
            keys(std::string(c.name) + "\r");
            ASSERT_FALSE(run(tools::fileMenu));
            EXPECT_EQ(row(3, 1, static_cast<int>(c.shown.size())), c.shown);
            EXPECT_EQ(colourAt(3, 1), highlightColour());
            EXPECT_EQ(textRow(1), "");
            EXPECT_TRUE(atMenu());
        }
    }
    EXPECT_EQ(fake.printer.jobs, 0);
}

TEST_F(FileMenuTest, EmptyNameReturnsToTheMenuWithTheWindowUnchanged) {
    for (char action : {'s', 'p'}) {
        SCOPED_TRACE(action);
        // Row 1 would lose its title if the window were cleared, so it is noted before each run
        // and compared afterwards.
        const std::string title = row(1);
        key(platform::Key(action));
        keys("\r");
        ASSERT_FALSE(run(tools::fileMenu));
        EXPECT_EQ(row(1), title);
        EXPECT_TRUE(atMenu());
        EXPECT_EQ(fake.printer.jobs, 0);
    }
}

TEST_F(FileMenuTest, EscAfterShowFilePutsTheReceivedTextAndTitleBack) {
    fake.screen.setWindow(1, 20);
    fake.screen.locate(5, 1);
    fake.screen.print("received");
    // Showing the file overwrites row 1 as well, so the title must come back from the saved window
    // along with the received text.
    const std::string title = row(1);
    writeFile("items.tty", numberedItems(3));
    keys("sitems\r");
    key(kEscKey);
    ASSERT_TRUE(run(tools::fileMenu));
    EXPECT_EQ(row(5, 1, 8), "received");
    EXPECT_EQ(row(1), title);
    EXPECT_NE(title.find("OMBRA"), std::string::npos);
    EXPECT_EQ(colourAt(5, 1), textColour());
    EXPECT_FALSE(t.window.saved);
}

// Each line of the file shown and printed whole, as it stands: commas, double quotes
// and blanks kept, an empty line as an empty line, whatever ends it (CR LF, CR, LF).
TEST_F(FileMenuTest, ShowAndPrintKeepEachLineAsItStands) {
    const std::vector<std::string> lines = {
        "MAR LIGURE: VENTI DA NORD-OVEST FORZA 4-5, MARE MOSSO.",
        "\"QUOTED\" TEXT, AND MORE",
        "   INDENTED, WITH A COMMA ,",
        "",
        "\"OPEN QUOTE, NEVER CLOSED",
        "LAST, WITHOUT A LINE END"};
    // The lines end with CR LF, CR, LF, CR LF, CR LF and nothing, in that order. Taking a CR LF as
    // two line ends would add empty lines and shift the rest.
    writeFile("bulletin.tty", lines[0] + "\r\n" + lines[1] + "\r" + lines[2] + "\n" + lines[3] +
                                  "\r\n" + lines[4] + "\r\n" + lines[5]);
    keys("sbulletin\r");
    keys("pbulletin\r");
    ASSERT_FALSE(run(tools::fileMenu));
    // The paper feed adds empty lines after the text, so only the first six lines are compared.
    EXPECT_EQ(std::vector<std::string>(fake.printer.lines.begin(), fake.printer.lines.begin() + 6),
              lines);
    // Printing empties the text window, so the file is shown once more before its rows are read.
    keys("sbulletin\r");
    ASSERT_FALSE(run(tools::fileMenu));
    // Whole rows are compared, so that a lost leading blank or something left behind the text
    // would be noticed.
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(row(r), lines[r - 1] + std::string(80 - lines[r - 1].size(), ' ')) << r;
}

TEST_F(FileMenuTest, PrintFileSendsTheLinesThenFiveEmptyLines) {
    writeFile("msg.tty", "ONE\r\nTWO, THREE\r\n");
    writeFile("empty.tty", "");
    keys("pmsg\r");
    keys("Pempty\r");
    ASSERT_FALSE(run(tools::fileMenu));
    // Two lines and five empty ones, then no lines and five empty ones: 12 in all. An empty file
    // is still a print job of its own.
    EXPECT_EQ(fake.printer.lines, (std::vector<std::string>{"ONE", "TWO, THREE", "", "", "", "", "",
                                                            "", "", "", "", ""}));
    EXPECT_EQ(fake.printer.jobs, 2);
    EXPECT_EQ(fake.console.beeps, 0);
    for (int r = 1; r <= 20; ++r) EXPECT_EQ(textRow(r), "") << r;  // no progress display
    EXPECT_TRUE(atMenu());
}

TEST_F(FileMenuTest, PrintFileOfAMissingFileStartsNoPrint) {
    keys("pabsent\r");
    ASSERT_FALSE(run(tools::fileMenu));
    EXPECT_EQ(row(3, 1, 29), kMissing);
    EXPECT_EQ(fake.printer.jobs, 0);
}

TEST_F(FileMenuTest, PrinterErrorIsShownOnThePromptLine) {
    writeFile("msg.tty", numberedItems(3));
    fake.printer.failAtLine = 0;
    keys("pmsg\r");
    ASSERT_FALSE(run(tools::fileMenu));  // waiting for the key after the message
    // The message, then the printer's reason.
    const std::string shown = " Errore su stampante !!!! stampante non pronta";
    // The message is filled with blanks to 73 columns, 5 to 77, which wipes the prompt and the
    // typed name from the line.
    EXPECT_EQ(row(24, 5, 77), shown + std::string(73 - shown.size(), ' '));
    EXPECT_EQ(colourAt(24, 5), (platform::Colour{7, 1}));
    EXPECT_EQ(fake.console.beeps, 1);
    // The fake's list leaves out the line that failed, so it cannot tell what was tried;
    // ScriptedPrinter below records attempts instead.
    EXPECT_TRUE(fake.printer.lines.empty());
}

// A printer that records every line asked of it and fails where it is told to.
class ScriptedPrinter : public platform::Printer {
  public:
    platform::Result begin() override {
        ++begins;
        return failBegin ? platform::Result::failure(platform::Failure::PrinterNotReady, "/dev/lp0")
                         : platform::Result::success();
    }
    // The line is recorded before the check, so a failed attempt counts too. With failFromLine at
    // 1 the first call has size 1 and succeeds, the second has size 2 and fails, and so does each
    // later one, the paper feed included.
    platform::Result printLine(std::string_view line) override {
        attempts.emplace_back(line);
        if (failFromLine && static_cast<int>(attempts.size()) > *failFromLine) return lineFailure;
        return platform::Result::success();
    }
    platform::Result end() override {
        ++ends;
        return failEnd
                   ? platform::Result::failure(platform::Failure::CupsRefused, {}, "job refused")
                   : platform::Result::success();
    }
    bool failBegin = false;
    std::optional<int> failFromLine;  // 0-based
    bool failEnd = false;
    platform::Result lineFailure = platform::Result::failure(platform::Failure::PrinterNotReady);
    std::vector<std::string> attempts;
    int begins = 0;
    int ends = 0;
};

// The attempts are the lines expected to reach printLine, whether they succeed or not.
struct PrinterFailure {
    const char* name;
    bool failBegin;
    std::optional<int> failFromLine;
    bool failEnd;
    std::vector<std::string> attempts;
};
void PrintTo(const PrinterFailure& c, std::ostream* os) { *os << c.name; }

// Has to stand before kPrinterFailures, which uses it in its initialiser: such globals in one file
// are initialised in the order of their definitions.
const std::vector<std::string> kFeed(5, "");
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A failed line is the last one taken from the file, and a failed begin lets none through, but the
// five feed lines follow in each case. The last case fails twice and must still be reported once.
const PrinterFailure kPrinterFailures[] = {
    {"FailsOnTheFirstLine", false, 0, false, std::vector<std::string>{"I01"} + kFeed},
    {"FailsOnALaterLine", false, 1, false, std::vector<std::string>{"I01", "I02"} + kFeed},
    {"CannotStart", true, std::nullopt, false, kFeed},
    {"FailsAtTheEnd", false, std::nullopt, true,
     std::vector<std::string>{"I01", "I02", "I03"} + kFeed},
    {"FailsOnALineAndAtTheEnd", false, 1, true, std::vector<std::string>{"I01", "I02"} + kFeed},
};

// A second terminal on the same fake screen and console, with only the printer exchanged. Members
// are built in the order declared, so printer must come before printerIo and printerIo before pt;
// startUp runs once all three exist.
class PrinterFailures : public FileMenuTest, public ::testing::WithParamInterface<PrinterFailure> {
  public:
    PrinterFailures() { shell::startUp(pt); }
    ScriptedPrinter printer;
    platform::Platform printerIo{fake.screen, fake.console, fake.serial,
                                 fake.uart,   printer,      fake.clock};
    shell::Terminal pt{printerIo, desc};
};

TEST_P(PrinterFailures, AreReportedOnceAndThePaperIsStillFed) {
    const PrinterFailure& c = GetParam();
    printer.failBegin = c.failBegin;
    printer.failFromLine = c.failFromLine;
    printer.failEnd = c.failEnd;
    writeFile("msg.tty", numberedItems(3));
    keys("pmsg\r");
    keys("k");  // ends the wait after the message
    // The fixture's run is not used because the tool must work on pt. The lambda's value arrives
    // only if fileMenu returns; here the script ends at the menu first, so there is none.
    const bool returned = testing_support::untilScriptEnds([&] {
                              tools::fileMenu(pt);
                              return true;
                          }).has_value();
    EXPECT_FALSE(returned);
    EXPECT_TRUE(atMenu());
    EXPECT_EQ(fake.console.beeps, 1);
    EXPECT_EQ(printer.attempts, c.attempts);
    // One begin and one end in each case: the job is closed even when it could not be started, and
    // it is not tried again.
    EXPECT_EQ(printer.begins, 1);
    EXPECT_EQ(printer.ends, 1);
}

// A reason longer than the prompt line is fitted to it without cutting a word: a long
// path gives way from the left, a bracket goes whole; the frame is left alone.
TEST_F(FileMenuTest, APrinterReasonIsFittedToThePromptLine) {
    const struct {
        const char* what;
        platform::Result failure;
        std::string shown;
    } cases[] = {
        {"a long device path",
         platform::Result::systemFailure(EACCES, "/home/operatore/laboratorio/radio/stampanti/lp0"),
         " Errore su stampante !!!! accesso negato: .../radio/stampanti/lp0"},
        {"a bracket that does not fit",
         platform::Result::failure(platform::Failure::CupsSilent,
                                   "/tmp/a/very/long/path/to/the/socket/of/the/scheduler", "5"),
         " Errore su stampante !!!! nessuna risposta da CUPS in 5 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own printer and terminal, built in this order because each is passed
        // to the next. The screen and the console are shared, so beeps add up over the cases.
        ScriptedPrinter printer;
        printer.failFromLine = 0;
        printer.lineFailure = c.failure;
        platform::Platform printerIo{fake.screen, fake.console, fake.serial,
                                     fake.uart,   printer,      fake.clock};
        shell::Terminal pt{printerIo, desc};
        shell::startUp(pt);
        // Columns 78 to 80 lie just past the message area. They are read after startUp and must be
        // the same once the message has been shown.
        const std::string frame = row(24, 78, 80);
        writeFile("msg.tty", numberedItems(3));
        keys("pmsg\r");
        // No key is scripted after the name, so the script ends while the message is still on the
        // line; a further key would bring the menu back over it.
        EXPECT_THROW(tools::fileMenu(pt), platform::fake::ScriptEnd);  // waiting for the key
        std::string shown = c.shown;
        shown.resize(73, ' ');
        EXPECT_EQ(row(24, 5, 77), shown);
        EXPECT_EQ(row(24, 78, 80), frame);
    }
    // One beep for each of the two cases.
    EXPECT_EQ(fake.console.beeps, 2);
}

INSTANTIATE_TEST_SUITE_P(FileMenu, PrinterFailures, ::testing::ValuesIn(kPrinterFailures),
                         testing_support::CaseName{});

}  // namespace
}  // namespace tools_test
