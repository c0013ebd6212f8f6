// The receive log fed by a terminal on the fake platform: what the text window
// shows is what the log holds, across UTC midnight, on a failing folder and on a
// small disk that fills up and gets room again.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fake/fake_platform.hpp"
#include "platform/posix/log_folder.hpp"
#include "shell/main_loop.hpp"
#include "shell/receive_display.hpp"
#include "shell/receive_log.hpp"
#include "support/fake_terminal.hpp"
#include "support/files.hpp"
#include "support/script_end.hpp"

namespace shell {
namespace {

using platform::functionKey;
using platform::fake::FakePlatform;
using testing_support::readFile;

constexpr platform::UtcMilliseconds kBeforeMidnight = 1'797'811'199'000;  // 2026-12-20T23:59:59Z

// A line of plain bytes: LF, CR and printable ASCII as the ASCII terminal shows them.
class PlainLine : public Line {
  public:
    void enterReceive(Terminal& t) override { enterReceiveWindow(t, "com1:300,e,7,2"); }
    void decodeOne(Terminal& t) override {
        std::uint8_t ch;
        if (!t.buffer.takeRaw(ch)) return;
        if (ch == '\n')
            showDecoded(t, Decoded::LineFeed);
        else if (ch == '\r')
            showDecoded(t, Decoded::CarriageReturn);
        else if (ch < 32)
            showDecoded(t, Decoded::Invisible);
        else
            showDecoded(t, Decoded::Printable, ch);
    }
};

// The log's lines without their times, and whether each time is the one expected.
std::vector<std::string> withoutStamps(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(21));
    return lines;
}

// A terminal of the plain line whose day files are named "ia5term-...".
TerminalDescription plainDescription(Line& line) {
    TerminalDescription desc;
    desc.speedLabels = {" Ascii 110-N-8-2", " Ascii 300-E-7-2"};
    desc.rxModeText = " F10 => RX mode = ";
    desc.legend = "F1-F2=Speed   Legend";
    desc.colourFile = "test.val";
    desc.title = "   OMBRA test title";
    desc.logName = "ia5term";
    desc.line = &line;
    return desc;
}

// The fake platform with `files` as the receive log's day files.
platform::Platform withLog(platform::Platform io, platform::LogFile& files) {
    io.log = &files;
    return io;
}

class TerminalLog : public testing::Test, public testing_support::FakeTerminal<PlainLine> {
  protected:
    TerminalLog() : FakeTerminal(plainDescription, testing_support::Log::Kept) {}
    std::string file(const char* name) { return fake.logFolder.files[name]; }
};

TEST_F(TerminalLog, NoLogWithoutTheFilesOfOne) {
    Terminal unlogged{fake.io, desc};
    fake.console.key(functionKey(10));
    fake.console.bytes("NOT KEPT\r\n");
    fake.console.key(functionKey(10));
    testing_support::runTerminalToScriptEnd(unlogged);
    EXPECT_EQ(fake.screen.rowText(2, 1, 8), "NOT KEPT");
    EXPECT_FALSE(unlogged.log.has_value());
    EXPECT_EQ(fake.logFolder.writes, 0);
}

TEST_F(TerminalLog, ReceptionAcrossUtcMidnightAsTheWindowShowsIt) {
    fake.clock.utc = kBeforeMidnight;
    fake.console.key(functionKey(10));
    fake.console.bytes("BEFORE\r\nHALF A ");
    fake.console.then([&] { fake.clock.utc += 1500; });
    fake.console.bytes("LINE\r\nAFTER\r\n");
    fake.console.key(functionKey(2));
    fake.console.bytes("FAST\r\n");
    fake.console.key(functionKey(10));
    run();
    EXPECT_EQ(fake.screen.rowText(3, 1, 11), "HALF A LINE");
    EXPECT_EQ(file("ia5term-2026-12-20.log"),
              "2026-12-20T23:59:59Z --- ON Ascii 110-N-8-2\n"
              "2026-12-20T23:59:59Z BEFORE\n"
              "2026-12-20T23:59:59Z HALF A LINE\n");
    EXPECT_EQ(file("ia5term-2026-12-21.log"),
              "2026-12-21T00:00:00Z --- ON Ascii 110-N-8-2\n"
              "2026-12-21T00:00:00Z AFTER\n"
              "2026-12-21T00:00:00Z --- SPEED Ascii 300-E-7-2\n"
              "2026-12-21T00:00:00Z FAST\n"
              "2026-12-21T00:00:00Z --- OFF Ascii 300-E-7-2\n");
}

// What the port tells by itself reaches the log as the receive loop takes it: lost
// and retrying (the reason in the screen's words, without the retrying), then back.
TEST_F(TerminalLog, PortLostAndBackAsThePortTellsIt) {
    using platform::Failure;
    using platform::PortNotice;
    using platform::Result;
    fake.console.key(functionKey(10));
    fake.console.bytes("BEFORE\r\n");
    fake.console.then([&] {
        fake.clock.utc += 2000;
        fake.serial.notices.push_back(
            PortNotice{Result::failure(Failure::LineClosed, "/tmp/com1"), true});
    });
    fake.console.then([&] {
        fake.clock.utc += 1000;
        fake.serial.notices.push_back(
            PortNotice{Result::errnoFailure(Failure::DeviceOpen, ENOENT, "/tmp/com1"), true});
    });
    fake.console.then([&] {
        fake.clock.utc += 4000;
        fake.serial.notices.push_back(PortNotice{});
    });
    fake.console.bytes("AFTER\r\n");
    fake.console.key(functionKey(10));
    run();
    EXPECT_EQ(file("ia5term-2026-12-20.log"),
              "2026-12-20T14:05:09Z --- ON Ascii 110-N-8-2\n"
              "2026-12-20T14:05:09Z BEFORE\n"
              "2026-12-20T14:05:11Z --- LOST /tmp/com1: linea chiusa\n"
              "2026-12-20T14:05:16Z --- BACK\n"
              "2026-12-20T14:05:16Z AFTER\n"
              "2026-12-20T14:05:16Z --- OFF Ascii 110-N-8-2\n");
}

TEST_F(TerminalLog, LinesBrokenWhereTheWindowBreaksThem) {
    const std::string full(78, 'A');
    fake.console.key(functionKey(10));
    // The 79th character starts the next line; a line of exactly 78 followed by CR LF
    // gives an empty line, as on the screen.
    fake.console.bytes(full + "XY\r\n" + full + "\r\nZ\r\n");
    fake.console.key(functionKey(10));
    run();
    EXPECT_EQ(fake.screen.rowText(2, 1, 80), full + "  ");
    EXPECT_EQ(fake.screen.rowText(3, 1, 3), "XY ");
    EXPECT_EQ(fake.screen.rowText(5, 1, 2), "  ");
    EXPECT_EQ(fake.screen.rowText(6, 1, 2), "Z ");
    EXPECT_EQ(withoutStamps(file("ia5term-2026-12-20.log")),
              (std::vector<std::string>{"--- ON Ascii 110-N-8-2", full, "XY", full, "", "Z",
                                        "--- OFF Ascii 110-N-8-2"}));
}

TEST_F(TerminalLog, PartOfALineWrittenWithinASecondWhileTheLoopWaits) {
    const char* name = "ia5term-2026-12-20.log";
    fake.console.key(functionKey(10));
    fake.console.bytes("PART");
    fake.console.then([&] {
        EXPECT_EQ(fake.console.timedIdles, 1) << "the wait ends when the part is due";
        EXPECT_EQ(withoutStamps(file(name)), std::vector<std::string>{"--- ON Ascii 110-N-8-2"});
        fake.clock.utc += 1000;
    });
    fake.console.then([&] {
        EXPECT_TRUE(file(name).ends_with(" PART")) << file(name);
        EXPECT_EQ(fake.console.timedIdles, 1) << "nothing left to wait for";
    });
    fake.console.bytes(" AND MORE");
    // A key writes what waits before its action runs (here the question of F8).
    fake.console.key(functionKey(8));
    fake.console.onWaitKey = [&] { EXPECT_TRUE(file(name).ends_with(" PART AND MORE")); };
    fake.console.keys("n");
    run();
    EXPECT_EQ(fake.screen.rowText(2, 1, 13), "PART AND MORE");
}

TEST_F(TerminalLog, FailureToldOnceOnThePromptLineAndNothingLost) {
    fake.logFolder.failure = platform::Result::systemFailure(EACCES, "/log/ia5term-2026-12-20.log");
    fake.console.key(functionKey(10));
    fake.console.then([&] {
        EXPECT_EQ(fake.screen.rowText(24, 5, 52),
                  " LOG accesso negato: /log/ia5term-2026-12-20.log");
    });
    fake.console.key(functionKey(9));  // the key that takes the message away
    fake.console.bytes("ONE\r\nTWO\r\n");
    fake.console.then([&] {
        EXPECT_NE(fake.screen.rowText(24, 5, 24), " LOG accesso negato:") << "told once";
        fake.logFolder.failure.reset();
    });
    fake.console.bytes("THREE\r\n");
    fake.console.key(functionKey(10));
    run();
    EXPECT_EQ(withoutStamps(file("ia5term-2026-12-20.log")),
              (std::vector<std::string>{"--- ON Ascii 110-N-8-2", "ONE", "TWO", "THREE",
                                        "--- OFF Ascii 110-N-8-2"}));
}

TEST_F(TerminalLog, PortThatCannotOpenWritesNothing) {
    fake.serial.failOpen = platform::Result::failure(platform::Failure::InUse, "/dev/ttyS0");
    fake.console.key(functionKey(10));
    fake.console.key(functionKey(2));
    fake.console.key(functionKey(10));
    run();
    EXPECT_TRUE(fake.logFolder.files.empty());
    EXPECT_EQ(fake.logFolder.writes, 0);
}

// The log's folder removed during a run: told once on the prompt line, the text kept,
// and written into a new day file when the folder is made again.
TEST_F(TerminalLog, FolderRemovedAndMadeAgainDuringARunGetsTheTextThere) {
    const auto folder = dir.path() / "log";
    std::filesystem::create_directory(folder);
    platform::posix::LogFolder files(folder.string());
    platform::Platform onDisk = withLog(fake.io, files);
    Terminal logged{onDisk, desc};
    const auto dayFile = folder / "ia5term-2026-12-20.log";
    fake.console.key(functionKey(10));
    fake.console.bytes("BEFORE\r\n");
    fake.console.then([&] {
        EXPECT_EQ(withoutStamps(readFile(dayFile)),
                  (std::vector<std::string>{"--- ON Ascii 110-N-8-2", "BEFORE"}));
        std::filesystem::remove_all(folder);
    });
    fake.console.bytes("WHILE GONE\r\n");
    fake.console.then([&] {
        const std::string prompt = fake.screen.rowText(24, 5, 78);
        EXPECT_TRUE(prompt.starts_with(" LOG cartella inesistente: " + folder.string() + " "))
            << prompt;
    });
    fake.console.key(functionKey(9));  // the key that takes the message away
    fake.console.bytes("STILL GONE\r\n");
    fake.console.then([&] {
        EXPECT_EQ(fake.screen.rowText(24, 5, 9), "F1-F2") << "told once";
        std::filesystem::create_directory(folder);
    });
    fake.console.bytes("BACK\r\n");
    fake.console.key(functionKey(10));
    testing_support::runTerminalToScriptEnd(logged);
    EXPECT_EQ(
        withoutStamps(readFile(dayFile)),
        (std::vector<std::string>{"WHILE GONE", "STILL GONE", "BACK", "--- OFF Ascii 110-N-8-2"}));
}

// A small tmpfs, filled to its last byte by one file, unmounted with the test.
class SmallDisk {
  public:
    bool mount(const std::filesystem::path& at) {
        std::filesystem::create_directory(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
        at_ = at;
        std::ofstream filler(at / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
        filler.close();
        std::ofstream last(at / "filler-bytes", std::ios::binary);
        while (last.put('x') && last.flush()) {
        }
        return true;
    }
    void makeRoom() {
        std::filesystem::remove(at_ / "filler");
        std::filesystem::remove(at_ / "filler-bytes");
    }
    ~SmallDisk() {
        if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
    }

  private:
    std::filesystem::path at_;
};

TEST_F(TerminalLog, FullDiskDuringReceptionThenRoomAgainHoldsEverythingOnce) {
    SmallDisk disk;
    const auto folder = dir.path() / "disk";
    if (!disk.mount(folder)) GTEST_SKIP() << "no small tmpfs can be mounted here (needs root)";
    platform::posix::LogFolder files(folder.string());
    platform::Platform onDisk = withLog(fake.io, files);
    Terminal logged{onDisk, desc};
    std::string sent;
    for (int i = 0; i < 40; ++i) sent += "RIGA " + std::to_string(i) + " DEL BOLLETTINO\r\n";
    fake.console.key(functionKey(10));
    fake.console.bytes(sent.substr(0, sent.size() / 2));
    fake.console.then([&] {
        EXPECT_NE(fake.screen.rowText(24, 5, 35).find(" LOG "), std::string::npos)
            << fake.screen.rowText(24, 1, 80);
        disk.makeRoom();
    });
    fake.console.bytes(sent.substr(sent.size() / 2) + "ULTIMA");
    fake.console.key(functionKey(10));
    testing_support::runTerminalToScriptEnd(logged);
    std::vector<std::string> expected{"--- ON Ascii 110-N-8-2"};
    for (int i = 0; i < 40; ++i)
        expected.push_back("RIGA " + std::to_string(i) + " DEL BOLLETTINO");
    expected.push_back("ULTIMA");
    expected.push_back("--- OFF Ascii 110-N-8-2");
    EXPECT_EQ(withoutStamps(readFile(folder / "ia5term-2026-12-20.log")), expected);
}

}  // namespace
}  // namespace shell
