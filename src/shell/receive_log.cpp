#include "shell/receive_log.hpp"

#include <algorithm>
#include <cstdio>

#include "shell/status_area.hpp"
#include "shell/system_words.hpp"
#include "shell/terminal.hpp"

namespace shell {

namespace {

std::string isoDate(const platform::DateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

}  // namespace

std::string logStamp(platform::UtcMilliseconds moment) {
    const platform::DateTime t = platform::utcDateTime(moment);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%sT%02d:%02d:%02dZ ", isoDate(t).c_str(), t.hour, t.minute,
                  t.second);
    return buf;
}

ReceiveLog::ReceiveLog(std::string program, platform::Clock& clock, platform::LogFile& file,
                       std::size_t keptBytes)
    : program_(std::move(program)),
      clock_(clock),
      file_(file),
      pending_(keptBytes + 1),
      batchBytes_(std::min(kLogBatchBytes, keptBytes / 2)) {
    file_.keepOnExit(&pending_);
}

ReceiveLog::~ReceiveLog() { file_.keepOnExit(nullptr); }

std::string ReceiveLog::fileName(platform::UtcMilliseconds moment) const {
    return program_ + "-" + isoDate(platform::utcDateTime(moment)) + ".log";
}

void ReceiveLog::receiving(std::string_view label) {
    if (on_ && label == label_) return;
    const std::string_view word = on_ ? "SPEED" : "ON";
    label_ = label;
    if (!on_) portLost_ = false;
    on_ = true;
    event(word);
}

void ReceiveLog::stopped() {
    if (!on_) return;
    on_ = false;
    portLost_ = false;
    event("OFF");
}

void ReceiveLog::lost(std::string_view reason) {
    if (!on_ || portLost_) return;
    portLost_ = true;
    event("LOST " + std::string(reason), false);
}

void ReceiveLog::back() {
    if (!on_ || !portLost_) return;
    portLost_ = false;
    event("BACK", false);
}

void ReceiveLog::putFirst(char ch) {
    const platform::UtcMilliseconds now = clock_.utcNow();
    if (!lineOpen()) beginLine(now);
    // No room for the line's time, or for the character: it is lost.
    if (!lineOpen() || !put(std::string_view(&ch, 1))) {
        lose();
        return;
    }
    if (!pendingSince_) pendingSince_ = now;
}

void ReceiveLog::beginLine(platform::UtcMilliseconds now) {
    switchDay(now, true);
    if (!put(stampOf(now))) return;  // the stamp was lost: so is the line
    pending_.lineOpen = true;
    if (!pendingSince_) pendingSince_ = now;
}

void ReceiveLog::endLine() {
    if (brokenByEvent_) {
        brokenByEvent_ = false;
        return;
    }
    if (!lineOpen()) beginLine(clock_.utcNow());
    if (lineOpen())
        closeLine();
    else
        lose();
    // Written as soon as the loop has nothing more to show, so that a burst of lines
    // costs one write; a large burst is written on the way.
    lineEnded_ = true;
    if (pending_.size() >= batchBytes_) write();
}

void ReceiveLog::closeLine() {
    if (!lineOpen()) return;
    // The one byte that put() leaves free.
    pending_.append('\n');
    pending_.lineOpen = false;
}

void ReceiveLog::event(std::string_view word, bool withLabel) {
    const platform::UtcMilliseconds now = clock_.utcNow();
    brokenByEvent_ = brokenByEvent_ || lineOpen();
    closeLine();
    switchDay(now, false);
    put(std::string(stampOf(now)) + "--- " + std::string(word) + (withLabel ? label_ : "") + "\n");
    write();
}

void ReceiveLog::switchDay(platform::UtcMilliseconds now, bool forText) {
    const std::int64_t day = platform::utcDay(now);
    if (day_ == day) return;
    // What the old day left goes into its own file. When it cannot, it goes first
    // into the new one, where its times still tell its day.
    if (day_) write();
    day_ = day;
    dayFile_ = fileName(now);
    // A day file begins with the state of reception.
    if (forText && on_) put(std::string(stampOf(now)) + "--- ON" + label_ + "\n");
}

std::string_view ReceiveLog::stampOf(platform::UtcMilliseconds now) {
    // A burst of lines shares its second: the stamp is made once for it.
    const platform::UtcMilliseconds second = now - (now % 1000 + 1000) % 1000;
    if (second != stampSecond_) {
        stampSecond_ = second;
        stamp_ = logStamp(second);
    }
    return stamp_;
}

bool ReceiveLog::put(std::string_view text) {
    if ((lost_ == 0 || putLost()) && pending_.room() > text.size()) return pending_.append(text);
    // The kept text is full: what comes now is lost, and the line it broke is ended.
    closeLine();
    return false;
}

void ReceiveLog::lose() {
    closeLine();
    if (lost_++ == 0) lostSince_ = clock_.utcNow();
}

bool ReceiveLog::putLost() {
    // The time, the words and up to 20 digits. Most of the time while text is lost there
    // is no room: that is known without building the line.
    constexpr std::size_t kLongestLostLine = 62;
    if (pending_.room() <= kLongestLostLine) return false;
    // The loss ended any line it broke, so this line stands on its own.
    pending_.append(logStamp(lostSince_) + "--- LOST " + std::to_string(lost_) + " characters\n");
    lost_ = 0;
    return true;
}

void ReceiveLog::write() {
    pendingSince_.reset();
    lineEnded_ = false;
    if (dayFile_.empty()) return;
    if (lost_ > 0) putLost();
    // What was lost is told as soon as the kept text has gone out and left room.
    if (writeOut() && lost_ > 0 && putLost()) writeOut();
}

bool ReceiveLog::writeOut() {
    if (pending_.empty()) return true;
    if (platform::Result written = file_.write(dayFile_, pending_); !written) {
        if (!failing_) failureToTell_ = systemWords(written);
        failing_ = true;
        return false;
    }
    failing_ = false;
    return true;
}

std::optional<int> ReceiveLog::tick() {
    // A line end is written also while failing: that is the retry at the next line.
    const std::optional<int> due = dueIn();
    if (due != 0) return due;
    write();
    return std::nullopt;
}

std::optional<int> ReceiveLog::dueIn() {
    if (lineEnded_) return 0;
    if (failing_ || !pendingSince_) return std::nullopt;
    const platform::UtcMilliseconds left = *pendingSince_ + kLogDelayMs - clock_.utcNow();
    return static_cast<int>(std::max<platform::UtcMilliseconds>(left, 0));
}

void ReceiveLog::tickBusy() {
    if (failing_ || !pendingSince_) return;
    if (clock_.utcNow() >= *pendingSince_ + kLogDelayMs) write();
}

void ReceiveLog::flush() { write(); }

std::optional<std::string> ReceiveLog::takeFailure() {
    std::optional<std::string> told = std::move(failureToTell_);
    failureToTell_.reset();
    return told;
}

namespace {

void tellLogFailure(Terminal& t) {
    if (auto reason = t.log->takeFailure())
        showReceiveMessage(t.canvas(), t.rx, t.cursor, fittedMessage(" LOG ", *reason));
}

}  // namespace

void logShown(Terminal& t, std::uint8_t ch) {
    if (!t.log) return;
    t.log->shown(ch);
    if (t.log->hasFailure()) tellLogFailure(t);
}

void logReceiving(Terminal& t) {
    if (!t.log) return;
    t.log->receiving(t.desc.speedLabels[static_cast<std::size_t>(t.rx.speedIndex)]);
    tellLogFailure(t);
}

void logStopped(Terminal& t) {
    if (t.log) t.log->stopped();
}

void logPortNotice(Terminal& t, const platform::PortNotice& notice) {
    if (!t.log) return;
    if (notice.retrying)
        t.log->lost(systemWords(notice.state));
    else
        t.log->back();  // a notice that is no loss: the port is up (again)
    tellLogFailure(t);
}

void logFlush(Terminal& t) {
    if (t.log) t.log->flush();
}

LogTimer::LogTimer(Terminal& t) : t_(t) {
    if (t_.log) t_.io.console.setTimer(this);
}

LogTimer::~LogTimer() {
    if (t_.log) t_.io.console.setTimer(nullptr);
}

std::optional<int> LogTimer::dueIn() { return t_.log ? t_.log->dueIn() : std::nullopt; }

void LogTimer::due() {
    if (!t_.log) return;
    // The wait has shown the screen first; now the log is written.
    t_.log->tick();
    tellLogFailure(t_);
}

void tickLogBusy(Terminal& t) {
    if (!t.log || !t.log->busyPass()) return;
    t.log->tickBusy();
    tellLogFailure(t);
}

}  // namespace shell
