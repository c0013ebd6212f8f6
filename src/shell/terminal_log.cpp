/*
 * Passes the terminal's receive events to its optional log and shows a failure's reason on the
 * prompt line.
 */
#include "shell/terminal_log.hpp"

#include "shell/status_area.hpp"

namespace shell {

// Uses t.log without a test, so callers must know that a log exists.
void tellLogFailure(Terminal& t) {
    if (auto reason = t.log->takeFailure())
        showReceiveMessage(t.canvas(), t.rx, t.cursor, " LOG " + *reason);
}

void logReceiving(Terminal& t) {
    if (!t.log) return;
    t.log->receiving(t.desc.speedLabels[static_cast<std::size_t>(t.rx.speedIndex)]);
    tellLogFailure(t);
}

void logStopped(Terminal& t) {
    if (t.log) t.log->stopped();
}

void logFlush(Terminal& t) {
    if (t.log) t.log->flush();
}

void waitLogged(Terminal& t) {
    // No log and a log with nothing due both give nullopt, and both end in the plain idle().
    const std::optional<int> due = t.log ? t.log->dueIn() : std::nullopt;
    if (!due) {
        t.io.console.idle();
        return;
    }
    // The screen is shown first (the wait does that), then the log is written.
    t.io.console.idleFor(*due);
    t.log->tick();
    tellLogFailure(t);
}

void tickLogBusy(Terminal& t) {
    if (!t.log || !t.log->busyPass()) return;
    t.log->tickBusy();
    tellLogFailure(t);
}

}  // namespace shell
