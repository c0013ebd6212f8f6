// Review and marking mode: the page at entry, cursor moves and their limits, scrolling,
// the marks, and leaving with the text window put back.
#include "tool_fixture.hpp"

namespace tools_test {
namespace {

using platform::extendedKey;
namespace scan = platform::scan;
using shell::kNoMark;

// Drives the review tool with scripted keys and checks what it leaves on the fake screen and in
// the receive buffer. A test fills the buffer, review() queues the keys and runs the tool until it
// waits for a key that is not there, and the assertions then read the page, the position field,
// the cursor and the marks. Buffer, screen and beep counter are shared fixture state, so text is
// loaded before the run and results are read after it. Tables cover moves and scrolling; single
// tests cover marks, leaving, refusals and unusual buffer contents.
const platform::Key kUp = extendedKey(scan::kUp);
const platform::Key kDown = extendedKey(scan::kDown);
const platform::Key kLeft = extendedKey(scan::kLeft);
const platform::Key kRight = extendedKey(scan::kRight);

// Lines "L01".."Lnn", each ended by a line break: line k starts at cell 4 (k - 1).
std::string numberedLines(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k)
        text += "L" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "\n";
    return text;
}

// Has to format the number exactly as numberedLines() does, with the zero below 10, or the scroll
// cases look for lines that were never loaded.
std::string lineText(int k) { return "L" + std::string(k < 10 ? "0" : "") + std::to_string(k); }

class ReviewTest : public ToolTest {
  public:
    // Display text with a dropped code at textEnd, so that the reorder adds no line.
    void load(std::string_view text, int receiveRow) {
        receive(text);
        // Comes after receive(), which moves textEnd. Text is added behind what the buffer already
        // holds, so a second load in one test needs a reset first.
        t.buffer.cells[t.buffer.textEnd] = 0;
        t.cursor.row = static_cast<std::int16_t>(receiveRow);
    }
    // Enter review mode, press the keys, and stop while it waits for the next one.
    void review(const std::vector<platform::Key>& pressed) {
        for (const auto& k : pressed) key(k);
        // False means the keys ran out while the tool was still asking for one; true would mean it
        // had left. A failed ASSERT returns only from this helper, so the calling test still goes
        // on to its own checks.
        ASSERT_FALSE(run(tools::reviewMode));
    }
    // The field is six characters wide, with the cell number right-aligned in four places between
    // the angle brackets: cell 18 reads ">  18<".
    std::string position() const { return row(20, 72, 77); }
    // Row first, then column, both counted from 1, as the expected pairs in the tables are.
    std::pair<int, int> cursor() const {
        return {fake.screen.cursorRow(), fake.screen.cursorColumn()};
    }
};

TEST_F(ReviewTest, ShortTextStartsAtCellZeroWithTheCursorOnTheLastCharacter) {
    // The first line and its break fill cells 0 to 8, XY and its break 9 to 11, the empty line's
    // break is 12 and PQRSTU takes 13 to 18. So textEnd is 19 and the cursor starts on U, row 4,
    // column 6.
    load("ABCDEFGH\nXY\n\nPQRSTU", 5);
    review({});
    EXPECT_EQ(textRow(1), "ABCDEFGH");
    EXPECT_EQ(textRow(2), "XY");
    EXPECT_EQ(textRow(3), "");
    EXPECT_EQ(textRow(4), "PQRSTU");
    EXPECT_EQ(position(), ">  18<");  // textEnd - 1
    EXPECT_EQ(cursor(), std::make_pair(4, 6));
    EXPECT_TRUE(fake.screen.cursorVisible());
    EXPECT_EQ(colourAt(20, 72), highlightColour());
    EXPECT_EQ(colourAt(1, 1), textColour());
    EXPECT_EQ(row(24, 5, 67),
              "\x18 \x19 \x1b \x1a  per muovere,       <I> <F> per marcare,       Esc=fine");
}

TEST_F(ReviewTest, TextEndingInALineBreakPutsTheCursorBelowTheLastLine) {
    receive("AB\nCD\n");  // the cell at textEnd is not text: no line is added
    t.cursor.row = 5;
    review({});
    EXPECT_EQ(textRow(1), "AB");
    EXPECT_EQ(textRow(2), "CD");
    EXPECT_EQ(t.buffer.textEnd, 6);
    // The cursor's row has no cell of its own, so the field shows the line break above it, which
    // is the last text cell: textEnd - 1 = 5.
    EXPECT_EQ(position(), ">   5<");
    EXPECT_EQ(cursor(), std::make_pair(3, 1));
}

TEST_F(ReviewTest, LongTextShowsNineteenLinesAboveThePositionRow) {
    // Forty lines of 4 cells make textEnd 160, and L40 starts at 4 * 39 = 156. With L40 on row 20,
    // row 1 falls to L21.
    load(numberedLines(40), 20);
    review({});
    EXPECT_EQ(textRow(1), "L21");
    EXPECT_EQ(textRow(19), "L39");
    // The cursor stands on L40, but its text is not drawn, because row 20 belongs to the position
    // field.
    EXPECT_EQ(row(20, 1, 71), std::string(71, ' '));
    EXPECT_EQ(position(), "> 156<");  // the first cell of L40
    EXPECT_EQ(cursor(), std::make_pair(20, 1));
}

// One key sequence and the place where it must end. Only the final state is checked, so the limit
// cases press more keys than the way needs: from column 6 five lefts reach column 1, and the case
// sends seven.
struct MoveCase {
    const char* name;
    std::vector<platform::Key> keys;
    std::string position;
    std::pair<int, int> cursor;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MoveCase. It makes a failure print the case name instead of raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// On the page "ABCDEFGH" / "XY" / "" / "PQRSTU" (cells 0..7, 9..10, 12, 13..18), entered
// with the cursor on U.
const MoveCase kMoveCases[] = {
    {"RightOnTheLastCharacterDoesNothing", {kRight}, ">  18<", {4, 6}},
    {"LeftMovesOneCell", {kLeft}, ">  17<", {4, 5}},
    {"LeftStopsAtColumnOne", {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}, ">  13<", {4, 1}},
    {"UpOntoAnEmptyLineShowsTheLineBreakAbove", {kUp}, ">  11<", {3, 1}},
    {"UpKeepsTheColumnPulledBack", {kUp, kUp}, ">   9<", {2, 1}},
    {"UpAtTheTopOfTheTextStops", {kUp, kUp, kUp, kUp, kUp, kUp}, ">   0<", {1, 1}},
    {"LeftAtTheTopLeftDoesNothing", {kUp, kUp, kUp, kUp, kLeft}, ">   0<", {1, 1}},
    {"RightStopsOnTheLastCharacterOfTheLine",
     {kUp, kUp, kUp, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight},
     ">   7<",
     {1, 8}},
    {"DownPullsTheColumnBackToAShorterLine",
     {kUp, kUp, kUp, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kDown},
     ">  10<",
     {2, 2}},
    {"DownBelowTheLastLineOfTheTextDoesNothing", {kDown}, ">  18<", {4, 6}},
    {"CapitalLettersActAsArrows",
     {platform::Key("K"), platform::Key("K"), platform::Key("M"), platform::Key("H"),
      platform::Key("H"), platform::Key("P")},
     ">  11<",
     {3, 1}},
    {"LowerCaseLettersAreIgnored",
     {platform::Key("h"), platform::Key("k"), platform::Key("x")},
     ">  18<",
     {4, 6}},
};

class MoveCases : public ReviewTest, public ::testing::WithParamInterface<MoveCase> {};

// The capital letters trace as K K M from cell 18 to 17, H to the empty row, H to cell 9, and P
// down to the empty row again, which shows the break above it, cell 11.
TEST_P(MoveCases, MoveTheCursorWithinTheText) {
    load("ABCDEFGH\nXY\n\nPQRSTU", 5);
    review(GetParam().keys);
    EXPECT_EQ(position(), GetParam().position);
    EXPECT_EQ(cursor(), GetParam().cursor);
    // A move stopped at a limit is silent, unlike a refused end mark, which beeps.
    EXPECT_EQ(fake.console.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Review, MoveCases, ::testing::ValuesIn(kMoveCases),
                         testing_support::CaseName{});

// Expected window and cursor after the keys. The line counts stay below 100, so each line is 4
// cells and a position divided by 4 gives the line: 76 is the start of L20.
struct ScrollCase {
    const char* name;
    int lines;
    std::vector<platform::Key> keys;
    int firstLine;  // the line drawn on row 1
    int lastLine;   // the line drawn on row 19
    std::string position;
    std::pair<int, int> cursor;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

std::vector<platform::Key> repeated(const platform::Key& k, int n) {
    return std::vector<platform::Key>(n, k);
}
// Takes the left side by value and returns it extended, so several runs of keys can be chained in
// the order they are pressed.
std::vector<platform::Key> operator+(std::vector<platform::Key> a,
                                     const std::vector<platform::Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Numbered lines entered with the receive cursor on row 20.
const ScrollCase kScrollCases[] = {
    {"UpOnRowOneScrollsBackOneLine", 40, repeated(kUp, 20), 20, 38, ">  76<", {1, 1}},
    {"UpScrollsBackToTheFirstLineAndNoFurther", 25, repeated(kUp, 30), 1, 19, ">   0<", {1, 1}},
    {"DownOnRowNineteenScrollsForwardOneLine",
     40,
     repeated(kUp, 22) + repeated(kDown, 19),
     19,
     37,
     "> 144<",
     {19, 1}},
    {"DownKeepsRowNineteenWhileFullPagesFollow",
     40,
     repeated(kUp, 22) + repeated(kDown, 21),
     21,
     39,
     "> 152<",
     {19, 1}},
    {"DownScrollsToTheLastLine",
     40,
     repeated(kUp, 22) + repeated(kDown, 22),
     22,
     40,
     "> 156<",
     {19, 1}},
    {"DownStopsOnTheRowBelowTheLastLine", 40, repeated(kDown, 4), 22, 40, "> 159<", {20, 1}},
    {"DownAfterUpFromTheTopScrollsForwardAgain",
     40,
     repeated(kUp, 20) + repeated(kDown, 19),
     21,
     39,
     "> 152<",
     {19, 1}},
};

class ScrollCases : public ReviewTest, public ::testing::WithParamInterface<ScrollCase> {};

// Entered with 40 lines, the cursor is on row 20 at L40. Nineteen ups reach row 1 at L21, and
// three more scroll until L18 is there. From that point 18 downs reach row 19 at L36, and the 19th
// scrolls to L19..L37, with the cursor at 4 * 36 = 144.
TEST_P(ScrollCases, ScrollTheWindowOneLineAtATime) {
    const ScrollCase& c = GetParam();
    load(numberedLines(c.lines), 20);
    review(c.keys);
    EXPECT_EQ(textRow(1), lineText(c.firstLine));
    EXPECT_EQ(textRow(19), lineText(c.lastLine));
    EXPECT_EQ(position(), c.position);
    EXPECT_EQ(cursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(Review, ScrollCases, ::testing::ValuesIn(kScrollCases),
                         testing_support::CaseName{});

TEST_F(ReviewTest, MarkedCellsAreDrawnOnTheMarkBackground) {
    load("ABCDEFGH\nXY\n\nPQRSTU", 5);
    // Three ups lead to cell 0 and two rights to cell 2, where the start mark goes; three more
    // rights put the end mark on cell 5. Both ends are inclusive, so columns 3 to 6 change colour.
    // Either letter case is accepted for marks.
    review(repeated(kUp, 3) + repeated(kRight, 2) + std::vector<platform::Key>{platform::Key("i")} +
           repeated(kRight, 3) + std::vector<platform::Key>{platform::Key("F")});
    EXPECT_EQ(t.buffer.markStart, 2);
    EXPECT_EQ(t.buffer.markEnd, 5);
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(colourAt(1, c), c >= 3 && c <= 6 ? markColour() : textColour());
    }
    EXPECT_EQ(textRow(1), "ABCDEFGH");
    EXPECT_EQ(position(), ">   5<");
    EXPECT_EQ(cursor(), std::make_pair(1, 6));
}

TEST_F(ReviewTest, PageUpSetsTheStartMark) {
    load("ABCDEFGH\nXY", 5);
    // The cursor enters on Y, cell 10, so one left puts the mark on X, cell 9.
    review({kLeft, extendedKey(scan::kPgUp)});
    EXPECT_EQ(t.buffer.markStart, 9);
    EXPECT_EQ(t.buffer.markEnd, kNoMark);
    EXPECT_EQ(colourAt(2, 1), markColour());
    EXPECT_EQ(colourAt(2, 2), markColour());  // every cell after an unset end mark
    EXPECT_EQ(colourAt(1, 8), textColour());
}

TEST_F(ReviewTest, StartMarkAfterTheEndMarkMarksNothing) {
    load("ABCDEFGH\nXY", 5);
    // From Y in column 2, up leads to cell 1 for the first start mark, two rights to cell 3 for
    // the end mark, and one more to cell 4, where the start mark is set again. The new start does
    // not clear the end, which leaves an empty region.
    review(repeated(kUp, 1) + std::vector<platform::Key>{platform::Key("I"), kRight, kRight,
                                                         platform::Key("f"), kRight,
                                                         platform::Key("I")});
    EXPECT_EQ(t.buffer.markStart, 4);
    EXPECT_EQ(t.buffer.markEnd, 3);
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(colourAt(1, c), textColour()) << c;
}

TEST_F(ReviewTest, RefusedEndMarkBeepsAndChangesNothing) {
    struct Case {
        const char* name;
        std::vector<platform::Key> keys;
        std::int16_t markStart;
    };
    // The end mark has to lie strictly after an existing start mark. All cases begin on U, so a
    // start mark set there is cell 18.
    const Case cases[] = {
        {"NoStartMark", {platform::Key("F")}, kNoMark},
        {"OnTheStartMark", {platform::Key("I"), platform::Key("F")}, 18},
        {"BeforeTheStartMark", {platform::Key("I"), kLeft, platform::Key("f")}, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text, marks and beeps would otherwise carry over from the case before.
        t.buffer.reset();
        fake.console.beeps = 0;
        load("ABCDEFGH\nXY\n\nPQRSTU", 5);
        review(c.keys);
        EXPECT_EQ(fake.console.beeps, 1);
        EXPECT_EQ(t.buffer.markStart, c.markStart);
        EXPECT_EQ(t.buffer.markEnd, kNoMark);
    }
}

// Cells left from before a clear can make lines longer than a row after the reorder,
// and the review cursor can then count its way past the ring. F without
// a start mark is still refused there.
TEST_F(ReviewTest, EndMarkWithoutStartMarkRefusedPastTheRing) {
    t.buffer.reset();
    for (int i = 0; i <= shell::kBufferLast; ++i) t.buffer.cells[i] = 'b';
    for (int i = 0; i < 582; ++i) t.buffer.cells[i] = 'a';
    for (int i = 4995; i <= shell::kBufferLast; ++i) t.buffer.cells[i] = shell::kLineBreak;
    t.buffer.textEnd = 582;
    t.buffer.rxWrite = t.buffer.rxRead = 582;
    t.cursor.row = 20;
    review({kRight, platform::Key("F")});
    // The four characters inside the brackets are the number, and stoi skips their leading blanks.
    // The ring has 5001 cells, so a count above 5001 matches no cell index.
    EXPECT_GT(std::stoi(position().substr(1, 4)), shell::kBufferLast + 1);
    EXPECT_EQ(fake.console.beeps, 1);
    EXPECT_EQ(t.buffer.markStart, kNoMark);
    EXPECT_EQ(t.buffer.markEnd, kNoMark);
}

TEST_F(ReviewTest, EscPutsTheTextWindowBackAndKeepsTheMarks) {
    load("ABCDEFGH\nXY", 5);
    // Something has to be on the text window before entry, since the review page covers these
    // rows, the title row included; the snapshots are compared after Esc.
    fake.screen.setWindow(1, 20);
    fake.screen.locate(5, 3);
    fake.screen.print("received");
    const std::string before = row(5);
    const std::string title = row(1);
    key(platform::Key("I"));
    key(kEscKey);
    ASSERT_TRUE(run(tools::reviewMode));
    EXPECT_TRUE(fake.console.scriptDone());
    EXPECT_EQ(row(5), before);
    EXPECT_EQ(row(1), title);
    EXPECT_NE(title.find("OMBRA"), std::string::npos);
    EXPECT_FALSE(t.window.saved);
    EXPECT_EQ(t.buffer.markStart, 10);
}

TEST_F(ReviewTest, EntryClearsOldMarksAndReordersTheBuffer) {
    // The literal is split because "\x01C" would be read as the single hexadecimal escape 1C. The
    // reorder drops the leading breaks and code 1, which leaves ABC in cells 0 to 2.
    receive(
        "\n\nAB\x01"
        "C");
    t.buffer.markStart = 1;
    t.buffer.markEnd = 2;
    review({});
    EXPECT_EQ(t.buffer.markStart, kNoMark);
    EXPECT_EQ(t.buffer.markEnd, kNoMark);
    EXPECT_EQ(textRow(1), "ABC");
    EXPECT_EQ(t.buffer.textEnd, 3);
    EXPECT_EQ(t.buffer.saveFrom, 0);
}

TEST_F(ReviewTest, FullRingWithoutLineBreaksStaysWithinTheBuffer) {
    for (int i = 0; i <= shell::kBufferLast; ++i) t.buffer.cells[i] = 'x';
    t.buffer.textWrapped = true;
    t.cursor.row = 20;
    // The closing 25 ups and 90 lefts exceed the page's rows and columns, so a cursor that keeps
    // its limits ends at row 1, column 1.
    review(repeated(kDown, 3) + repeated(kRight, 90) + repeated(kUp, 25) + repeated(kLeft, 90));
    // After a full reorder textEnd is 5001, one past the last valid index, so it cannot be used as
    // a cell index unchecked.
    EXPECT_EQ(t.buffer.textEnd, shell::kBufferLast + 1);  // every ring cell was kept
    EXPECT_EQ(row(1), std::string(80, 'x'));
    EXPECT_EQ(position(), ">   0<");
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(ReviewTest, RefusedInReceiveModeWithoutTouchingTheBuffer) {
    load("AB\nCD", 5);
    t.buffer.markStart = 1;
    t.rx.mode = shell::RxMode::On;
    const auto before = t.buffer.cells;
    keys("x");
    ASSERT_TRUE(run(tools::reviewMode));
    EXPECT_EQ(fake.console.beeps, 1);
    EXPECT_EQ(row(24, 5, 59), " Questa funzione e' utilizzabile solo nel modo OFF !!! ");
    EXPECT_EQ(t.buffer.cells, before);
    EXPECT_EQ(t.buffer.textEnd, 5);
    EXPECT_EQ(t.buffer.markStart, 1);
}

TEST_F(ReviewTest, EmptyBufferIsReportedAndTheMarksStay) {
    // The empty check comes before old marks are cleared, so this mark must survive, unlike in a
    // normal entry.
    t.buffer.markStart = 7;
    keys("x");
    ASSERT_TRUE(run(tools::reviewMode));
    EXPECT_TRUE(fake.console.scriptDone());
    EXPECT_EQ(row(24, 5, 49), " BUFFER VUOTO!!!! dai un tasto per continuare");
    EXPECT_EQ(t.buffer.markStart, 7);
    EXPECT_FALSE(t.window.saved);
}

TEST_F(ReviewTest, BufferEmptiedByTheReorderStaysInReviewUntilEsc) {
    // Four cells make the buffer count as filled at entry; only the reorder, which drops them all,
    // empties it.
    load("\n\n\x01\x02", 3);
    keys("x");  // ends the empty-buffer message
    key(kDown);
    ASSERT_FALSE(run(tools::reviewMode));
    EXPECT_TRUE(t.buffer.bufferEmpty());
    EXPECT_EQ(row(24, 5, 49), " BUFFER VUOTO!!!! dai un tasto per continuare");
    EXPECT_TRUE(t.window.saved);  // still in review mode
}

}  // namespace
}  // namespace tools_test

namespace tools_test {
namespace {

// A link in the scratch file's place: the review says so and waits for a key, then
// shows the text, which is whole.
TEST_F(ReviewTest, ScratchFileRefusedIsToldAndTheTextIsWhole) {
    std::filesystem::create_symlink("elsewhere", "RTTY.tmp");
    receive(numberedLines(1300));  // 5200 cells: the text wraps
    // The lines come to 396 + 4500 + 1806 = 6702 cells, more than the ring's 5001.
    ASSERT_TRUE(t.buffer.textWrapped);
    std::vector<std::string> shown;
    // The message has to be captured while it waits for its key, because the review prompt
    // replaces it on row 24 afterwards.
    fake.console.onWaitKey = [&] { shown.push_back(row(24, 5, 71)); };
    keys("x");
    review({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], " RTTY.tmp: e' un collegamento simbolico dai un tasto per continuare");
    EXPECT_EQ(fake.console.beeps, 1);
    // The link leads nowhere, so a write through it would have created this file.
    EXPECT_FALSE(std::filesystem::exists("elsewhere"));
    std::string last;
    for (int i = t.buffer.textEnd - 6; i < t.buffer.textEnd; ++i)
        last += static_cast<char>(t.buffer.at(i));
    EXPECT_EQ(last, "L1300\r");
}

}  // namespace
}  // namespace tools_test
