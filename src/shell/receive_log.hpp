// The receive log: every character the text window shows, as a save writes it, in
// day files "<program>-YYYY-MM-DD.log" (UTC), each line begun with the UTC time it
// began, and a line of its own when reception starts, stops or changes speed, and when
// the port is lost and back again. Text
// waits in a buffer and is written when the receive loop has shown a line end and
// nothing more waits, or once it is a second old; what cannot be written is kept
// (up to 1 MiB) and written first at the next line. What does not fit there is
// dropped, and a line "--- LOST <n> characters" stands where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/log_file.hpp"
#include "platform/pending_text.hpp"
#include "platform/serial.hpp"

namespace shell {

struct Terminal;

inline constexpr std::size_t kLogKeptBytes = 1024 * 1024;
inline constexpr int kLogDelayMs = 1000;  // the longest a shown character waits
inline constexpr int kBusyPassesPerTick = 1024;
inline constexpr std::size_t kLogBatchBytes = 64 * 1024;  // written even while a burst goes on

class ReceiveLog {
  public:
    ReceiveLog(std::string program, platform::Clock& clock, platform::LogFile& file,
               std::size_t keptBytes = kLogKeptBytes);
    ~ReceiveLog();
    ReceiveLog(const ReceiveLog&) = delete;
    ReceiveLog& operator=(const ReceiveLog&) = delete;

    // The port is open and characters come at the speed of `label`: an "ON" line, or
    // "SPEED" when reception was on already at another speed.
    void receiving(std::string_view label);
    // Reception stops (F10, the end of the program): an "OFF" line, when it was on.
    void stopped();
    // The port was lost while receiving and is being opened again: a "LOST" line with
    // the reason, once until it is back.
    void lost(std::string_view reason);
    // The port is back after a loss: a "BACK" line.
    void back();

    // A character as the text window shows it: 13 ends the line, 32 to 127 are
    // themselves, anything else is not logged.
    void shown(std::uint8_t ch) {
        if (ch == 13) {
            endLine();
        } else if (ch >= 32 && ch <= 127) {
            brokenByEvent_ = false;  // a line broken by a speed or stop line has ended
            if (!lineOpen() || !pendingSince_) {
                putFirst(static_cast<char>(ch));
            } else if (pending_.room() > 1) {
                pending_.append(static_cast<char>(ch));
            } else {
                lose();
            }
        }
    }

    // The receive loop has nothing more to show: write what ended a line, or what has
    // waited a second. The milliseconds until a write is due, or none when nothing
    // waits for the clock.
    std::optional<int> tick();
    // How long the receive loop may wait before tick() has something to write: 0 after
    // a line end, none when nothing waits for the clock.
    std::optional<int> dueIn();
    // The receive loop is busy: write only what has waited a second.
    void tickBusy();
    // A pass of a busy receive loop, which waits nowhere: true every so often, when
    // it is time to tickBusy().
    bool busyPass() {
        if (++busyPasses_ < kBusyPassesPerTick) return false;
        busyPasses_ = 0;
        return true;
    }
    // Write what is waiting now (before a key's action, at the end).
    void flush();

    // A failure not told yet: the reason, once each time the log starts failing.
    bool hasFailure() const { return failureToTell_.has_value(); }
    std::optional<std::string> takeFailure();

    // The name of the day file of a UTC moment.
    std::string fileName(platform::UtcMilliseconds moment) const;

  private:
    // A line of text has begun and not ended (the cleanups read the same flag).
    bool lineOpen() const { return pending_.lineOpen.load(std::memory_order_relaxed); }
    void putFirst(char ch);
    void endLine();
    void beginLine(platform::UtcMilliseconds now);
    // "--- <word>", and the speed's label unless it is a line about the port.
    void event(std::string_view word, bool withLabel = true);
    void switchDay(platform::UtcMilliseconds now, bool forText);
    // All of `text` while it leaves the closing line end room, after the line that
    // tells what was lost; else it is lost and the line it broke is ended.
    bool put(std::string_view text);
    std::string_view stampOf(platform::UtcMilliseconds now);
    void closeLine();
    // A character shown is not kept: the line it broke is ended, and it is counted.
    void lose();
    // The line that tells how many characters were lost, when there is room for it.
    bool putLost();
    void write();
    bool writeOut();

    std::string program_;
    platform::Clock& clock_;
    platform::LogFile& file_;
    platform::PendingText pending_;
    std::size_t batchBytes_;  // written at a line end even while a burst goes on
    std::string label_;
    bool on_ = false;
    bool portLost_ = false;  // a LOST line waits for its BACK
    // A speed or stop line ended the open line: its line break has been logged.
    bool brokenByEvent_ = false;
    bool failing_ = false;
    bool lineEnded_ = false;  // a line end waits to be written
    int busyPasses_ = 0;
    std::optional<platform::UtcMilliseconds> pendingSince_;
    std::optional<std::int64_t> day_;
    std::string dayFile_;
    std::optional<platform::UtcMilliseconds> stampSecond_;
    std::string stamp_;
    std::optional<std::string> failureToTell_;
    std::size_t lost_ = 0;  // characters lost since the kept text was full
    platform::UtcMilliseconds lostSince_ = 0;
};

// "2026-12-21T14:03:07Z ": the time that begins every line of the log.
std::string logStamp(platform::UtcMilliseconds moment);

// Where the terminal feeds its receive log: a character shown, the port opened at a
// speed, reception stopped, a key taken, and the receive loop's waits. Each does
// nothing when the terminal has no log; a failure not told yet goes on the prompt line.

// A character as the text window shows it.
void logShown(Terminal& t, std::uint8_t ch);
// The port has just been opened at the current speed.
void logReceiving(Terminal& t);
// Reception has stopped (F10, the end of the program).
void logStopped(Terminal& t);
// What the port told by itself: lost and retrying, or back.
void logPortNotice(Terminal& t, const platform::PortNotice& notice);
// A key leaves the receive loop: what is waiting is written before its action.
void logFlush(Terminal& t);
// The log's next write as the timer of the program's wait, while the receive loop
// runs: the wait ends when the write is due, and the log is written then.
class LogTimer final : public platform::Timer {
  public:
    explicit LogTimer(Terminal& t);
    ~LogTimer() override;
    LogTimer(const LogTimer&) = delete;
    LogTimer& operator=(const LogTimer&) = delete;
    std::optional<int> dueIn() override;
    void due() override;

  private:
    Terminal& t_;
};
// The receive loop is busy: every so often, write what has waited a second.
void tickLogBusy(Terminal& t);

}  // namespace shell
