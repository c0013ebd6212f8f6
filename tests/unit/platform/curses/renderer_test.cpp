/*
 * Runs the renderer against a fake terminal that stores the cells it is sent and counts the calls.
 * A test changes the screen model, calls update, and then compares the grid with the model or
 * checks how much was drawn. The renderer remembers what it last drew, so passes build on each
 * other and the counters are reset between the steps. A change of terminal size or of screen
 * background brings a complete redraw, and a terminal that is too small gets a message instead of
 * the screen.
 */
#include "platform/curses/renderer.hpp"

#include <gtest/gtest.h>

#include <random>

#include "shell/system_words.hpp"

namespace platform::tui {
namespace {

// A terminal as a grid of cells, counting what the renderer sends it.
struct GridSurface : Surface {
    // Rows and columns are numbered from 1 in the calls and from 0 here, hence the subtractions
    // below.
    std::array<std::array<Cell, kColumns>, kRows> cells{};
    std::vector<std::string> text;
    int puts = 0;
    int clears = 0;
    int cursorRow = 0, cursorColumn = 0;
    bool cursorVisible = false;
    // No DOS colour is -1, so this value means that the renderer has not set a background yet.
    int background = -1;

    void setScreenBackground(std::uint8_t bg) override { background = bg; }
    void clearAll() override {
        ++clears;
        // A cell that the renderer wrongly takes for already drawn keeps the question mark and
        // shows up in the comparison.
        for (auto& row : cells) row.fill(Cell{'?', {}});  // stale until drawn
        text.clear();
    }
    void put(int row, int column, const Cell& cell) override {
        ++puts;
        cells[row - 1][column - 1] = cell;
    }
    void putText(int row, int column, std::string_view t) override {
        EXPECT_EQ(column, 1);
        // Grows to the highest row written, so the size of text tells how many rows the message
        // took.
        if (static_cast<int>(text.size()) < row) text.resize(row);
        text[row - 1] = t;
    }
    void placeCursor(int row, int column, bool visible) override {
        cursorRow = row;
        cursorColumn = column;
        cursorVisible = visible;
    }
};

// The assertion leaves this function at the first wrong cell, which avoids a failure for each of
// the others. The calling test carries on.
void expectShows(const GridSurface& grid, const Screen& model) {
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            ASSERT_EQ(grid.cells[r - 1][c - 1], model.cell(r, c)) << r << "," << c;
    EXPECT_EQ(grid.cursorRow, model.cursorRow());
    EXPECT_EQ(grid.cursorColumn, model.cursorColumn());
    EXPECT_EQ(grid.cursorVisible, model.cursorVisible());
}

TEST(Renderer, DiffPassesShowTheSameScreenAsAFullRedraw) {
    Screen model;
    GridSurface grid;
    Renderer renderer(grid);
    // A fixed seed, so that a failing sequence comes back when the test is run again.
    std::mt19937 random(7);
    for (int step = 0; step < 300; ++step) {
        switch (random() % 6) {
            case 0:
                // Foregrounds up to 31 include the blinking ones, while backgrounds stop at 15.
                model.setColours(random() % 32, random() % 16);
                break;
            case 1:
                model.locate(1 + random() % kRows, 1 + random() % kColumns);
                break;
            case 2:
                // The top row is 1 to 10 and the bottom row 11 to 25, so the window is never
                // upside down.
                model.setWindow(1 + random() % 10, 11 + random() % 15);
                break;
            case 3:
                model.newline();
                break;
            case 4:
                model.showCursor(random() % 2 == 0);
                break;
            default:
                for (int n = random() % 200; n > 0; --n) model.print(random() % 256);
        }
        renderer.update(model);
        expectShows(grid, model);
    }
    // A full redraw from a blank terminal gives the same cells.
    GridSurface fresh;
    // This renderer has drawn nothing before, so its single pass cannot inherit a mistake from the
    // 300 incremental ones.
    Renderer full(fresh);
    full.update(model);
    EXPECT_EQ(fresh.cells, grid.cells);
}

TEST(Renderer, DrawsOnlyTheCellsThatChanged) {
    Screen model;
    GridSurface grid;
    Renderer renderer(grid);
    // The first pass has nothing to compare with and draws every cell. The result tells whether
    // there was anything to do, which is why the second call returns false.
    EXPECT_TRUE(renderer.update(model));
    EXPECT_EQ(grid.puts, kRows * kColumns);
    EXPECT_FALSE(renderer.pending(model));
    EXPECT_FALSE(renderer.update(model));

    grid.puts = 0;
    model.locate(22, 3);
    model.print("50.00");
    EXPECT_TRUE(renderer.update(model));
    // Five characters, five cells. The single clear is the one from the first pass, so a small
    // change does not blank the terminal.
    EXPECT_EQ(grid.puts, 5);
    EXPECT_EQ(grid.clears, 1);

    // Only the cursor's visibility changed: a pass, but no cell.
    grid.puts = 0;
    model.showCursor(false);
    EXPECT_TRUE(renderer.pending(model));
    renderer.update(model);
    EXPECT_EQ(grid.puts, 0);
    EXPECT_FALSE(grid.cursorVisible);
}

TEST(Renderer, SmallTerminalShowsTheMessageAndResizeRedrawsEverything) {
    Screen model;
    GridSurface grid;
    Renderer renderer(grid, shell::tooSmallWords);
    renderer.update(model);

    renderer.setTerminalSize(23, 80);
    EXPECT_TRUE(renderer.tooSmall());
    EXPECT_TRUE(renderer.update(model));
    // The message is shorter than 80 columns and fits on one row. The words give columns before
    // rows, the reverse of setTerminalSize.
    ASSERT_EQ(grid.text.size(), 1u);
    EXPECT_EQ(grid.text[0], "Finestra troppo piccola: servono 80x24 (ora 80x23)");
    EXPECT_FALSE(grid.cursorVisible);

    // The program goes on writing meanwhile; nothing is drawn until the size is right.
    grid.puts = 0;
    model.setColours(15, 1);
    model.clearAll();
    model.locate(8, 18);
    model.print("- Ombra -");
    // The message is already up, so changes to the model make no work for now.
    EXPECT_FALSE(renderer.update(model));
    EXPECT_EQ(grid.puts, 0);

    renderer.setTerminalSize(30, 100);
    EXPECT_FALSE(renderer.tooSmall());
    EXPECT_TRUE(renderer.update(model));
    // What was written to the model in the meantime appears in one complete redraw.
    EXPECT_EQ(grid.puts, kRows * kColumns);
    expectShows(grid, model);

    // Every resize starts from a blank terminal, even at the same size.
    grid.puts = 0;
    renderer.setTerminalSize(30, 100);
    // The model has not changed here: the resize alone is what forces the redraw.
    renderer.update(model);
    EXPECT_EQ(grid.puts, kRows * kColumns);
}

TEST(Renderer, SizesFromTwentyFourRowsAndEightyColumnsShowTheScreen) {
    struct Case {
        int rows, columns;
        bool tooSmall;
    };
    // The limit is 24 rows although the model has 25, and one missing column is as bad as one
    // missing row. Extra space does no harm.
    const Case cases[] = {{25, 80, false}, {24, 80, false}, {24, 200, false},
                          {23, 80, true},  {24, 79, true},  {23, 79, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        GridSurface grid;
        Renderer renderer(grid);
        renderer.setTerminalSize(c.rows, c.columns);
        EXPECT_EQ(renderer.tooSmall(), c.tooSmall);
    }
}

TEST(Renderer, TwentyFourRowsLeaveOutTheLastRow) {
    Screen model;
    model.locate(24, 5);
    model.print("legenda");
    model.locate(25, 1);
    model.print("cornice");
    model.locate(25, 3);  // the cursor on the row that is not there
    GridSurface grid;
    Renderer renderer(grid);
    renderer.setTerminalSize(24, 80);
    EXPECT_TRUE(renderer.update(model));
    EXPECT_EQ(grid.puts, 24 * kColumns);
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= kColumns; ++c)
            ASSERT_EQ(grid.cells[r - 1][c - 1], model.cell(r, c)) << r << "," << c;
    // Row 25 still holds the mark left by the clear. The cursor is hidden as well, because the
    // model has it on that row and there is no place to show it.
    EXPECT_EQ(grid.cells[24][0].code, '?');  // never drawn
    EXPECT_FALSE(grid.cursorVisible);

    // On a shown row the cursor is where the model has it.
    model.locate(24, 12);
    // Moving the cursor back to a shown row is enough to make it visible again.
    renderer.update(model);
    EXPECT_EQ(grid.cursorRow, 24);
    EXPECT_EQ(grid.cursorColumn, 12);
    EXPECT_TRUE(grid.cursorVisible);
}

TEST(Renderer, TellsTheScreenBackgroundAndRedrawsWhenItChanges) {
    Screen model;
    GridSurface grid;
    Renderer renderer(grid);
    renderer.update(model);
    EXPECT_EQ(grid.background, 0);

    // A window cleared in another colour does not change the screen background.
    model.setColours(15, 4);
    // A window of one row, so the clear in the new colour leaves the rest of the screen alone.
    model.setWindow(1, 1);
    model.clearWindow();
    renderer.update(model);
    EXPECT_EQ(grid.background, 0);

    model.setColours(7, 1);
    // Clearing the whole screen is what makes the current background the screen's own, here 1.
    model.clearAll();
    grid.puts = 0;
    EXPECT_TRUE(renderer.pending(model));
    renderer.update(model);
    EXPECT_EQ(grid.background, 1);
    EXPECT_EQ(grid.puts, kRows * kColumns);
    expectShows(grid, model);
}

// Lines break between words as long as they fit. At 20 columns "Finestra troppo" takes 15, and
// adding " piccola:" would make 24, so that word starts the next line.
TEST(Renderer, TooSmallMessageWrapsToTheTerminal) {
    const auto wrapped = [](int rows, int columns) {
        return tooSmallMessage(shell::tooSmallWords(rows, columns), rows, columns);
    };
    // Three rows hold three words, and the rest of the message is cut off.
    EXPECT_EQ(wrapped(3, 10), (std::vector<std::string>{"Finestra", "troppo", "piccola:"}));
    EXPECT_EQ(wrapped(20, 20), (std::vector<std::string>{"Finestra troppo", "piccola: servono",
                                                         "80x24 (ora 20x20)"}));
    EXPECT_EQ(wrapped(1, 1), (std::vector<std::string>{"F"}));
    // A word longer than the row is split: "Finestra" fills two rows of four, and nothing more
    // fits.
    EXPECT_EQ(wrapped(2, 4), (std::vector<std::string>{"Fine", "stra"}));
    // A terminal of no size gives no lines at all.
    EXPECT_TRUE(wrapped(0, 0).empty());
}

// A renderer given no words leaves a terminal that is too small blank.
TEST(Renderer, WithoutWordsASmallTerminalStaysBlank) {
    Screen model;
    GridSurface grid;
    Renderer renderer(grid);
    renderer.setTerminalSize(10, 40);
    // The pass still counts as done although no text was put.
    EXPECT_TRUE(renderer.update(model));
    EXPECT_TRUE(grid.text.empty());
}

}  // namespace
}  // namespace platform::tui
