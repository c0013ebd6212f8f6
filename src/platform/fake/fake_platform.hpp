// The test platform: the real screen model, a script of keys and serial bytes that
// arrive only when the program waits, a recording serial port, printer and log
// folder, and a clock that moves only when a test moves it. When the script is used up and the
// program waits again, the fake throws ScriptEnd, which ends the run a test drives.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/log_file.hpp"
#include "platform/platform.hpp"

namespace platform::fake {

struct ScriptEnd {};

class FakeSerial;

class FakeConsole : public Console {
  public:
    explicit FakeConsole(FakeSerial& serial) : serial_(serial) {}

    // Script steps, taken in order whenever the program waits.
    void key(Key k) { steps_.emplace_back(k); }
    void keys(std::string_view chars);  // one ordinary key per character
    void bytes(std::string data) { steps_.emplace_back(Bytes{std::move(data)}); }
    // Something that happens while the program waits (time passes, a disk fills).
    void then(std::function<void()> happening) { steps_.emplace_back(std::move(happening)); }
    // A key pressed at once (from a `then` step): the program reads it before anything
    // else it does.
    void press(Key k) { released_ = k; }

    Key readKey() override;
    Key waitKey() override;
    // The script's next step is what ends the wait. With the timer due at once no time
    // passes, and the wait takes no step; the timer is told when, after the wait, its
    // moment has come on the fake clock.
    void idle() override;
    void setTimer(Timer* timer) override { timer_ = timer; }
    void beep() override { ++beeps; }

    bool scriptDone() const { return steps_.empty() && !released_; }
    // Called each time the program waits for a key, before the key is taken: lets a
    // test look at the screen a dialog shows.
    std::function<void()> onWaitKey;
    int beeps = 0;
    int idles = 0;
    int timedIdles = 0;  // the idles while the timer waits for its moment

  private:
    struct Bytes {
        std::string data;
    };
    void takeStep();  // deliver bytes or release a key; ScriptEnd when none is left

    FakeSerial& serial_;
    std::deque<std::variant<Key, Bytes, std::function<void()>>> steps_;
    std::optional<Key> released_;
    Timer* timer_ = nullptr;
};

class FakeSerial : public SerialPort {
  public:
    Result open(std::string_view settingsText) override;
    void close() override;
    bool isOpen() const override { return open_; }
    std::size_t waiting() override { return open_ ? received_.size() : 0; }
    std::optional<std::uint8_t> readByte() override;
    Result setDivisor(int divisor) override;
    void drain() override {}

    // Bytes arriving on the line: kept while the port is open, lost while it is closed.
    void arrive(const std::string& data);
    // What the port tells by itself, one notice a call, in order.
    std::optional<PortNotice> takeNotice() override {
        if (notices.empty()) return std::nullopt;
        PortNotice first = std::move(notices.front());
        notices.pop_front();
        return first;
    }
    std::deque<PortNotice> notices;

    static constexpr const char* kName = "/dev/ttyS0";  // the device its failures name
    std::optional<Result> failOpen;                     // the failure of every open while set
    std::vector<std::string> opens;                     // settings text of every open asked for
    std::vector<int> divisors;                          // every divisor applied
    int closes = 0;

  private:
    bool open_ = false;
    std::deque<std::uint8_t> received_;
};

class FakePrinter : public Printer {
  public:
    Result begin() override;
    Result printLine(std::string_view line) override;
    Result end() override;

    std::vector<std::string> lines;  // every line sent, without CR LF
    int jobs = 0;
    std::optional<int> failAtLine;  // 0-based index of the first line that fails
};

class FakeClock : public Clock {
  public:
    DateTime now() override { return time; }
    UtcMilliseconds utcNow() override { return utc; }
    DateTime time{2026, 12, 20, 14, 5, 9};
    UtcMilliseconds utc = 1'797'775'509'000;  // 2026-12-20T14:05:09Z
};

// A log folder in memory: each file's text, and a disk that may fill up or fail.
class FakeLogFile : public LogFile {
  public:
    Result write(std::string_view name, PendingText& pending) override;
    void keepOnExit(PendingText* pending) override { kept = pending; }

    std::map<std::string, std::string, std::less<>> files;
    std::optional<std::size_t> room;  // bytes the disk still takes; none: no limit
    std::optional<Result> failure;    // the failure of every write while set
    int writes = 0;                   // calls with something to write
    PendingText* kept = nullptr;
};

// A whole platform for one test.
struct FakePlatform {
    Screen screen;
    FakeSerial serial;
    FakeConsole console{serial};
    Uart uart{serial};
    FakePrinter printer;
    FakeClock clock;
    FakeLogFile logFolder;
    // Without a log: a test gives its terminal one on logFolder.
    Platform io{screen, console, serial, uart, printer, clock, nullptr};
};

}  // namespace platform::fake
