/*
 * Tries TextFile on ordinary files, FIFOs, directories and devices: splitting a file into items,
 * writing and appending lines, and reporting the system's reason for a failure. The item tables go
 * through itemsOf, which writes the bytes to a file and then reads it with atEnd and readItem as a
 * caller would. Failure tests compare the Result with the expected errno value and file name.
 * createWholeFile has its own test here, and the leadingNumber tests at the end use no file at
 * all.
 */
#include "platform/text_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>

#include "shell/system_words.hpp"
#include "support/file_size_limit_child.hpp"
#include "support/temp_dir.hpp"

namespace platform {
namespace {

using namespace std::string_literals;

class TextFileTest : public testing_support::InTempDir {
  protected:
    // Every item of a file holding `bytes`, read the way the programs read: items
    // until the end-of-file test says the end.
    std::vector<std::string> itemsOf(const std::string& bytes, ItemEnd end = ItemEnd::Cr) {
        writeBytes("in.txt", bytes);
        TextFile file;
        EXPECT_TRUE(file.open("in.txt", FileMode::Read));
        std::vector<std::string> items;
        // The bound on the count stops the loop if reading makes no progress, so such a fault
        // fails the checks below and does not hang the test.
        while (!file.atEnd() && items.size() <= bytes.size()) {
            auto item = file.readItem(end);
            // While atEnd is false an item must follow, even if an empty one. The break keeps the
            // empty optional from being dereferenced.
            if (!item) {
                ADD_FAILURE() << "no item before the end";
                break;
            }
            items.push_back(*item);
        }
        EXPECT_TRUE(file.atEnd());
        EXPECT_EQ(file.readItem(), std::nullopt) << "an item after the end";
        return items;
    }
};

// The bytes are a std::string because a case may contain NUL; that case uses the s suffix, without
// which the literal would be cut at its first NUL.
struct ItemCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> items;
};

// By default a CR ends an item and takes a following LF with it, while an LF met elsewhere is
// dropped together with a CR right after it: "ab\n\rcd" reads as "abcd". A comma at the very end
// adds no item, but in "a,\r\n" the line end left after it gives an empty one. Literals with byte
// 26 are split because the hex escape would otherwise swallow the letters "def" as further digits.
const ItemCase kItemCases[] = {
    {"empty file", "", {}},
    {"one line", "abc\r\n", {"abc"}},
    {"two lines", "abc\r\ndef\r\n", {"abc", "def"}},
    {"comma ends an item", "a,b , c\r\n", {"a", "b", "c"}},
    {"comma and blank give two items", "word1, word2\r\n", {"word1", "word2"}},
    {"blanks around an item removed", "   abc   \r\n", {"abc"}},
    {"leading tabs removed, trailing tab kept", "\t \tabc \t\r\n", {"abc \t"}},
    {"blanks inside kept", "a  b\r\n", {"a  b"}},
    {"empty line is an empty item", "a\r\n\r\nb\r\n", {"a", "", "b"}},
    {"line of blanks is an empty item", "   \r\n", {""}},
    {"saved file's trailer and last line", " -----FINE----\r\n \r\n", {"-----FINE----", ""}},
    {"comma before the line end", "a,\r\n", {"a", ""}},
    {"comma at the end of the file", "a,", {"a"}},
    {"blanks after the last line", "a\r\n  ", {"a", ""}},
    {"no final CR", "abc", {"abc"}},
    {"last line without CR", "abc\r\ndef", {"abc", "def"}},
    {"last line's trailing blanks without CR", "abc  ", {"abc"}},
    {"lone CRs end items", "a\rb\r", {"a", "b"}},
    {"CR CR gives an empty item", "a\r\rb\r\n", {"a", "", "b"}},
    {"stray LF dropped", "ab\ncd\r\n", {"abcd"}},
    {"LF-only lines run together", "a\nb\n", {"ab"}},
    {"CR right after a LF dropped too", "ab\n\rcd\r\n", {"abcd"}},
    {"leading LF and CR dropped", "\n\rabc\r\n", {"abc"}},
    {"LF at the end without CR", "abc\n", {"abc"}},
    {"LF CR LF all dropped", "a\n\r\nb\r\n", {"ab"}},
    {"NUL dropped", "a\0b\r\n\0\r\n"s, {"ab", ""}},
    {"byte 26 ends the file",
     "abc\x1a"
     "def\r\n",
     {"abc"}},
    {"byte 26 alone", "\x1a", {}},
    {"byte 26 after a line",
     "abc\r\n\x1a"
     "def",
     {"abc"}},
    {"byte 26 after a comma", "a,\x1a", {"a"}},
    {"quoted item keeps commas", "\"a,b\"\r\n", {"a,b"}},
    {"quoted item keeps blanks", "\"  x  \"\r\n", {"  x  "}},
    {"quoted item keeps CR and LF", "\"a\r\nb\"\r\nc\r\n", {"a\r\nb", "c"}},
    {"blanks before the quote skipped", "   \"q\"\r\n", {"q"}},
    {"blanks and comma after the quote consumed", "\"a\"   ,b\r\n", {"a", "b"}},
    {"lone CR after the quote consumed", "\"a\"\rb", {"a", "b"}},
    {"other text after the quote is the next item", "\"a\"b\r\n", {"a", "b"}},
    {"LF after the quote starts the next item", "\"a\"\nb\r\n", {"a", "b"}},
    {"quote without its end runs to the end of file", "\"open, ended", {"open, ended"}},
    {"byte 26 inside quotes ends the file",
     "\"ab\x1a"
     "cd\"",
     {"ab"}},
    {"empty quoted item", "\"\"\r\n", {""}},
    {"quote inside an unquoted item is kept", "a\"b\"\r\n", {"a\"b\""}},
    {"bytes 128 to 255 kept", "\x80\xff\r\n", {"\x80\xff"}},
};

TEST_F(TextFileTest, ReadItemFollowsTheItemRules) {
    for (const auto& c : kItemCases) EXPECT_EQ(itemsOf(c.bytes), c.items) << c.name;
}

// With a bare LF ending items too: files written on Linux read line by line, and
// files with CR LF read as with the default rule.
const ItemCase kLfItemCases[] = {
    {"LF-only lines", "1\n4\n7\n15\n4\n", {"1", "4", "7", "15", "4"}},
    {"CR LF lines as before", "1\r\n4\r\n", {"1", "4"}},
    {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"empty LF line is an empty item", "a\n\nb\n", {"a", "", "b"}},
    {"LF CR is two ends", "a\n\rb\n", {"a", "", "b"}},
    {"blanks before the LF trimmed", "  7  \n", {"7"}},
    {"LF after the quote consumed", "\"a\"\nb\n", {"a", "b"}},
    {"quoted item still keeps LF", "\"a\nb\"\n", {"a\nb"}},
    {"comma then LF", "a,\nb\n", {"a", "", "b"}},
};

// Here an LF is an end of its own, so in "a\n\rb\n" the LF ends "a" and the CR ends an empty item,
// where the default rule would read the single item "ab".
TEST_F(TextFileTest, ReadItemWithBareLineFeedsEndingItems) {
    for (const auto& c : kLfItemCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(itemsOf(c.bytes, ItemEnd::CrOrLf), c.items);
    }
}

// Names come in CP437 codes, as typed; on disk they are UTF-8, both ways.
TEST_F(TextFileTest, NamesAreUtf8OnDisk) {
    // Code 0x82 is e with an acute accent in CP437 and C3 A9 in UTF-8. The file is looked up with
    // stat under both spellings, since reading it back through TextFile would not show which one
    // is on disk.
    TextFile written;
    ASSERT_TRUE(written.open("perch\x82.tty", FileMode::Write));
    ASSERT_TRUE(written.writeLine("x"));
    ASSERT_TRUE(written.close());
    struct stat st {};
    EXPECT_EQ(::stat("perch\xc3\xa9.tty", &st), 0) << "not in UTF-8";
    EXPECT_NE(::stat("perch\x82.tty", &st), 0) << "in CP437";

    // The opposite direction: the file is made under its UTF-8 name, C3 A8, and must be found by
    // the CP437 code 0x8A.
    writeBytes("caff\xc3\xa8.tty", "made elsewhere\r\n");
    TextFile read;
    ASSERT_TRUE(read.open("caff\x8a.tty", FileMode::Read));
    EXPECT_EQ(read.readItem(), "made elsewhere");
}

TEST_F(TextFileTest, CreateWholeFileMakesOnlyAMissingFile) {
    // The mask is fixed so that the expected mode 0644 does not depend on the user's own setting;
    // the old mask is put back afterwards.
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(createWholeFile("nuovo.val", "1\r\n2\r\n"));
    EXPECT_EQ(readBytes("nuovo.val"), "1\r\n2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat("nuovo.val", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ::umask(mask);

    // A file already there, readable or not, is left alone.
    writeBytes("vecchio.val", "7\r\n");
    // With mode 0 the file cannot be read by an ordinary user, yet the answer must still be EEXIST
    // and not a permission error.
    ASSERT_EQ(::chmod("vecchio.val", 0), 0);
    const Result again = createWholeFile("vecchio.val", "1\r\n");
    EXPECT_FALSE(again);
    EXPECT_EQ(again, Result::systemFailure(EEXIST, "vecchio.val"));
    // Read permission has to come back before readBytes can check that the contents are unchanged.
    ASSERT_EQ(::chmod("vecchio.val", 0600), 0);
    EXPECT_EQ(readBytes("vecchio.val"), "7\r\n");

    // Nothing of the temporary names stays, whatever happened.
    EXPECT_FALSE(createWholeFile("cartella-mancante/x.val", "1"));
    // The listing covers the successful call and both failed ones, so a temporary file left by any
    // of them would appear as an extra name.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename());
    // A directory iterator gives names in no particular order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"nuovo.val", "vecchio.val"}));
}

TEST_F(TextFileTest, ReadItemTakesAHugeLineWhole) {
    // The same 10 MiB line is read bare and in quotes, as the two kinds of item follow different
    // rules. The short item after them shows that reading goes on at the right byte.
    const std::string line(10 * 1024 * 1024, 'x');
    const auto items = itemsOf(line + "\r\n" + "\"" + line + "\"\r\nend");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], line);
    EXPECT_EQ(items[1], line);
    EXPECT_EQ(items[2], "end");
}

TEST_F(TextFileTest, ReadItemAcrossBlockBoundaries) {
    // Items and their CR LF falling on every side of the read blocks.
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; bytes.size() < 300'000; ++i) {
        // Lengths run from 0 to 96 and start again, so the line ends drift across the block
        // boundaries. The changing letter makes a lost, doubled or joined item visible in the
        // comparison.
        std::string item(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26));
        bytes += item + "\r\n";
        expected.push_back(item);
    }
    EXPECT_EQ(itemsOf(bytes), expected);
}

TEST_F(TextFileTest, EndOfFileIsKnownBeforeTheNextRead) {
    writeBytes("in.txt", "a\r\n");
    TextFile file;
    ASSERT_TRUE(file.open("in.txt", FileMode::Read));
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.readItem(), "a");
    // The end must be known as soon as the last CR LF is consumed. If it showed only after another
    // read, a loop that tests atEnd first would take one item too many.
    EXPECT_TRUE(file.atEnd());
    EXPECT_TRUE(file.close());
    EXPECT_TRUE(file.atEnd()) << "a closed file must end read loops";
}

TEST_F(TextFileTest, OpeningAMissingFileFailsWithTheSystemReason) {
    TextFile file;
    const Result r = file.open("missing.txt", FileMode::Read);
    EXPECT_FALSE(r);
    EXPECT_EQ(r, Result::systemFailure(ENOENT, "missing.txt"));
    EXPECT_FALSE(file.isOpen());
}

TEST_F(TextFileTest, ReadingRefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo("fifo.tty", 0600), 0);  // nobody writes: a blocking open would hang
    ASSERT_EQ(::mkdir("dir.tty", 0700), 0);
    // Each of these would harm a reader in its own way: the FIFO blocks at the open, a directory
    // has no bytes to read, and /dev/zero never ends. A refused file reports its end at once, so a
    // read loop started anyway stops.
    for (const char* name : {"fifo.tty", "dir.tty", "/dev/zero"}) {
        TextFile file;
        EXPECT_FALSE(file.open(name, FileMode::Read)) << name;
        EXPECT_FALSE(file.isOpen()) << name;
        EXPECT_TRUE(file.atEnd()) << name;
    }
}

TEST_F(TextFileTest, WritingAFifoWithoutReaderFailsAtOnce) {
    // A blocking open for writing would wait here until some reader came.
    ASSERT_EQ(::mkfifo("fifo.tty", 0600), 0);
    TextFile file;
    EXPECT_FALSE(file.open("fifo.tty", FileMode::Write));
}

TEST_F(TextFileTest, WriteTruncatesAppendAppends) {
    writeBytes("out.txt", "old contents\r\n");
    {
        TextFile file;
        // Write mode must drop the old contents, and write adds no line end, so "a," and "b" end
        // up on one line.
        ASSERT_TRUE(file.open("out.txt", FileMode::Write));
        EXPECT_TRUE(file.writeLine("1"));
        EXPECT_TRUE(file.write("a,"));
        EXPECT_TRUE(file.writeLine("b"));
        EXPECT_TRUE(file.close());
    }
    EXPECT_EQ(readBytes("out.txt"), "1\r\na,b\r\n");
    {
        TextFile file;
        // The first appended line is empty and adds just CR LF, which gives the blank line before
        // "end".
        ASSERT_TRUE(file.open("out.txt", FileMode::Append));
        EXPECT_TRUE(file.writeLine(""));
        EXPECT_TRUE(file.writeLine("end"));
    }  // the destructor closes and flushes
    EXPECT_EQ(readBytes("out.txt"), "1\r\na,b\r\n\r\nend\r\n");
}

TEST_F(TextFileTest, WritingRefusesADirectoryAndAReadFile) {
    ASSERT_EQ(::mkdir("dir.tty", 0700), 0);
    // The same object is opened again after a refused open, so a failure must leave it fit for
    // another file.
    TextFile file;
    EXPECT_FALSE(file.open("dir.tty", FileMode::Write));
    writeBytes("in.txt", "x");
    ASSERT_TRUE(file.open("in.txt", FileMode::Read));
    // The refused write must neither touch the file nor spoil the close that follows.
    EXPECT_FALSE(file.writeLine("y"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readBytes("in.txt"), "x");
}

TEST_F(TextFileTest, FullDeviceFailsTheCloseOfASmallWrite) {
    TextFile file;
    // This device can be opened, but every write to it fails with ENOSPC.
    ASSERT_TRUE(file.open("/dev/full", FileMode::Write));
    EXPECT_TRUE(file.writeLine("short"));  // still in the buffer
    // A small write succeeds while it is only buffered, so the close is the first call that can
    // report the loss. A caller that ignores its result would take the file for saved.
    const Result r = file.close();
    EXPECT_FALSE(r);
    EXPECT_EQ(r, Result::systemFailure(ENOSPC, "/dev/full"));
}

TEST_F(TextFileTest, FullDeviceFailsALargeWriteAndEveryLaterOne) {
    TextFile file;
    ASSERT_TRUE(file.open("/dev/full", FileMode::Write));
    // So many bytes cannot all wait in the buffer, and the write itself meets the error. The
    // failure then sticks: a short line that would fit in the buffer is refused as well, and so is
    // the close.
    const Result first = file.write(std::string(200'000, 'x'));
    EXPECT_FALSE(first);
    EXPECT_EQ(first, Result::systemFailure(ENOSPC, "/dev/full"));
    EXPECT_FALSE(file.writeLine("more"));
    EXPECT_FALSE(file.close());
}

// The file-size limit, in a child so that the limit cannot touch the test's own
// output. The child exits 0 when the write and the close both report EFBIG.
TEST_F(TextFileTest, FileSizeLimitIsReported) {
    // The codes 11, 12 and 13 tell which step went wrong, because a failed expectation inside the
    // child would be recorded only in the child's own memory.
    testing_support::expectInChildWithFileLimit(1000, [] {
        TextFile file;
        if (!file.open("big.tty", FileMode::Write)) return 11;
        const Result w = file.write(std::string(100'000, 'x'));  // a short write, then EFBIG
        const Result c = file.close();
        if (w != Result::systemFailure(EFBIG, "big.tty")) return 12;
        if (c != Result::systemFailure(EFBIG, "big.tty")) return 13;
        return 0;
    });
    EXPECT_EQ(readBytes("big.tty").size(), 1000u) << "the bytes up to the limit are written";
}

TEST_F(TextFileTest, MovedFileReadsOn) {
    writeBytes("in.txt", "a,b,c");
    TextFile first;
    ASSERT_TRUE(first.open("in.txt", FileMode::Read));
    EXPECT_EQ(first.readItem(), "a");
    // Bytes read ahead must move along with the descriptor: "b,c" may already be in memory after
    // the first item, and would be lost otherwise. The construction and the assignment are both
    // done in mid-file.
    TextFile second(std::move(first));
    EXPECT_EQ(second.readItem(), "b");
    TextFile third;
    third = std::move(second);
    EXPECT_EQ(third.readItem(), "c");
    EXPECT_TRUE(third.atEnd());
}

struct NumberCase {
    std::string_view text;
    double value;
};

TEST(LeadingNumber, TakesTheLeadingDecimalNumber) {
    // The exponent letter may be e or d in either case. An exponent without digits is left out, so
    // "1e+" gives 1, and a blank after the sign ends the number before it starts, so "- 5" gives
    // 0. A zero stays zero under any exponent, while "1e-400" is too small for a double and
    // becomes 0.
    const NumberCase cases[] = {
        {"", 0},
        {"abc", 0},
        {"12", 12},
        {"  12", 12},
        {"\t 7", 7},
        {"-3.5", -3.5},
        {"+7", 7},
        {"7.5", 7.5},
        {"6.5", 6.5},
        {".5", 0.5},
        {"5.", 5},
        {".", 0},
        {"-", 0},
        {"- 5", 0},
        {"12abc", 12},
        {"1 2", 1},
        {"1e3", 1000},
        {"1E3", 1000},
        {"1D2", 100},
        {"2.5d-1", 0.25},
        {"1e+2", 100},
        {"1e", 1},
        {"1e+", 1},
        {"1ex", 1},
        {"0.001e3", 1},
        {"00015", 15},
        {"15,3", 15},
        {"-0.25e1", -2.5},
        {"1e-400", 0},
        {"0e999999", 0},
        {"1e-99999999999999999999", 0},
    };
    // The comparison is exact, so a result that is off by one rounding step fails.
    for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingNumber, HugeNumbersAreInfinite) {
    const std::string manyDigits = "1" + std::string(400, '0');
    // This is 10 to the power -401, which is 0 as a double. With "e400" added it is 0.1, so the
    // exponent has to be applied to the digits before they become a double; scaling afterwards
    // would only multiply a zero.
    const std::string tinyFraction = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(leadingNumber("1e400"), HUGE_VAL);
    EXPECT_EQ(leadingNumber("-1D400"), -HUGE_VAL);
    // This exponent does not fit even in 64 bits. It must still count as huge and not wrap round
    // to a small or negative one.
    EXPECT_EQ(leadingNumber("1e99999999999999999999"), HUGE_VAL);
    EXPECT_EQ(leadingNumber(manyDigits), HUGE_VAL);
    EXPECT_EQ(leadingNumber(tinyFraction), 0.0);
    EXPECT_DOUBLE_EQ(leadingNumber(tinyFraction + "e400"), 0.1);
}

}  // namespace
}  // namespace platform
