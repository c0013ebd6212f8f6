/*
 * Checks the directory listing on a character screen: a directory line, the entries in cells of 18
 * columns, four to an 80-column line, and a line with the free bytes. Each test puts files in a
 * temporary folder, lists them by a pattern into a window of rows 1 to 20 with the cursor on row
 * 4, and reads the screen rows back. Entries therefore start on row 5, and the free-space line
 * moves down with their number. The result returned when nothing matches is checked as well.
 */
#include "tools/directory_listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "platform/directory.hpp"
#include "shell/system_words.hpp"
#include "support/temp_dir.hpp"

namespace tools {
namespace {

using platform::kColumns;
using platform::Result;

class DirectoryListingTest : public testing_support::InTempDir {
  protected:
    // An override replaces the base set-up, so it is called here, and first. The cursor position
    // fixes the row numbers in the tests: directory line on 4, first entries on 5.
    void SetUp() override {
        InTempDir::SetUp();
        screen.setWindow(1, 20);
        screen.locate(4, 1);
    }
    static void touch(const std::string& name) { writeBytes(name, ""); }
    // Rows are compared over all 80 columns, so an expected text needs its trailing blanks too;
    // resize would cut a text longer than that.
    static std::string padded(std::string text) {
        text.resize(kColumns, ' ');
        return text;
    }
    std::string directoryLine() const { return padded(" Dir " + dir_.filename().string()); }
    // The amount depends on the disk, so only the shape is checked. The index is 0-based: 35 is
    // column 36, and the 13 fixed characters leave room for 23 digits.
    void expectFreeSpaceLine(int row) const {
        static const std::regex shape(R"( [0-9]+ Byte liberi *)");
        const std::string text = screen.rowText(row);
        EXPECT_TRUE(std::regex_match(text, shape)) << '"' << text << '"';
        EXPECT_EQ(text.find_last_not_of(' '), text.find("liberi") + 5);
        EXPECT_LE(text.find_last_not_of(' '), 35u) << "the free-space line fits in 36 columns";
    }

    platform::Screen screen;
};

TEST_F(DirectoryListingTest, ListingShowsEntriesFourToALine) {
    for (const char* name : {"one.tty", "two.tty", "three.tty", "four.tty", "other.asc"})
        touch(name);
    ASSERT_EQ(::mkdir("five.tty", 0700), 0);
    EXPECT_TRUE(printDirectoryListing(screen, "*.tty"));
    EXPECT_EQ(screen.rowText(4), directoryLine());
    // A cell is the name padded to 8, the dot and extension, five columns for the folder mark and
    // one blank: 8 + 4 + 5 + 1 = 18. Folders are sorted in among the files.
    EXPECT_EQ(screen.rowText(5), padded("five    .tty<DIR> four    .tty      "
                                        "one     .tty      three   .tty      "));
    EXPECT_EQ(screen.rowText(6), padded("two     .tty      "));
    expectFreeSpaceLine(7);
    EXPECT_EQ(screen.cursorRow(), 8);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

// Four cells fill a line. Ending it once as full and once more as the last would leave row 6 empty
// and push the free-space line to row 7.
TEST_F(DirectoryListingTest, AFullLineOfEntriesEndsWithOneLineEnd) {
    for (const char* name : {"a.tty", "b.tty", "c.tty", "d.tty"}) touch(name);
    EXPECT_TRUE(printDirectoryListing(screen, "*.tty"));
    EXPECT_EQ(screen.rowText(5), padded("a       .tty      b       .tty      "
                                        "c       .tty      d       .tty      "));
    expectFreeSpaceLine(6);
    EXPECT_EQ(screen.cursorRow(), 7);
}

// The word Dir and its blanks take 5 columns, so 11 are left for the folder name. A caller that
// erases just 16 columns then leaves nothing of this line behind.
TEST_F(DirectoryListingTest, DirectoryLineFitsTheSixteenErasedColumns) {
    touch("a.tty");
    EXPECT_TRUE(printDirectoryListing(screen, "*.tty"));
    EXPECT_EQ(screen.rowText(4, 17), std::string(kColumns - 16, ' '));
}

// Names that fit 8.3 list as they always did; a longer one is shown whole over as
// many 18-column cells as it needs, and one that no longer fits the line starts the next.
TEST_F(DirectoryListingTest, LongNamesAreShownWholeOverSeveralCells) {
    for (const char* name : {"session10.tty", "session11.tty", "a.tty", "x.text",
                             "averyveryverylongname.tty", "b.tty", "c.tty", "d.tty"})
        touch(name);
    ASSERT_EQ(::mkdir("cartella lunga.tty", 0700), 0);
    EXPECT_TRUE(printDirectoryListing(screen, "*.t*"));
    // The long name has 25 characters and takes two cells, 36 columns; with one cell on either
    // side the line is full at 72.
    EXPECT_EQ(screen.rowText(5), padded("a       .tty      averyveryverylongname.tty           "
                                        "b       .tty      "));
    EXPECT_EQ(screen.rowText(6), padded("c       .tty      cartella lunga.tty <DIR>            "
                                        "d       .tty      "));
    EXPECT_EQ(screen.rowText(7), padded("session10.tty     session11.tty     x.text            "));
    expectFreeSpaceLine(8);
}

TEST_F(DirectoryListingTest, ANameWiderThanALineHasLinesOfItsOwn) {
    const std::string longName(85, 'n');
    touch("a.tty");
    touch(longName + ".tty");
    touch("o.tty");
    EXPECT_TRUE(printDirectoryListing(screen, "*.tty"));
    EXPECT_EQ(screen.rowText(5), padded("a       .tty      "));
    // The name has 89 characters with its extension: 80 on row 6 and 9 on row 7. The next entry
    // starts a new row although there is room beside the rest.
    EXPECT_EQ(screen.rowText(6), longName.substr(0, 80));
    EXPECT_EQ(screen.rowText(7), padded(longName.substr(80) + ".tty"));
    EXPECT_EQ(screen.rowText(8), padded("o       .tty      "));
}

// Names of the file system are UTF-8: shown as their CP437 codes, "?" for what the
// code page lacks and for bytes that are not UTF-8.
TEST_F(DirectoryListingTest, NamesAreShownInTheCodePage) {
    touch("caff\xc3\xa8.tty");   // caffè
    touch("\xc3\xa9t\x01.tty");  // a control character
    touch("\xe2\x82\xac.tty");   // the euro sign
    touch("l\xe8.tty");          // Latin-1, not UTF-8
    EXPECT_TRUE(printDirectoryListing(screen, "*.tty"));
    // The order follows the bytes of the file names (63, 6C, C3, E2 in hex); sorted by the codes
    // shown, the lone "?" (3F) would come first. Padding counts shown characters, not UTF-8 bytes.
    EXPECT_EQ(screen.rowText(5), padded("caff\x8a   .tty      l?      .tty      "
                                        "\x82t?     .tty      ?       .tty      "));
    EXPECT_EQ(platform::matchDirectory("caff*"),
              (std::vector<platform::DirectoryEntry>{{"caff\x8a", "tty", false}}));
}

// The directory line stays even though the listing fails; the cursor on row 5 shows that no
// free-space line followed.
TEST_F(DirectoryListingTest, NoMatchPrintsOnlyTheDirectoryLine) {
    touch("a.asc");
    const Result r = printDirectoryListing(screen, "*.tty");
    EXPECT_FALSE(r);
    EXPECT_EQ(shell::systemWords(r), "file non trovato");
    EXPECT_EQ(screen.rowText(4), directoryLine());
    EXPECT_EQ(screen.rowText(5), padded(""));
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(DirectoryListingTest, LongListingScrollsTheWindowOnly) {
    // This text lies just below the scrolling window, so a scroll that reached too far would move
    // or erase it.
    screen.setWindow(21, 25);
    screen.print("frame");
    screen.setWindow(1, 20);
    screen.locate(4, 1);
    for (int i = 0; i < 80; ++i) touch("f" + std::to_string(100 + i) + ".tty");  // 20 lines
    EXPECT_TRUE(printDirectoryListing(screen, "*.tty"));
    // 1 + 20 + 1 lines from row 4: the window scrolled six times and the cursor rests on row 20.
    EXPECT_EQ(screen.rowText(18), padded("f176    .tty      f177    .tty      "
                                         "f178    .tty      f179    .tty      "));
    expectFreeSpaceLine(19);
    EXPECT_EQ(screen.rowText(20), padded(""));
    EXPECT_EQ(screen.cursorRow(), 20);
    EXPECT_EQ(screen.rowText(21), padded("frame"));
}

}  // namespace
}  // namespace tools
