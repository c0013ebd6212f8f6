// The receive log's folder on the real file system: files appended to across runs,
// and the reason when a file cannot be written, without waiting on what is not a file.
#include "platform/posix/log_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "shell/system_words.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace platform::posix {
namespace {

namespace fs = std::filesystem;

// Sends one text through a fresh buffer and checks on every call that the buffer is empty exactly
// when the write succeeded, so a failed write keeps its text. The buffer is made with 64, and each
// text must fit for the append to pass.
Result writeText(LogFolder& folder, std::string_view name, std::string_view text) {
    PendingText pending(64);
    EXPECT_TRUE(pending.append(text));
    Result written = folder.write(name, pending);
    EXPECT_EQ(pending.empty(), written.ok()) << "what went in left the buffer";
    return written;
}

TEST(LogFolder, AppendsAcrossRunsAndNeverTruncates) {
    testing_support::TempDir dir;
    {
        LogFolder run(dir.path().string());
        ASSERT_TRUE(writeText(run, "baud-2026-12-20.log", "first run\n"));
        ASSERT_TRUE(writeText(run, "baud-2026-12-20.log", "still first\n"));
        ASSERT_TRUE(writeText(run, "baud-2026-12-21.log", "next day\n"));
    }
    // A second LogFolder on the same path plays the later run: its text must land after the two
    // earlier ones, and the file of the other day must stay untouched.
    LogFolder again(dir.path().string());
    ASSERT_TRUE(writeText(again, "baud-2026-12-20.log", "second run\n"));
    EXPECT_EQ(testing_support::readFile(dir.path() / "baud-2026-12-20.log"),
              "first run\nstill first\nsecond run\n");
    EXPECT_EQ(testing_support::readFile(dir.path() / "baud-2026-12-21.log"), "next day\n");
}

TEST(LogFolder, TellsWhyAFileCannotBeWrittenAndKeepsTheText) {
    testing_support::TempDir dir;
    // Opening a FIFO for writing blocks until a reader comes, unless the open is non-blocking.
    // With a blocking open this test would hang rather than fail.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.log").c_str(), 0600), 0);
    fs::create_directory(dir.path() / "dir.log");
    struct Case {
        const char* name;
        std::string folder;
        const char* file;
    };
    for (const Case& c : {Case{"a missing folder", (dir.path() / "nowhere").string(), "baud.log"},
                          Case{"a FIFO without a reader", dir.path().string(), "fifo.log"},
                          Case{"a directory", dir.path().string(), "dir.log"}}) {
        SCOPED_TRACE(c.name);
        LogFolder folder(c.folder);
        const Result written = writeText(folder, c.file, "text\n");
        EXPECT_FALSE(written.ok());
        // The failure names the whole path, folder and file joined by a slash, also when the
        // folder itself is missing.
        EXPECT_EQ(written.subject, c.folder + "/" + c.file);
    }
}

}  // namespace
}  // namespace platform::posix
