#include "platform/directory.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.hpp"

namespace platform {

void PrintTo(const DirectoryEntry& e, std::ostream* os) {
    *os << e.name << '.' << e.extension << (e.isDirectory ? " <DIR>" : "");
}

namespace {

class DirectoryTest : public testing_support::InTempDir {
  protected:
    static void touch(const std::string& name) { writeBytes(name, ""); }
};

// Sorted by the whole name, byte by byte; hidden files and other cases do not match.
TEST_F(DirectoryTest, MatchesSortedWithDirectoriesMarked) {
    for (const char* name :
         {"b.tty", "a.tty", "c.asc", "A.TTY", ".hidden.tty", "x.ttyy", "a.b.tty"})
        touch(name);
    ASSERT_EQ(::mkdir("sub.tty", 0700), 0);
    const std::vector<DirectoryEntry> expected = {
        {"a.b", "tty", false}, {"a", "tty", false}, {"b", "tty", false}, {"sub", "tty", true}};
    EXPECT_EQ(matchDirectory("*.tty"), expected);
    EXPECT_EQ(matchDirectory("?.asc"), (std::vector<DirectoryEntry>{{"c", "asc", false}}));
}

// The listing names the folder it was read in and the space the disk has left.
TEST_F(DirectoryTest, ListingNamesTheFolderAndItsFreeSpace) {
    touch("a.tty");
    DirectoryListing listing;
    EXPECT_TRUE(listDirectory("*.tty", listing));
    EXPECT_EQ(listing.folder, dir_.filename().string());
    EXPECT_EQ(listing.entries, (std::vector<DirectoryEntry>{{"a", "tty", false}}));
    ASSERT_TRUE(listing.freeBytes);
    EXPECT_GT(*listing.freeBytes, 0u);
}

}  // namespace
}  // namespace platform
