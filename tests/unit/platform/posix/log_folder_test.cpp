// The receive log's folder on the real file system: files appended to across runs,
// and the reason when a file cannot be written, without waiting on what is not a file.
#include "platform/posix/log_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "shell/system_words.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace platform::posix {
namespace {

namespace fs = std::filesystem;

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
    LogFolder again(dir.path().string());
    ASSERT_TRUE(writeText(again, "baud-2026-12-20.log", "second run\n"));
    EXPECT_EQ(testing_support::readFile(dir.path() / "baud-2026-12-20.log"),
              "first run\nstill first\nsecond run\n");
    EXPECT_EQ(testing_support::readFile(dir.path() / "baud-2026-12-21.log"), "next day\n");
}

// What stands in a day file's place and is no file to append to is refused with
// what it is, and nothing is written through it: a dangling link made no file, a
// link to a file outside left it as it was, a FIFO's reader got nothing.
TEST(LogFolder, RefusesWhatIsNoFileToAppendToAndSaysWhatItIs) {
    testing_support::TempDir dir;
    const fs::path outside = dir.path() / "outside";
    fs::create_directory(outside);
    testing_support::writeFile(outside / "kept.txt", "not the log's\n");
    const fs::path logs = dir.path() / "logs";
    fs::create_directory(logs);
    ASSERT_EQ(::mkfifo((logs / "fifo.log").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((logs / "read-fifo.log").c_str(), 0600), 0);
    const int reader = ::open((logs / "read-fifo.log").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_directory(logs / "dir.log");
    fs::create_symlink(outside / "made.txt", logs / "dangling.log");
    fs::create_symlink(outside / "kept.txt", logs / "link.log");
    struct Case {
        const char* name;
        std::string folder;
        const char* file;
        std::string reason;
    };
    const std::string at = logs.string() + "/";
    for (const Case& c : {
             Case{"a missing folder", (dir.path() / "nowhere").string(), "baud.log",
                  "cartella inesistente: " + (dir.path() / "nowhere").string()},
             Case{"a FIFO without a reader", logs.string(), "fifo.log",
                  "non e' un file regolare: " + at + "fifo.log"},
             Case{"a FIFO with a reader", logs.string(), "read-fifo.log",
                  "non e' un file regolare: " + at + "read-fifo.log"},
             Case{"a directory", logs.string(), "dir.log",
                  "non e' un file regolare: " + at + "dir.log"},
             Case{"a dangling link", logs.string(), "dangling.log",
                  "e' un collegamento simbolico: " + at + "dangling.log"},
             Case{"a link to a file", logs.string(), "link.log",
                  "e' un collegamento simbolico: " + at + "link.log"},
         }) {
        SCOPED_TRACE(c.name);
        LogFolder folder(c.folder);
        const Result written = writeText(folder, c.file, "text\n");
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(shell::systemWords(written), c.reason);
    }
    char buf[16];
    EXPECT_EQ(::read(reader, buf, sizeof buf), 0) << "no writer ever had the FIFO open long";
    ::close(reader);
    EXPECT_FALSE(fs::exists(outside / "made.txt"));
    EXPECT_EQ(testing_support::readFile(outside / "kept.txt"), "not the log's\n");
}

// The open day file is written only while it is the one at its path: what happens to
// it between two lines sends the next one to a new file there, or refuses it.
TEST(LogFolder, TheNextLineGoesToTheFileAtThePathNotToOneRemovedOrMoved) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder, const fs::path& file)> between;
        const char* refusal;  // how the second line is refused; empty: it is written
    };
    const std::vector<Case> cases = {
        {"the folder removed and made again",
         [](const fs::path& folder, const fs::path&) {
             fs::remove_all(folder);
             fs::create_directory(folder);
         },
         ""},
        {"the file moved away",
         [](const fs::path& folder, const fs::path& file) { fs::rename(file, folder / "old.log"); },
         ""},
        {"the file removed", [](const fs::path&, const fs::path& file) { fs::remove(file); }, ""},
        {"the folder removed",
         [](const fs::path& folder, const fs::path&) { fs::remove_all(folder); },
         "cartella inesistente: "},
        {"a link put in its place",
         [](const fs::path& folder, const fs::path& file) {
             fs::rename(file, folder / "old.log");
             fs::create_symlink(folder / "old.log", file);
         },
         "e' un collegamento simbolico: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        const fs::path folder = dir.path() / "log";
        const fs::path file = folder / "baud-2026-12-20.log";
        fs::create_directory(folder);
        LogFolder log(folder.string());
        ASSERT_TRUE(writeText(log, file.filename().string(), "first\n"));
        c.between(folder, file);
        const Result second = writeText(log, file.filename().string(), "second\n");
        const bool written = std::string_view(c.refusal).empty();
        const std::string words = shell::systemWords(second);
        EXPECT_EQ(second.ok(), written) << words;
        EXPECT_TRUE(words.starts_with(c.refusal)) << words;
        if (written) {
            EXPECT_EQ(testing_support::readFile(file), "second\n");
        }
        if (fs::exists(folder / "old.log")) {
            EXPECT_EQ(testing_support::readFile(folder / "old.log"), "first\n");
        }
    }
}

}  // namespace
}  // namespace platform::posix
