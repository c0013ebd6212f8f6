/*
 * Feeds scripted keys to the installer on the fake platform, then checks the screen, the bell
 * count and the colour file it leaves. A test queues its whole script first and calls run()
 * afterwards. An empty result means the installer was still waiting for a key, so the screen can
 * be examined at that very wait; an Outcome means Esc or a failed save ended it. The parameterised
 * suites cover value entry, the choice of terminal, the confirmation and failed saves, and the
 * plain tests cover layout and the cycle from one save to the next.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "colore_fixture.hpp"
#include "support/file_size_limit_child.hpp"

namespace colore::testing {
namespace {

using platform::Cell;
using platform::Colour;
using platform::Key;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// 34 characters long and shown from column 2, so it ends at column 35 and the answer is echoed
// from column 36.
const std::string kChoicePrompt = "Seleziona: < A >scii < B >audot ? ";
// In the order the values are asked, which is also the order of summary rows 14 to 18 and of the
// lines in the file. Each label is 20 characters wide, which puts the value in columns 21 and 22.
const std::string kLabels[5] = {" FONDO SCHERMO .....", " FONDO EVIDENZIATE..",
                                " COLORE MENU'.......", " COLORE TESTO.......",
                                " FONDO MARCATO ....."};

// The text must not be longer than width: the subtraction is unsigned and would wrap round to a
// huge count.
std::string padded(const std::string& text, std::size_t width = 80) {
    return text + std::string(width - text.size(), ' ');
}

// ---- values -------------------------------------------------------------------

enum class Refusal { None, Bell, Redo };

struct ValueCase {
    const char* name;
    // Index from 0 to 4 into kLabels; it also gives the summary row, 14 + entry, and the line of
    // the file.
    int entry;
    std::string typed;  // keys before Enter
    Refusal refusal;
    std::string shown;    // summary value, columns 21 and 22 (for a refused entry: of "3")
    std::string written;  // the entry's line in the file (for a refused entry: "3")
};
// GoogleTest finds this by the argument's type, so it must stay in the namespace of the struct. A
// failure then prints the case name instead of raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ValueEntry : public ColoreTest, public ::testing::WithParamInterface<ValueCase> {};

// The entry under test gets the typed text, and "3" after a refusal; the others 1.
TEST_P(ValueEntry, IsCheckedShownAndWrittenAsTyped) {
    const ValueCase& c = GetParam();
    type("B");
    std::vector<std::string> lines(5, "1");
    // For the case "8" at entry 0 the script is 8, Enter, 3, Enter and then four times 1 and
    // Enter, and the file must hold 3, 1, 1, 1, 1.
    for (int j = 0; j < 5; ++j) {
        if (j != c.entry) {
            enter("1");
            continue;
        }
        enter(c.typed);
        // A refused value is asked again for the same entry. Without this extra answer the next
        // "1" would fill that entry, and the script would run out before the confirmation.
        if (c.refusal != Refusal::None) enter("3");
        lines[j] = c.written;
    }
    type("s");
    ASSERT_FALSE(run());  // waiting for a key after the save

    // The two refusals differ here: a value out of range rings, while a line of several fields
    // shows a message on row 23 and stays silent.
    EXPECT_EQ(fp.console.beeps, c.refusal == Refusal::Bell ? 1 : 0);
    EXPECT_EQ(screen.rowText(14 + c.entry, 1, 22), kLabels[c.entry] + c.shown);
    if (c.refusal == Refusal::Redo) {
        EXPECT_EQ(screen.rowText(23), padded("Ricominciare da capo"));
    }
    EXPECT_EQ(fileText("ttycol.val"), crlfLines(lines));
}

// The summary shows the rounded number and the file keeps the text: 2.5 is shown as 2 and written
// as 2.5. The range is judged before rounding, since -0.2 is refused although it would round to 0.
// Quotes keep a leading blank, and keep a comma from splitting the line, so "1,5" in quotes rings
// instead of asking to start again. In the Esc case the literal is split because the 4 would
// otherwise be read as one more hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueEntry,
    ::testing::Values(ValueCase{"EmptyLineIsZero", 0, "", Refusal::None, " 0", ""},
                      ValueCase{"LeadingZeroKeptInFile", 0, "07", Refusal::None, " 7", "07"},
                      ValueCase{"BackgroundLimitAccepted", 0, "7", Refusal::None, " 7", "7"},
                      ValueCase{"ForegroundLimitAccepted", 2, "31", Refusal::None, "31", "31"},
                      ValueCase{"AboveBackgroundLimit", 0, "8", Refusal::Bell, " 3", "3"},
                      ValueCase{"FractionAboveLimit", 0, "7.5", Refusal::Bell, " 3", "3"},
                      ValueCase{"AboveForegroundLimit", 3, "32", Refusal::Bell, " 3", "3"},
                      ValueCase{"FractionWrittenAsTyped", 0, "6.5", Refusal::None, " 6", "6.5"},
                      ValueCase{"HalfRoundsToEven", 1, "2.5", Refusal::None, " 2", "2.5"},
                      ValueCase{"FractionRoundsToNearest", 4, "2.7", Refusal::None, " 3", "2.7"},
                      ValueCase{"Exponent", 2, "1.2e1", Refusal::None, "12", "1.2e1"},
                      ValueCase{"TextWithoutNumberIsZero", 1, "rosso", Refusal::None, " 0",
                                "rosso"},
                      ValueCase{"NumberBeforeText", 3, "12 verde", Refusal::None, "12", "12 verde"},
                      ValueCase{"NegativeRefused", 4, "-1", Refusal::Bell, " 3", "3"},
                      ValueCase{"SmallNegativeRefused", 2, "-0.2", Refusal::Bell, " 3", "3"},
                      ValueCase{"SeveralFieldsRefused", 0, "1,2", Refusal::Redo, " 3", "3"},
                      ValueCase{"EmptySecondFieldRefused", 3, "4,", Refusal::Redo, " 3", "3"},
                      ValueCase{"OuterBlanksDropped", 2, "  12  ", Refusal::None, "12", "12"},
                      ValueCase{"QuotesRemoved", 3, "\" 9\"", Refusal::None, " 9", " 9"},
                      ValueCase{"QuotedCommaRefused", 1, "\"1,5\"", Refusal::Bell, " 3", "3"},
                      ValueCase{"BackspaceEdits", 1, "8\b5", Refusal::None, " 5", "5"},
                      ValueCase{"EscWipesTheLine", 0,
                                "9\x1b"
                                "4",
                                Refusal::None, " 4", "4"}),
    testing_support::CaseName{});

// An empty line counts as 0 on the screen but is written as it was typed, so the file is five bare
// line ends and not five zeros.
TEST_F(ColoreTest, EnterAloneEverywhereWritesFiveEmptyLines) {
    type("B");
    enterAll({"", "", "", "", ""});
    type("S");
    ASSERT_FALSE(run());
    EXPECT_EQ(fileText("ttycol.val"), "\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(ColoreTest, SummaryRowsShowLabelsAndValuesInPanelColours) {
    type("B");
    enterAll({"", "07", "31", "6.5", "rosso"});
    ASSERT_FALSE(run());  // waiting at the confirmation
    const std::string values[5] = {" 0", " 7", "31", " 6", " 0"};
    for (int j = 0; j < 5; ++j) {
        // The whole row is compared, so text left over after column 22 fails the test as well.
        EXPECT_EQ(screen.rowText(14 + j), padded(kLabels[j] + values[j])) << "entry " << j;
        EXPECT_EQ(screen.cell(14 + j, 22).colour, (Colour{15, 1}));
    }
    EXPECT_EQ(screen.rowText(22), padded("CONFERMI ?(S/N) "));
    EXPECT_FALSE(fileText("ttycol.val"));  // nothing is written before the answer
}

TEST_F(ColoreTest, PromptAndFieldInputOnRow22) {
    type("B");
    ASSERT_FALSE(run());  // waiting in the first value's line input
    EXPECT_EQ(screen.rowText(22), padded(" FONDO SCHERMO .....(0..7)...? "));
    EXPECT_EQ(screen.cursorRow(), 22);
    // The prompt is 31 characters long: the label's 20, the range's 6, then "...?" and a blank.
    // Input therefore starts at column 32.
    EXPECT_EQ(screen.cursorColumn(), 32);
    EXPECT_TRUE(screen.cursorVisible());
}

TEST_F(ColoreTest, RefusedValueIsAskedAgainFromAClearedPromptLine) {
    type("B");
    enter("9");
    ASSERT_FALSE(run());
    EXPECT_EQ(fp.console.beeps, 1);
    // The row equals a fresh prompt, so the refused 9 is no longer at column 32.
    EXPECT_EQ(screen.rowText(22), padded(" FONDO SCHERMO .....(0..7)...? "));
    EXPECT_EQ(screen.rowText(14), std::string(80, ' '));  // not yet in the summary
}

// ---- choice of terminal -------------------------------------------------------

struct ChoiceCase {
    const char* name;
    // Only the keys for the choice itself; the test adds the five values and the confirmation.
    std::vector<Key> keys;
    int beeps;
    std::string file;
    std::string otherFile;
    std::string shown;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Choice : public ColoreTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choice, SelectsTheTerminalAndItsFile) {
    const ChoiceCase& c = GetParam();
    // Sent one by one as Key objects, because a function key cannot be put in a string of
    // characters for type().
    for (const Key& key : c.keys) fp.console.key(key);
    enterAll({"1", "2", "3", "4", "5"});
    type("S");
    ASSERT_FALSE(run());

    EXPECT_EQ(fp.console.beeps, c.beeps);
    // The echo runs from column 36 to 35 plus its length: BAUDOT takes columns 36 to 41.
    EXPECT_EQ(screen.rowText(12, 2, 35 + static_cast<int>(c.shown.size())),
              kChoicePrompt + c.shown);
    // Five different values, so a swapped pair of lines would be noticed.
    EXPECT_EQ(fileText(c.file), crlfLines({"1", "2", "3", "4", "5"}));
    EXPECT_FALSE(fileText(c.otherFile));
    EXPECT_EQ(screen.rowText(22), padded("salvo il file : " + c.file));
}

// The scan codes of F7 and F8 are 65 and 66, the codes of 'A' and 'B', so each rings once for the
// zero and then chooses. The scan code of F1 is 59, which is neither letter, so it rings a second
// time and the "a" after it makes the choice.
INSTANTIATE_TEST_SUITE_P(
    Cases, Choice,
    ::testing::Values(
        ChoiceCase{"UpperA", {"A"}, 0, "asccol.val", "ttycol.val", "ASCII"},
        ChoiceCase{"LowerA", {"a"}, 0, "asccol.val", "ttycol.val", "ASCII"},
        ChoiceCase{"UpperB", {"B"}, 0, "ttycol.val", "asccol.val", "BAUDOT"},
        ChoiceCase{"LowerB", {"b"}, 0, "ttycol.val", "asccol.val", "BAUDOT"},
        ChoiceCase{"OtherKeyRingsThenB", {"x", "1", "B"}, 2, "ttycol.val", "asccol.val", "BAUDOT"},
        // An extended key is two characters: the zero rings, the scan code is judged next.
        ChoiceCase{
            "F7ScanCodeIsA", {platform::functionKey(7)}, 1, "asccol.val", "ttycol.val", "ASCII"},
        ChoiceCase{
            "F8ScanCodeIsB", {platform::functionKey(8)}, 1, "ttycol.val", "asccol.val", "BAUDOT"},
        ChoiceCase{"F1RingsTwice",
                   {platform::functionKey(1), "a"},
                   2,
                   "asccol.val",
                   "ttycol.val",
                   "ASCII"}),
    testing_support::CaseName{});

// ---- confirmation -------------------------------------------------------------

struct RefusalCase {
    const char* name;
    Key answer;
    std::string nextChoice;  // what the rest of the answer chose in the next cycle
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Confirmation : public ColoreTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Confirmation, AnyAnswerButYesKeepsTheFileAndStartsAgain) {
    const RefusalCase& c = GetParam();
    // Different from the five 1s entered below, so that a save made by mistake would change the
    // text.
    const std::string before = crlfLines({"2", "3", "7", "14", "5"});
    writeFile("ttycol.val", before);
    type("B");
    enterAll({"1", "1", "1", "1", "1"});
    // The confirmation takes a single key, with no Enter after it.
    fp.console.key(c.answer);
    ASSERT_FALSE(run());

    EXPECT_EQ(fileText("ttycol.val"), before);
    EXPECT_FALSE(fileText("asccol.val"));
    // A fresh cycle: empty summary, the prompt again, then whatever was chosen.
    EXPECT_EQ(screen.rowText(14), std::string(80, ' '));
    // Columns 2 to 79 are 78 characters, hence the width. With an empty nextChoice the prompt must
    // stand alone, which shows that the answer was used up by the confirmation.
    EXPECT_EQ(screen.rowText(12, 2, 79), padded(kChoicePrompt + c.nextChoice, 78));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Confirmation,
    ::testing::Values(RefusalCase{"UpperN", "N", ""}, RefusalCase{"LowerN", "n", ""},
                      RefusalCase{"Esc", "\x1b", ""}, RefusalCase{"Enter", "\r", ""},
                      // The zero answers no; the scan code 66 ('B') chooses in the next cycle.
                      RefusalCase{"F8", platform::functionKey(8), "BAUDOT"}),
    testing_support::CaseName{});

TEST_F(ColoreTest, YesOverwritesAnExistingFile) {
    // One line more than the installer writes: the 99 must be gone afterwards, so the old file is
    // replaced and not just overwritten from its start.
    writeFile("asccol.val", crlfLines({"2", "3", "7", "14", "5", "99"}));
    type("a");
    enterAll({"0", "0", "15", "15", "0"});
    type("S");
    ASSERT_FALSE(run());
    EXPECT_EQ(fileText("asccol.val"), crlfLines({"0", "0", "15", "15", "0"}));
}

// ---- screen -------------------------------------------------------------------

TEST_F(ColoreTest, TitleSamplesAndPanelBeforeTheChoice) {
    ASSERT_FALSE(run());  // waiting at the choice

    EXPECT_EQ(screen.rowText(1),
              "                  -------- RTTY: Installazione colori -------                   ");
    // ASSERT stops at the first wrong column, where EXPECT could report the same fault 80 times.
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(screen.cell(1, c).colour, (Colour{15, 5})) << c;
    EXPECT_EQ(screen.rowText(2), std::string(80, ' '));
    EXPECT_EQ(screen.cell(2, 1).colour, (Colour{7, 0}));

    // One byte fills one screen cell, so each sample is five columns wide.
    const std::string blocks(5, '\xDB');
    const std::string sampleRows[4] = {
        "         0 => " + blocks + "      1 => " + blocks + "      2 => " + blocks +
            "      3 => " + blocks,
        "         4 => " + blocks + "      5 => " + blocks + "      6 => " + blocks +
            "      7 => " + blocks,
        "         8 => " + blocks + "      9 => " + blocks + "     10 => " + blocks +
            "     11 => " + blocks,
        "        12 => " + blocks + "     13 => " + blocks + "     14 => " + blocks +
            "     15 => " + blocks,
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(screen.rowText(3 + 2 * i), padded(sampleRows[i]));
    // Four samples to a row, on rows 3, 5, 7 and 9, each 16 columns wide. For n = 6 the row is 5
    // and column is 41: the digit stands at 42 and the blocks fill 47 to 51.
    for (int n = 0; n < 16; ++n) {
        const int row = 3 + 2 * (n / 4);
        const int column = 9 + 16 * (n % 4);
        // The number keeps one fixed colour, foreground 15 on 0; the blocks alone take the colour
        // n. Column + 1 holds the last digit, also for 10 to 15.
        EXPECT_EQ(screen.cell(row, column + 1).colour, (Colour{15, 0})) << n;
        for (int b = 6; b <= 10; ++b)
            EXPECT_EQ(screen.cell(row, column + b).colour,
                      (Colour{static_cast<std::uint8_t>(n), 0}))
                << n;
    }

    EXPECT_EQ(screen.cell(11, 1), (Cell{' ', {15, 1}}));
    EXPECT_EQ(screen.rowText(12), padded(" " + kChoicePrompt));
    EXPECT_EQ(screen.cell(12, 35).colour, (Colour{15, 1}));
    EXPECT_EQ(screen.rowText(24, 60, 75), " Esc per uscire ");
    EXPECT_EQ(screen.cell(24, 60).colour, (Colour{7, 0}));
    // The hint is 16 characters long, columns 60 to 75, so the panel's own colour must return at
    // column 76.
    EXPECT_EQ(screen.cell(24, 76).colour, (Colour{15, 1}));
    EXPECT_EQ(screen.cursorRow(), 12);
    EXPECT_EQ(screen.cursorColumn(), 36);
    EXPECT_TRUE(screen.cursorVisible());
}

TEST_F(ColoreTest, ChoiceRemovesTheEscHint) {
    type("b");
    ASSERT_FALSE(run());
    EXPECT_EQ(screen.rowText(12), padded(" " + kChoicePrompt + "BAUDOT"));
    EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
    // The text check above cannot tell a blank in the hint's colours from a blank of the panel, so
    // the colours are checked too.
    for (int c = 60; c <= 79; ++c) ASSERT_EQ(screen.cell(24, c).colour, (Colour{15, 1})) << c;
}

TEST_F(ColoreTest, SaveShowsTheFileAndWaitsForAKey) {
    type("B");
    enterAll({"1", "2", "3", "4", "5"});
    type("S");
    ASSERT_FALSE(run());
    EXPECT_EQ(screen.rowText(22), padded("salvo il file : ttycol.val"));
    EXPECT_EQ(screen.rowText(24), padded(" DAI un tasto per continuare !!!!"));
    EXPECT_EQ(screen.cursorRow(), 24);
    // The message is 33 characters long, so the cursor waits just after it.
    EXPECT_EQ(screen.cursorColumn(), 34);
}

TEST_F(ColoreTest, KeyAfterSaveStartsAFreshCycle) {
    type("B");
    enterAll({"1", "2", "3", "4", "5"});
    // The S saves and the x is the key the installer waits for; it is not taken as the next
    // choice.
    type("Sx");
    ASSERT_FALSE(run());
    for (int r = 13; r <= 25; ++r) {
        // Row 24 is not blank in a new cycle because the Esc hint is back; its parts are checked
        // below.
        if (r == 24) continue;
        EXPECT_EQ(screen.rowText(r), std::string(80, ' ')) << r;
    }
    EXPECT_EQ(screen.rowText(24, 1, 59), std::string(59, ' '));
    EXPECT_EQ(screen.rowText(12), padded(" " + kChoicePrompt));
    EXPECT_EQ(screen.rowText(24, 60, 75), " Esc per uscire ");
    EXPECT_EQ(screen.cell(3, 15).colour, (Colour{0, 0}));  // colour 0's blocks redrawn
}

TEST_F(ColoreTest, EscAtTheChoiceEndsWithAClearedScreen) {
    type("\x1b");
    const auto outcome = run();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, 0);
    EXPECT_EQ(outcome->message, "");
    // Colours are compared along with the characters, so a panel wiped to blanks but still in its
    // own background would fail.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            ASSERT_EQ(screen.cell(r, c), (Cell{' ', {7, 0}})) << r << "," << c;
    EXPECT_EQ(screen.windowTop(), 1);
    EXPECT_EQ(screen.windowBottom(), 25);
    EXPECT_FALSE(fileText("ttycol.val"));
    EXPECT_FALSE(fileText("asccol.val"));
}

TEST_F(ColoreTest, EscEndsOnlyAtTheChoice) {
    type("B");
    // The first Esc leaves an empty line, and the Enter that enterAll adds accepts it as a value.
    // With the four 1s that makes the five values that lead to the confirmation.
    enterAll({"\x1b", "1", "1", "1", "1"});  // Esc in the line input wipes the line
    type(
        "\x1b"
        "\x1b");  // at the confirmation Esc answers no; then it ends the run
    const auto outcome = run();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, 0);
    EXPECT_FALSE(fileText("ttycol.val"));
}

// ---- failure ------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // Called from the test body and not when the cases are registered, so its relative paths land
    // in the test's own temporary directory.
    std::function<bool()> prepare;  // false when this system cannot set the case up
    std::string words;              // what the message says of the cause
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailure : public ColoreTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailure, EndsWithTheSystemsMessageNamingTheFile) {
    const FailureCase& c = GetParam();
    if (!c.prepare()) GTEST_SKIP() << "cannot prepare " << c.name;
    type("B");
    enterAll({"1", "2", "3", "4", "5"});
    type("S");
    const auto outcome = run();
    // A failed save must end the run by itself. Had the installer gone on to wait for a key, the
    // script would be at its end and the outcome empty.
    ASSERT_TRUE(outcome) << "the installer went on after the failure";
    EXPECT_NE(outcome->status, 0);
    EXPECT_THAT(outcome->message, StartsWith("colore: "));
    EXPECT_THAT(outcome->message, HasSubstr(c.words));
    EXPECT_THAT(outcome->message, HasSubstr("ttycol.val"));
    // Nothing was written through a link, and no temporary is left.
    EXPECT_FALSE(std::filesystem::exists("outside"));
    // The entry that prepare() made is the one name allowed here; any other would be a leftover of
    // the save.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename(), "ttycol.val");
}

// A disk that cannot take the file: no file is left, or the old one stays as it was.
TEST_F(ColoreTest, SaveThatCannotBeWrittenLeavesNoFileOrTheOldOne) {
    // Both passes share one directory, so each must leave it empty for the next.
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over an old file" : "new file");
        const std::string old = crlfLines({"2", "3", "7", "14", "5"});
        if (existed) writeFile("ttycol.val", old);
        type("B");
        enterAll({"1", "2", "3", "4", "5"});
        type("S");
        testing_support::expectInChildWithFileLimit(4, [&] {
            const auto outcome = run();
            // Gives 0 when the run ended with a failure status, and 1 when it ended normally or
            // was still waiting for a key.
            return outcome && outcome->status != 0 ? 0 : 1;
        });
        // For a new file the result must be nullopt: even an empty or partly written ttycol.val
        // would fail.
        EXPECT_EQ(fileText("ttycol.val"), existed ? std::optional<std::string>(old) : std::nullopt);
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_EQ(entry.path().filename(), "ttycol.val");
        // Removing a missing file is no error, so this also suits the pass that leaves none.
        std::filesystem::remove("ttycol.val");
    }
}

// Each case puts something other than a regular file under the name ttycol.val. The fifo also
// shows that the kind is checked before a blocking open, which would wait for a reader that never
// comes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFailure,
    ::testing::Values(
        FailureCase{"Folder", [] { return std::filesystem::create_directory("ttycol.val"); },
                    platform::systemReason(EISDIR)},
        // A link is refused, never followed: the device or the file it
        // leads to is not written.
        FailureCase{"LinkToADevice",
                    [] {
                        // With an error_code the call does not throw, so a system that cannot
                        // create the link has the case skipped and not failed.
                        std::error_code error;
                        std::filesystem::create_symlink("/dev/full", "ttycol.val", error);
                        return !error;
                    },
                    "a symbolic link"},
        FailureCase{"DanglingLink",
                    [] {
                        std::error_code error;
                        // The target does not exist, so a save that followed the link would create
                        // "outside", and the test looks for that name.
                        std::filesystem::create_symlink("outside", "ttycol.val", error);
                        return !error;
                    },
                    "a symbolic link"},
        FailureCase{"Fifo", [] { return ::mkfifo("ttycol.val", 0600) == 0; },
                    "not a regular file"}),
    testing_support::CaseName{});

}  // namespace
}  // namespace colore::testing
