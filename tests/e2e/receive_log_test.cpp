// The receive log of the real programs: a reception from the simulator read back
// line by line, with its times and the lines of F1-F4 and F10, a SIGTERM in the
// middle of a line, half a line written while the program waits with nothing to do,
// and what a SIGTERM leaves when the day file was refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ctime>
#include <memory>
#include <regex>

#include "faults_support.hpp"
#include "support/e2e_start.hpp"
#include "support/files.hpp"
#include "support/simulator.hpp"
#include "support/temp_dir.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using faults::kBaud;
using faults::kIa5term;
using faults::showsStatus;
using testing_support::pollUntil;
using testing_support::readFile;
using testing_support::Simulator;

std::time_t utcNow() { return std::time(nullptr); }

// Seconds since 1970 of a stamp "YYYY-MM-DDTHH:MM:SSZ"; -1 when it is not one.
std::time_t stampTime(const std::string& line) {
    static const std::regex kStamp(R"(^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z $)");
    std::smatch m;
    const std::string stamp = line.substr(0, 21);
    if (!std::regex_match(stamp, m, kStamp)) return -1;
    std::tm t{};
    t.tm_year = std::stoi(m[1]) - 1900;
    t.tm_mon = std::stoi(m[2]) - 1;
    t.tm_mday = std::stoi(m[3]);
    t.tm_hour = std::stoi(m[4]);
    t.tm_min = std::stoi(m[5]);
    t.tm_sec = std::stoi(m[6]);
    return ::timegm(&t);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string dayFile(const fs::path& folder, const char* program) {
    char date[16];
    const std::time_t now = utcNow();
    std::tm t{};
    ::gmtime_r(&now, &t);
    std::strftime(date, sizeof date, "%Y-%m-%d", &t);
    return (folder / (std::string(program) + "-" + date + ".log")).string();
}

TEST(ReceiveLog, SimulatorReceptionReadBackLineByLineWithTimesAndSpeeds) {
    SessionOptions options;
    options.environment = {{"RTTY_COM1", "com1"}, {"RTTY_LOG", "not-this"}};
    TmuxSession s("exec " + shellQuote(kBaud) + " --log log", options);
    ASSERT_TRUE(s.started()) << s.error();
    const fs::path dir = s.directory();
    fs::create_directory(dir / "log");
    fs::create_directory(dir / "not-this");  // RTTY_LOG's folder: it must stay empty
    const std::string text = "CQ DE IZ0ABC\nRYRY 73\n";
    std::ofstream(dir / "testo.txt") << text;
    Simulator sim((dir / "com1").string(), (dir / "testo.txt").string());
    ASSERT_TRUE(sim.started());
    ASSERT_TRUE(pollUntil([&] { return fs::exists(dir / "com1"); }));
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();

    const std::time_t begin = utcNow();
    ASSERT_TRUE(s.sendKeys({"F4", "F10"}));
    ASSERT_TRUE(s.waitForText("RYRY 73")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F3"}));
    // The second round of the text, at the new speed.
    ASSERT_TRUE(s.waitFor([](const Capture& c) { return c.row(5).starts_with("RYRY 73"); }))
        << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(
        s.waitFor([](const Capture& c) { return c.row(22).find("OFF") != std::string::npos; }));
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) "));
    ASSERT_TRUE(s.sendKeys({"s"}));
    ASSERT_TRUE(s.waitExit());
    const std::time_t end = utcNow();

    EXPECT_TRUE(fs::is_empty(dir / "not-this")) << "the command line wins";
    const auto lines = linesOf(readFile(dayFile(dir / "log", "baud")));
    ASSERT_GE(lines.size(), 5u);
    // The lines sent, over and over. A speed line either falls between two of them or
    // breaks one, and then the two halves are the line sent.
    std::string sent;
    while (sent.size() < 4 * lines.size() * text.size()) sent += text;
    std::time_t last = begin;
    std::vector<std::string> events;
    std::string received;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::time_t at = stampTime(lines[i]);
        ASSERT_GE(at, last) << "times in range and in order";
        ASSERT_LE(at, end);
        last = at;
        const std::string body = lines[i].substr(21);
        if (body.starts_with("--- ")) {
            events.push_back(body);
            continue;
        }
        received += body;
        const bool textFollows =
            i + 1 < lines.size() && !lines[i + 1].substr(21).starts_with("--- ");
        if (textFollows || sent[received.size()] == '\n') received += '\n';
    }
    EXPECT_EQ(events, (std::vector<std::string>{"--- ON 75.00 Baudot -100 wpm",
                                                "--- SPEED 56.88 Baudot - 75 wpm",
                                                "--- OFF 56.88 Baudot - 75 wpm"}));
    EXPECT_EQ(received, sent.substr(0, received.size()));
    EXPECT_GE(received.size(), 2 * text.size()) << "two rounds of the text";
}

// The demodulator ends in the middle of reception and starts again on the same link:
// the gap in the log has its explanation, a LOST line with the reason and a BACK line,
// each with its time, between the text before and the text after.
TEST(ReceiveLog, DemodulatorEndedAndStartedAgainLeavesLostAndBackLines) {
    SessionOptions options;
    options.environment = {{"RTTY_COM1", "com1"}, {"RTTY_LOG", "."}};
    TmuxSession s("exec " + shellQuote(kBaud), options);
    ASSERT_TRUE(s.started()) << s.error();
    const fs::path dir = s.directory();
    std::ofstream(dir / "testo.txt") << "CQ DE IZ0ABC\n";
    auto sim = std::make_unique<Simulator>((dir / "com1").string(), (dir / "testo.txt").string());
    ASSERT_TRUE(sim->started());
    ASSERT_TRUE(pollUntil([&] { return fs::exists(dir / "com1"); }));
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    const std::time_t begin = utcNow();
    ASSERT_TRUE(s.sendKeys({"F4", "F10"}));
    ASSERT_TRUE(s.waitForText("CQ DE IZ0ABC")) << s.capture().text();
    sim.reset();
    ASSERT_TRUE(s.waitForText("com1: linea chiusa, riprovo")) << s.capture().text();
    const std::time_t lostBy = utcNow();
    sim = std::make_unique<Simulator>((dir / "com1").string(), (dir / "testo.txt").string());
    ASSERT_TRUE(sim->started());
    ASSERT_TRUE(s.waitFor(
        [](const Capture& c) { return c.row(24).find("F1-F4=Speed") != std::string::npos; }, 30s))
        << s.capture().text();
    const std::time_t backBy = utcNow();
    const std::string file = dayFile(dir, "baud");
    // Text after the return: a line of the new round written to the file.
    ASSERT_TRUE(pollUntil(
        [&] {
            const std::string text = readFile(file);
            const auto back = text.find("--- BACK\n");
            return back != std::string::npos &&
                   text.find("CQ DE IZ0ABC\n", back) != std::string::npos;
        },
        30s))
        << readFile(file);
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(pollUntil([&] { return readFile(file).find("--- OFF") != std::string::npos; }));

    std::vector<std::string> events;
    std::time_t lostAt = -1, backAt = -1;
    for (const std::string& line : linesOf(readFile(file))) {
        const std::string body = line.substr(21);
        if (!body.starts_with("--- ")) continue;
        events.push_back(body);
        if (body.starts_with("--- LOST")) lostAt = stampTime(line);
        if (body == "--- BACK") backAt = stampTime(line);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"--- ON 75.00 Baudot -100 wpm",
                                                "--- LOST com1: linea chiusa", "--- BACK",
                                                "--- OFF 75.00 Baudot -100 wpm"}));
    EXPECT_GE(lostAt, begin);
    EXPECT_LE(lostAt, lostBy);
    EXPECT_GE(backAt, lostAt);
    EXPECT_LE(backAt, backBy);
}

// ia5term receiving, its log in its working folder, after it has shown a whole line
// and half of the next: null when it did not get there.
std::unique_ptr<e2e::TmuxSession> halfALineShown(const testing_support::PtyPair& line) {
    e2e::SessionOptions options;
    options.environment = {{"RTTY_LOG", "."}};
    auto s = testing_support::startReceiving(line, "exec " + shellQuote(kIa5term), options);
    if (!s || s->pid() <= 0 || !line.write("PRIMA RIGA\r\nMEZZA RI")) return nullptr;
    if (!s->waitForText("MEZZA RI")) {
        ADD_FAILURE() << s->capture().text();
        return nullptr;
    }
    return s;
}

// Half a line, and then nothing: no key, no more traffic on the port. The program's
// wait ends by itself at the log's moment, and the half line reaches the file while
// the program goes on waiting.
TEST(ReceiveLog, HalfALineReachesTheFileWithNoKeyAndNoMoreTraffic) {
    testing_support::PtyPair line;
    const auto s = halfALineShown(line);
    ASSERT_TRUE(s);
    const std::string day = dayFile(s->directory(), "ia5term");
    ASSERT_TRUE(pollUntil([&] { return readFile(day).ends_with(" MEZZA RI"); })) << readFile(day);
    const auto lines = linesOf(readFile(day));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(21), "PRIMA RIGA");
    EXPECT_EQ(lines[2].substr(21), "MEZZA RI") << "the line stays open in the file";
    EXPECT_EQ(::kill(s->pid(), 0), 0) << "written while the program waits, not at its end";
}

TEST(ReceiveLog, SigtermInTheMiddleOfALineLeavesItInTheFile) {
    testing_support::PtyPair line;
    const auto s = halfALineShown(line);
    ASSERT_TRUE(s);
    ASSERT_EQ(::kill(s->pid(), SIGTERM), 0);
    ASSERT_TRUE(s->waitExit());
    const auto lines = linesOf(readFile(dayFile(s->directory(), "ia5term")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(21), "--- ON Ascii 110-N-8-2");
    EXPECT_EQ(lines[1].substr(21), "PRIMA RIGA");
    EXPECT_EQ(lines[2].substr(21), "MEZZA RI");
    EXPECT_TRUE(readFile(dayFile(s->directory(), "ia5term")).ends_with("MEZZA RI\n"))
        << "the line it broke is ended";
}

// A day file refused (a FIFO someone reads, a dangling link, a link to a file
// outside) is told, and a SIGTERM in the middle of a line writes the kept text
// nowhere: neither into the FIFO nor through the links.
TEST(ReceiveLog, SigtermWritesNothingWhereTheDayFileWasRefused) {
    enum class Stands { ReadFifo, DanglingLink, LinkOutside };
    struct Case {
        const char* name;
        Stands stands;
        const char* told;
    };
    for (const Case& c :
         {Case{"a FIFO with a reader", Stands::ReadFifo, "non e' un file regolare"},
          Case{"a dangling link", Stands::DanglingLink, "e' un collegamento simbolico"},
          Case{"a link to a file outside", Stands::LinkOutside, "e' un collegamento simbolico"}}) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir work;
        const fs::path folder = work.path() / "log", outside = work.path() / "outside";
        fs::create_directory(folder);
        fs::create_directory(outside);
        const std::string day = dayFile(folder, "ia5term");
        int reader = -1;
        if (c.stands == Stands::ReadFifo) {
            ASSERT_EQ(::mkfifo(day.c_str(), 0600), 0);
            reader = ::open(day.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
        } else if (c.stands == Stands::DanglingLink) {
            fs::create_symlink(outside / "made.log", day);
        } else {
            ASSERT_TRUE(testing_support::writeFile(outside / "made.log", "not the log's\n"));
            fs::create_symlink(outside / "made.log", day);
        }
        testing_support::PtyPair line;
        e2e::SessionOptions options;
        options.workingDirectory = work.path().string();
        options.environment = {{"RTTY_LOG", folder.string()}};
        const auto s =
            testing_support::startReceiving(line, "exec " + shellQuote(kIa5term), options);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->waitForText(c.told)) << s->capture().text();
        ASSERT_TRUE(line.write("PRIMA RIGA\r\nMEZZA RI"));
        ASSERT_TRUE(s->waitForText("MEZZA RI")) << s->capture().text();
        ASSERT_EQ(::kill(s->pid(), SIGTERM), 0);
        ASSERT_TRUE(s->waitExit());
        if (c.stands == Stands::ReadFifo) {
            char buf[64];
            EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "nothing written into the FIFO";
            ::close(reader);
        } else if (c.stands == Stands::DanglingLink) {
            EXPECT_FALSE(fs::exists(outside / "made.log")) << "no file made outside";
        } else {
            EXPECT_EQ(readFile(outside / "made.log"), "not the log's\n");
        }
    }
}

}  // namespace
}  // namespace e2e
