/*
 * Exercises a file that is read and written one byte at a time by offset, through an explicit open
 * and close. Failures come back as false or an empty optional, and the tests look at the bytes on
 * disk, by name and after the close, to confirm what was stored.
 */
#include "platform/byte_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.hpp"

namespace platform {
namespace {

using ByteFileTest = testing_support::InTempDir;

// The value is the offset modulo 256, so offset 255 holds 255 and offset 256 holds 0. Reading from
// the end backwards shows that each read goes to its own offset and does not rely on the position
// the last one left.
TEST_F(ByteFileTest, CreatesAndReadsBackEveryOffset) {
    ByteFile file;
    ASSERT_TRUE(file.open("RTTY.tmp"));
    for (int p = 0; p < 300; ++p) ASSERT_TRUE(file.writeByte(p, static_cast<std::uint8_t>(p)));
    for (int p = 299; p >= 0; --p) EXPECT_EQ(file.readByte(p), static_cast<std::uint8_t>(p));
    EXPECT_TRUE(file.close());
    const std::string bytes = readBytes("RTTY.tmp");
    ASSERT_EQ(bytes.size(), 300u);
    // Plain char may be signed, in which case 255 would compare as -1 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(bytes[255]), 255);
    EXPECT_EQ(bytes[256], '\0');
}

// Opening must not truncate: only the byte written at offset 0 changes, and the other ten stay.
TEST_F(ByteFileTest, KeepsTheContentsOfALongerFile) {
    writeBytes("RTTY.tmp", "hello world");
    ByteFile file;
    ASSERT_TRUE(file.open("RTTY.tmp"));
    EXPECT_EQ(file.readByte(4), 'o');
    EXPECT_TRUE(file.writeByte(0, 'J'));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readBytes("RTTY.tmp"), "Jello world");
}

TEST_F(ByteFileTest, ReadPastTheEndAndBadOffsetsFail) {
    ByteFile file;
    ASSERT_TRUE(file.open("RTTY.tmp"));
    ASSERT_TRUE(file.writeByte(0, 'a'));
    // With one byte in the file, offset 1 is the first one past the end.
    EXPECT_EQ(file.readByte(1), std::nullopt);
    EXPECT_EQ(file.readByte(-1), std::nullopt);
    EXPECT_FALSE(file.writeByte(-1, 'x'));
}

TEST_F(ByteFileTest, ClosedFileFails) {
    ByteFile file;
    EXPECT_FALSE(file.writeByte(0, 'a'));
    EXPECT_EQ(file.readByte(0), std::nullopt);
    ASSERT_TRUE(file.open("RTTY.tmp"));
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.writeByte(0, 'a'));
}

TEST_F(ByteFileTest, RefusesDirectoriesFifosAndDevices) {
    ASSERT_EQ(::mkdir("dir", 0700), 0);
    // Nothing holds the other end of the fifo, so an open that waited for a partner would hang the
    // test.
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    for (const char* name : {"dir", "fifo", "/dev/null"}) {
        ByteFile file;
        EXPECT_FALSE(file.open(name)) << name;
        // A refused open leaves the object closed, so a write fails just as it does before the
        // first open.
        EXPECT_FALSE(file.writeByte(0, 'a')) << name;
    }
}

}  // namespace
}  // namespace platform
