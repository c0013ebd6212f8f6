// A real text through a pty into ia5term's real serial port at 300 baud 7E2, saved
// with F7: the file holds the text as the line rules transform it and nothing else.
// The shell runs on the screen model with a console that types each key when the
// line is in the state the key waits for.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <ostream>
#include <string>

#include "ascii/ascii_line.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/posix/serial_port.hpp"
#include "shell/main_loop.hpp"
#include "support/case_name.hpp"
#include "support/files.hpp"
#include "support/pty_pair.hpp"
#include "support/real_text.hpp"
#include "support/temp_dir.hpp"
#include "tools/tools.hpp"

namespace ascii {
namespace {

using Clock = std::chrono::steady_clock;

struct Finished {};
struct TimedOut {
    std::string waitingFor;
};

// Keys typed when their condition holds; while waiting it feeds the pty master as
// fast as the pty takes the text, once the feed is allowed.
class PtyConsole : public platform::Console {
  public:
    PtyConsole(platform::posix::PosixSerial& serial, const testing_support::PtyPair& pty)
        : serial_(serial), pty_(pty) {}

    void then(
        std::string what, platform::Key key, std::function<bool()> ready = [] { return true; }) {
        steps_.push_back({std::move(what), key, std::move(ready)});
    }
    void feedWhen(std::string text, std::function<bool()> allowed) {
        toSend_ = std::move(text);
        feedAllowed_ = std::move(allowed);
    }
    std::size_t sent() const { return sent_; }

    platform::Key readKey() override {
        if (steps_.empty() || !steps_.front().ready()) return {};
        platform::Key key = steps_.front().key;
        steps_.pop_front();
        return key;
    }
    platform::Key waitKey() override {
        for (;;) {
            if (auto key = readKey(); !key.none()) return key;
            idle();
        }
    }
    void setTimer(platform::Timer* timer) override { timer_ = timer; }
    void idle() override {
        if (steps_.empty()) throw Finished{};
        if (Clock::now() > deadline_) throw TimedOut{steps_.front().what};
        feed();
        pollfd fds[2] = {{serial_.waitDescriptor(), POLLIN, 0}, {-1, POLLOUT, 0}};
        if (sent_ < toSend_.size() && feedAllowed_ && feedAllowed_()) fds[1].fd = pty_.master();
        ::poll(fds, 2, 20);
        if (timer_ != nullptr && timer_->dueIn() == 0) timer_->due();
    }
    void beep() override { ++beeps; }
    int beeps = 0;

  private:
    struct Step {
        std::string what;
        platform::Key key;
        std::function<bool()> ready;
    };
    void feed() {
        if (sent_ >= toSend_.size() || !feedAllowed_ || !feedAllowed_()) return;
        const ssize_t n = ::write(pty_.master(), toSend_.data() + sent_, toSend_.size() - sent_);
        if (n > 0) sent_ += static_cast<std::size_t>(n);
    }

    platform::posix::PosixSerial& serial_;
    platform::Timer* timer_ = nullptr;
    const testing_support::PtyPair& pty_;
    std::deque<Step> steps_;
    std::string toSend_;
    std::size_t sent_ = 0;
    std::function<bool()> feedAllowed_;
    Clock::time_point deadline_ = Clock::now() + std::chrono::seconds(60);
};

class RealTextRoundTrip : public ::testing::TestWithParam<testing_support::Document> {};

TEST_P(RealTextRoundTrip, SavedBodyIsTheTextByTheLineRules) {
    // The raw bytes stay below the ring's 5001 cells, so rxWrite does not wrap.
    const auto text = testing_support::documentTail(GetParam().path, shell::kBufferLast);
    ASSERT_TRUE(text) << GetParam().path << " cannot be read";
    ASSERT_TRUE(testing_support::controlsOnlyInShortLines(text->lines));
    ASSERT_GT(text->sent.size(), 4000u);

    testing_support::TempDir dir;
    testing_support::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    platform::posix::PosixSerial serial(pty.slave(), dir.path().string());
    platform::Screen screen;
    PtyConsole console(serial, pty);
    platform::Uart uart(serial);
    platform::fake::FakePrinter printer;
    platform::fake::FakeClock clock;
    platform::Platform io{screen, console, serial, uart, printer, clock};
    AsciiLine line;
    shell::TerminalDescription description = describeAscii(line);
    description.tools = tools::standardTools();
    shell::Terminal t{io, description};

    // What the slave side set, read back from the master: a pty keeps the speed and
    // the stop bits (it always reports 8 data bits without parity).
    const auto lineAt = [&pty, &serial](unsigned rate) {
        return serial.isOpen() && pty.rate() == rate && (pty.line().c_cflag & CSTOPB) != 0 &&
               (pty.line().c_lflag & ICANON) == 0;
    };
    const std::size_t rawCount = text->sent.size();
    console.then("F10", platform::functionKey(10));
    console.then("F2 once the line is at 110 baud", platform::functionKey(2),
                 [&] { return lineAt(110); });
    console.feedWhen(text->sent, [&] { return lineAt(300); });
    console.then("F10 once every byte was received and decoded", platform::functionKey(10), [&] {
        return t.buffer.rxWrite == static_cast<int>(rawCount) &&
               t.buffer.rxRead == t.buffer.rxWrite;
    });
    console.then("F7", platform::functionKey(7), [&] { return !serial.isOpen(); });
    for (char ch : std::string("licence\r")) console.then("the file name", platform::Key(ch));

    try {
        shell::runTerminal(t);
        FAIL() << "the program ended";
    } catch (const Finished&) {
    } catch (const TimedOut& timedOut) {
        FAIL() << "timed out waiting for " << timedOut.waitingFor << "; sent " << console.sent()
               << " of " << rawCount << ", received " << t.buffer.rxWrite;
    }

    EXPECT_EQ(console.sent(), rawCount);
    char counter[16];
    std::snprintf(counter, sizeof counter, "Chrx=>%5zu", rawCount);
    EXPECT_EQ(screen.rowText(22, 65, 75), counter);
    const std::string file = testing_support::readFile(dir.path() / "licence.asc");
    const auto saved = testing_support::splitSavedFile(file);
    ASSERT_TRUE(saved) << "no header and trailer in: " << file.substr(0, 200);
    EXPECT_EQ(saved->header[0], "----- Ombra Strumentale -----");
    EXPECT_EQ(saved->header[1], " Ascii 300-E-7-2");
    EXPECT_EQ(saved->header[3], std::string(29, '-'));
    EXPECT_EQ(saved->header[4], " ");
    EXPECT_EQ(saved->body, testing_support::expectedBody(*text));
    EXPECT_EQ(console.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, RealTextRoundTrip,
                         ::testing::ValuesIn(testing_support::kDocuments),
                         testing_support::CaseName{});

}  // namespace
}  // namespace ascii
