// A save that cannot be written (a full disk, the file-size limit, a device that
// takes nothing) is told on the prompt line, and leaves the save point where it was:
// the next save, elsewhere, writes exactly the text that failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include "faults_support.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

namespace fs = std::filesystem;

// Lines of text with CR LF, about 3000 bytes: more than the file-size limit below,
// fewer than the ring's 5001 cells.
std::string receivedText() {
    std::string text;
    for (int i = 0; text.size() < 3000; ++i)
        text += "riga " + std::to_string(i) + " ricevuta via radio: ABCDEFGHIJ 0123456789 ,.;:\r\n";
    return text;
}

// What the first save writes after `sent` was received by ia5term: the display text
// (a CR stores nothing, a LF stores the line break, written as CR LF), and not the
// cell at textEnd, which the next character takes.
std::string firstSaveBody(const std::string& sent) {
    std::string body;
    for (char ch : sent) {
        if (ch == '\r') continue;
        body += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    return body;
}

enum class Fault { FullDisk, FileSizeLimit };

struct SaveCase {
    const char* name;
    Fault fault;
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

constexpr std::string_view kWriteFailed = " Errore di scrittura, file non salvato !!! ";
constexpr std::string_view kAnyKey = "dai un tasto per continuare";
constexpr long kFileSizeLimit = 2048;

// A small tmpfs, filled to the last byte, unmounted with the test.
class FullDisk {
  public:
    bool mount(const fs::path& at) {
        std::error_code ec;
        fs::create_directory(at, ec);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
        at_ = at;
        const int fd = ::open((at / "riempitivo").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    ~FullDisk() {
        if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
    }

  private:
    fs::path at_;
};

// The program up to its status line, in receive mode, and `sent` received: the
// counter shows all of it.
void receiveAll(TmuxSession& s, const Line& line, const std::string& sent) {
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    ASSERT_TRUE(testing_support::enterReceiveMode(s, line));
    ASSERT_TRUE(line.write(sent));
    const std::string counter = counterText(static_cast<long>(sent.size()));
    ASSERT_TRUE(s.waitFor([&](const Capture& c) { return c.row(22, 65, 75) == counter; }))
        << s.capture().text();
}

// F7 and the name typed at its prompt.
void saveAs(TmuxSession& s, const std::string& name) {
    ASSERT_TRUE(s.sendKeys({"F7"}));
    ASSERT_TRUE(s.waitForText(" File destinazione ? ")) << s.capture().text();
    ASSERT_TRUE(s.sendText(name));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
}

class SaveFaults : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveFaults, FailureIsShownAndTheSameTextSavesElsewhere) {
    const Fault fault = GetParam().fault;
    Line line;
    ASSERT_TRUE(line.ok());
    SessionOptions options;
    options.environment = {{"RTTY_COM1", line.slave()}};
    // Soft limit only, so that the test can raise it again for the second save.
    const std::string limit =
        fault == Fault::FileSizeLimit
            ? "prlimit --fsize=" + std::to_string(kFileSizeLimit) + ":unlimited "
            : "";
    TmuxSession s("exec " + limit + shellQuote(kIa5term), options);
    ASSERT_TRUE(s.started()) << s.error();
    const fs::path dir = s.directory();

    FullDisk disk;
    std::string target;
    switch (fault) {
        case Fault::FullDisk:
            if (!disk.mount(dir / "pieno")) GTEST_SKIP() << "no small tmpfs can be mounted here";
            target = "pieno/log";
            break;
        case Fault::FileSizeLimit:
            target = "log";
            break;
    }

    const std::string sent = receivedText();
    ASSERT_GT(sent.size(), static_cast<std::size_t>(kFileSizeLimit));
    receiveAll(s, line, sent);
    if (HasFatalFailure()) return;
    saveAs(s, target);
    if (HasFatalFailure()) return;
    const std::string failed = std::string(kWriteFailed) + std::string(kAnyKey);
    auto shown = s.waitFor([&](const Capture& c) {
        return c.row(24, 5, 4 + static_cast<int>(failed.size())) == failed;
    });
    ASSERT_TRUE(shown) << s.capture().text();

    // The key ends the message; the legend comes back. Nothing was left of the save,
    // not even a temporary.
    ASSERT_TRUE(s.sendKeys({"x"}));
    ASSERT_TRUE(s.waitForText("F1-F2=Speed   F5=Edit")) << s.capture().text();
    const fs::path folder = (dir / target).parent_path();
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with("log")) << entry.path();

    if (fault == Fault::FileSizeLimit) {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ASSERT_EQ(::prlimit(s.pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0) << std::strerror(errno);
    }
    saveAs(s, "altrove");
    if (HasFatalFailure()) return;
    std::string file;
    ASSERT_TRUE(pollUntil([&] {
        file = readFile(dir / "altrove.asc");
        return file.ends_with(" -----FINE----\r\n \r\n");
    })) << s.capture().text();
    const auto body = savedBody(file);
    ASSERT_TRUE(body) << file.substr(0, 200);
    EXPECT_EQ(*body, firstSaveBody(sent));
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaults,
                         ::testing::Values(SaveCase{"FullDisk", Fault::FullDisk},
                                           SaveCase{"FileSizeLimit", Fault::FileSizeLimit}),
                         testing_support::CaseName{});

// A link to a device at the name is a file there: the save asks, then puts the saved
// file in the link's place, and nothing is written to the device.
TEST(SaveOverALink, ReplacesTheLinkWithTheSavedFile) {
    Line line;
    ASSERT_TRUE(line.ok());
    SessionOptions options;
    options.environment = {{"RTTY_COM1", line.slave()}};
    TmuxSession s("exec " + shellQuote(kIa5term), options);
    ASSERT_TRUE(s.started()) << s.error();
    const fs::path dir = s.directory();
    fs::create_symlink("/dev/full", dir / "log.asc");

    const std::string sent = receivedText();
    receiveAll(s, line, sent);
    if (HasFatalFailure()) return;
    saveAs(s, "log");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitForText("Il file ESISTE!!! scrivo sopra ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"S"}));
    // Read only once the link is gone: the device it leads to never ends.
    std::string file;
    ASSERT_TRUE(pollUntil([&] {
        if (!fs::is_regular_file(fs::symlink_status(dir / "log.asc"))) return false;
        file = readFile(dir / "log.asc");
        return file.ends_with(" -----FINE----\r\n \r\n");
    })) << s.capture().text();
    const auto body = savedBody(file);
    ASSERT_TRUE(body) << file.substr(0, 200);
    EXPECT_EQ(*body, firstSaveBody(sent));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace e2e::faults
