// The receive log's core on the fake clock and an in-memory log folder: what a line
// looks like, when it is written, the day files, and what a failing folder costs.
#include "shell/receive_log.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_platform.hpp"

namespace shell {
namespace {

using platform::fake::FakeClock;
using platform::fake::FakeLogFile;

constexpr std::string_view kLabel = " 45.45 Baudot - 60 wpm";
constexpr std::string_view kOtherLabel = " 75.00 Baudot -100 wpm";
constexpr platform::UtcMilliseconds kBeforeMidnight = 1'797'811'199'000;  // 2026-12-20T23:59:59Z

TEST(LogStamp, UtcTimeOfAMoment) {
    struct Case {
        platform::UtcMilliseconds moment;
        const char* stamp;
    };
    for (const Case& c :
         {Case{0, "1970-01-01T00:00:00Z "}, Case{1'797'775'509'999, "2026-12-20T14:05:09Z "},
          Case{kBeforeMidnight + 999, "2026-12-20T23:59:59Z "},
          Case{kBeforeMidnight + 1000, "2026-12-21T00:00:00Z "},
          Case{1'709'208'000'000, "2024-02-29T12:00:00Z "},
          Case{946'684'799'000, "1999-12-31T23:59:59Z "},
          Case{951'868'800'000, "2000-03-01T00:00:00Z "},
          Case{4'107'542'400'000, "2100-03-01T00:00:00Z "}, Case{-1000, "1969-12-31T23:59:59Z "}}) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(logStamp(c.moment), c.stamp);
    }
}

class ReceiveLogCore : public testing::Test {
  protected:
    void show(std::string_view text) {
        for (char ch : text) log.shown(static_cast<std::uint8_t>(ch));
    }
    // A burst of text, after which the receive loop has nothing more to show.
    void receive(std::string_view text) {
        show(text);
        log.tick();
    }
    std::string stamp() const { return logStamp(clock.utc); }
    const std::string& today() { return folder.files[log.fileName(clock.utc)]; }

    FakeClock clock;
    FakeLogFile folder;
    ReceiveLog log{"baud", clock, folder};
};

TEST_F(ReceiveLogCore, TextAsTheSaveWritesItEachLineWithItsTime) {
    struct Case {
        const char* name;
        std::string shown;   // as the text window takes it: 13 is the line break
        std::string logged;  // after the stamp
    };
    const std::vector<Case> cases = {
        {"a line", "CQ CQ DE IZ0ABC\r", "CQ CQ DE IZ0ABC\n"},
        {"an empty line", "\r", "\n"},
        {"codes below 32 and above 127 left out", std::string("A\x07\x01") + "\xC1\xFF" + "B\r",
         "AB\n"},
        {"blank and code 127 kept", " \x7F \r", " \x7F \n"},
    };
    log.receiving(kLabel);
    std::string expected = stamp() + "--- ON" + std::string(kLabel) + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.utc += 1500;
        receive(c.shown);
        expected += stamp() + c.logged;
        EXPECT_EQ(today(), expected);
    }
    EXPECT_EQ(log.fileName(clock.utc), "baud-2026-12-20.log");
}

TEST_F(ReceiveLogCore, StartSpeedAndStopOnLinesOfTheirOwn) {
    log.receiving(kLabel);
    const std::string on = stamp();
    show("RYRY");
    clock.utc += 2000;
    log.receiving(kOtherLabel);  // mid-line: the line is ended first
    const std::string speed = stamp();
    log.receiving(kOtherLabel);  // the same speed again: nothing
    clock.utc += 1000;
    show("\r");  // the end of the line the speed line broke: ended already
    show("QRZ");
    const std::string again = stamp();
    log.stopped();
    log.stopped();                                              // stopped already: nothing
    EXPECT_EQ(today(), on + "--- ON 45.45 Baudot - 60 wpm\n" +  //
                           on + "RYRY\n" +                      //
                           speed + "--- SPEED 75.00 Baudot -100 wpm\n" + again + "QRZ\n" +  //
                           again + "--- OFF 75.00 Baudot -100 wpm\n");
}

// A port lost mid-line and back: the line is ended, the loss has a line with its reason
// (once, however often the retries fail), the return a line, each with its time.
TEST_F(ReceiveLogCore, PortLostAndBackOnLinesOfTheirOwn) {
    log.lost("/tmp/com1: linea chiusa");  // not receiving: nothing
    log.back();
    log.receiving(kLabel);
    const std::string on = stamp();
    show("RYR");
    clock.utc += 2000;
    log.lost("/tmp/com1: linea chiusa");
    const std::string lost = stamp();
    clock.utc += 1000;
    log.lost("/tmp/com1: dispositivo inesistente");  // a retry that failed: told already
    clock.utc += 30000;
    log.back();
    const std::string back = stamp();
    log.back();  // back already: nothing
    show("Y\r");
    clock.utc += 1000;
    log.lost("host:2217: connessione chiusa dal server");
    const std::string again = stamp();
    log.stopped();  // OFF while lost: no BACK follows
    log.receiving(kLabel);
    log.back();
    EXPECT_EQ(today(), on + "--- ON 45.45 Baudot - 60 wpm\n" + on + "RYR\n" +               //
                           lost + "--- LOST /tmp/com1: linea chiusa\n" +                    //
                           back + "--- BACK\n" + back + "Y\n" +                             //
                           again + "--- LOST host:2217: connessione chiusa dal server\n" +  //
                           again + "--- OFF 45.45 Baudot - 60 wpm\n" +                      //
                           again + "--- ON 45.45 Baudot - 60 wpm\n");
}

TEST_F(ReceiveLogCore, WrittenAfterALineEndOrWhenASecondOldNeverPerCharacter) {
    log.receiving(kLabel);
    EXPECT_EQ(folder.writes, 1);
    show("ABC");
    EXPECT_EQ(folder.writes, 1) << "no write for a character";
    clock.utc += 400;
    show("D");
    EXPECT_EQ(log.tick(), 600);
    clock.utc += 599;
    EXPECT_EQ(log.tick(), 1);
    log.tickBusy();
    EXPECT_EQ(folder.writes, 1);
    clock.utc += 1;
    log.tickBusy();
    EXPECT_EQ(folder.writes, 2);
    EXPECT_TRUE(today().ends_with(" ABCD")) << today();
    EXPECT_EQ(log.tick(), std::nullopt) << "nothing waits";
    show("E");
    EXPECT_EQ(log.tick(), 1000) << "the second counts from the first character that waits";
    show("\rNEXT\r");
    log.tickBusy();
    EXPECT_EQ(folder.writes, 2) << "a busy loop writes a line end only when a second old";
    EXPECT_EQ(log.tick(), std::nullopt) << "nothing more to show: written now";
    EXPECT_EQ(folder.writes, 3);
    EXPECT_TRUE(today().ends_with(" ABCDE\n" + stamp() + "NEXT\n")) << today();
    // A long burst of lines is written on the way, in large parts.
    const std::string line(60, 'X');
    for (int i = 0; i < 3000; ++i) show(line + "\r");
    EXPECT_GE(folder.writes, 3 + 2);
    EXPECT_LE(folder.writes, 3 + 4);
    log.tick();
    EXPECT_TRUE(today().ends_with(stamp() + line + "\n"));
}

TEST_F(ReceiveLogCore, DayFileSwitchedAtUtcMidnightWithoutLosingOrRepeating) {
    clock.utc = kBeforeMidnight;
    log.receiving(kLabel);
    show("BEFORE MIDNIGHT\rAND A LINE THAT ");
    clock.utc += 1500;  // 00:00:00.500: the line begun yesterday ends in yesterday's file
    show("CROSSES IT\rAFTER\r");
    clock.utc += 1000;
    log.stopped();
    const std::string yesterday = "2026-12-20T23:59:59Z ";
    const std::string today = "2026-12-21T00:00:00Z ";
    const std::string later = "2026-12-21T00:00:01Z ";
    EXPECT_EQ(folder.files["baud-2026-12-20.log"], yesterday + "--- ON 45.45 Baudot - 60 wpm\n" +
                                                       yesterday + "BEFORE MIDNIGHT\n" + yesterday +
                                                       "AND A LINE THAT CROSSES IT\n");
    EXPECT_EQ(folder.files["baud-2026-12-21.log"], today + "--- ON 45.45 Baudot - 60 wpm\n" +
                                                       today + "AFTER\n" + later +
                                                       "--- OFF 45.45 Baudot - 60 wpm\n");
}

TEST_F(ReceiveLogCore, TextKeptOverMidnightGoesIntoTheFileOfItsDay) {
    clock.utc = kBeforeMidnight;
    log.receiving(kLabel);
    folder.failure = platform::Result::systemFailure(ENOSPC);
    receive("LATE\r");
    folder.failure.reset();
    clock.utc += 1000;
    receive("EARLY\r");
    const std::string yesterday = "2026-12-20T23:59:59Z ";
    const std::string today = "2026-12-21T00:00:00Z ";
    EXPECT_EQ(folder.files["baud-2026-12-20.log"],
              yesterday + "--- ON 45.45 Baudot - 60 wpm\n" + yesterday + "LATE\n");
    EXPECT_EQ(folder.files["baud-2026-12-21.log"],
              today + "--- ON 45.45 Baudot - 60 wpm\n" + today + "EARLY\n");
}

TEST_F(ReceiveLogCore, FailingFolderToldOnceRetriedAtTheNextLineAndNothingLost) {
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const std::vector<Case> cases = {
        {"the folder refuses",
         [&] {
             folder.failure = platform::Result::systemFailure(EACCES, "/log/baud-2026-12-20.log");
         }},
        {"the disk fills mid-line", [&] { folder.room = 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.files.clear();
        folder.failure.reset();
        folder.room.reset();
        log.receiving(kLabel);
        std::string expected = stamp() + "--- ON" + std::string(kLabel) + "\n";
        c.fail();
        receive("FIRST LINE\r");
        expected += stamp() + "FIRST LINE\n";
        const auto told = log.takeFailure();
        ASSERT_TRUE(told);
        EXPECT_FALSE(told->empty());
        show("SECOND");
        clock.utc += 5000;
        const int writes = folder.writes;
        EXPECT_EQ(log.tick(), std::nullopt) << "no retry while the line goes on";
        EXPECT_EQ(folder.writes, writes);
        receive(" LINE\r");  // the next line end: tried again, and failing still
        expected += logStamp(clock.utc - 5000) + "SECOND LINE\n";
        EXPECT_EQ(folder.writes, writes + 1);
        EXPECT_FALSE(log.hasFailure()) << "told once";
        folder.failure.reset();
        folder.room.reset();
        receive("THIRD\r");
        expected += stamp() + "THIRD\n";
        EXPECT_EQ(today(), expected);
        EXPECT_FALSE(log.hasFailure());
        log.stopped();
    }
}

TEST(ReceiveLogKept, AtMostItsBufferThenTheBrokenLineEndsAndTheTextGoesOn) {
    FakeClock clock;
    FakeLogFile folder;
    constexpr std::size_t kKept = 64;
    ReceiveLog log("ia5term", clock, folder, kKept);
    const std::string s = logStamp(clock.utc);
    log.receiving(" Ascii 110-N-8-2");
    folder.failure = platform::Result::systemFailure(ENOSPC);
    const std::string first = "0123456789012345678901234567890123456789";
    const auto receive = [&](const std::string& text) {
        for (char ch : text) log.shown(static_cast<std::uint8_t>(ch));
        log.tick();
    };
    receive(first + "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r");
    // The stamp (21 bytes) and the first 43 characters fill the 64 bytes; the rest is lost.
    EXPECT_EQ(log.takeFailure(), "disco pieno");
    folder.failure.reset();
    // Still full until the next line end writes it out: this line is lost too. What
    // was lost (23 letters, 4 more and two line ends) is told where it was.
    receive("LOST\r");
    receive("BACK\r");
    EXPECT_EQ(folder.files["ia5term-2026-12-20.log"], s + "--- ON Ascii 110-N-8-2\n" + s + first +
                                                          "ABC\n" + s + "--- LOST 29 characters\n" +
                                                          s + "BACK\n");
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

TEST(ReceiveLogKept, NoLineWithoutItsTimeWhenTheTimeNoLongerFits) {
    platform::fake::FakeClock clock;
    platform::fake::FakeLogFile folder;
    ReceiveLog log("ia5term", clock, folder, 64);
    const auto receive = [&](const std::string& text) {
        for (char ch : text) log.shown(static_cast<std::uint8_t>(ch));
        log.tick();
    };
    const std::string s = logStamp(clock.utc);
    log.receiving(" Ascii 110-N-8-2");
    folder.failure = platform::Result::systemFailure(ENOSPC);
    const std::string forty(40, 'N');
    receive(forty + "\r");  // 62 of the 64 bytes
    receive("AB\r");        // its time does not fit: lost, not written without it
    folder.failure.reset();
    receive("LOST\r");  // still full when it comes; its line end writes the rest
    receive("BACK\r");
    EXPECT_EQ(folder.files["ia5term-2026-12-20.log"], s + "--- ON Ascii 110-N-8-2\n" + s + forty +
                                                          "\n" + s + "--- LOST 8 characters\n" + s +
                                                          "BACK\n");
}

// A long failure: the log keeps its 1 MiB, and the line that tells the loss stands
// between the kept text and what came after, with the time the loss began and the
// count of the characters the window showed that the file lacks (a line end is one).
TEST(ReceiveLogKept, TextDroppedBeyondTheBufferLeavesALostLineWhereItWas) {
    platform::fake::FakeClock clock;
    platform::fake::FakeLogFile folder;
    ReceiveLog log("baud", clock, folder);
    const auto show = [&](const std::string& text) {
        for (char ch : text) log.shown(static_cast<std::uint8_t>(ch));
        log.tick();
    };
    log.receiving(kLabel);
    folder.failure = platform::Result::systemFailure(ENOSPC);
    std::string sent;
    std::vector<std::pair<std::size_t, platform::UtcMilliseconds>> lineTimes;  // offset, time
    for (int i = 0; sent.size() < kLogKeptBytes + kLogKeptBytes / 4; ++i) {
        const std::string line =
            "ZCZC " + std::to_string(i) + " GALE WARNING SEA AREA " + std::to_string(i % 17) + "\r";
        lineTimes.emplace_back(sent.size(), clock.utc);
        show(line);
        sent += line;
        clock.utc += 20;
    }
    folder.failure.reset();
    // The buffer is still full when this comes: lost too, and its line end writes out
    // what was kept.
    show("NNNN\r");
    sent += "NNNN\r";
    show("BACK\r");
    log.stopped();

    std::istringstream in(folder.files[log.fileName(clock.utc)]);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(21), "--- ON" + std::string(kLabel));
    EXPECT_EQ(lines[lines.size() - 2].substr(21), "BACK");
    EXPECT_EQ(lines.back().substr(21), "--- OFF" + std::string(kLabel));
    const std::string& lost = lines[lines.size() - 3];
    ASSERT_TRUE(lost.substr(21).starts_with("--- LOST ")) << lost;
    ASSERT_TRUE(lost.ends_with(" characters")) << lost;
    const std::size_t count = std::stoul(lost.substr(30));

    // The kept lines are what was sent, in order, the last of them broken by the loss,
    // and they filled the buffer.
    std::string kept;
    std::size_t keptBytes = 0;
    for (std::size_t i = 1; i + 3 < lines.size(); ++i) {
        kept += lines[i].substr(21) + "\r";
        keptBytes += lines[i].size() + 1;
    }
    kept.pop_back();
    if (sent[kept.size()] == '\r') kept += '\r';
    EXPECT_TRUE(sent.starts_with(kept));
    EXPECT_LE(keptBytes, kLogKeptBytes + 1) << "the text and the line end it was broken with";
    EXPECT_GT(keptBytes, kLogKeptBytes - 64);
    EXPECT_EQ(kept.size() + count, sent.size()) << "every character sent is kept or counted";
    // Its time is the time of the line whose character was the first lost.
    auto first = lineTimes.begin();
    while (std::next(first) != lineTimes.end() && std::next(first)->first <= kept.size()) ++first;
    EXPECT_EQ(lost.substr(0, 21), logStamp(first->second));
}

TEST(ReceiveLogKept, ALongBurstIsWrittenOnTheWayBeforeTheBufferFills) {
    platform::fake::FakeClock clock;
    platform::fake::FakeLogFile folder;
    ReceiveLog log("ia5term", clock, folder, 256);
    log.receiving(" Ascii 110-N-8-2");
    std::string expected = logStamp(clock.utc) + "--- ON Ascii 110-N-8-2\n";
    for (int i = 0; i < 50; ++i) {
        const std::string line = "LINE " + std::to_string(i) + " OF A LONG BURST";
        for (char ch : line + "\r") log.shown(static_cast<std::uint8_t>(ch));
        expected += logStamp(clock.utc) + line + "\n";
    }
    log.tick();
    EXPECT_EQ(folder.files["ia5term-2026-12-20.log"], expected);
}

}  // namespace
}  // namespace shell
