#include "shell/terminal_log.hpp"

#include "shell/status_area.hpp"

namespace shell {

void tellLogFailure(Terminal& t) {
    if (auto reason = t.log->takeFailure()) showReceiveMessage(t.canvas(), t.rx, t.cursor, " LOG " + *reason);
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
    if (!t.log) {
        t.io.console.idle();
        return;
    }
    const std::optional<int> due = t.log->tick();
    tellLogFailure(t);
    if (due)
        t.io.console.idleFor(*due);
    else
        t.io.console.idle();
}

void tickLogBusy(Terminal& t) {
    if (!t.log || !t.log->busyPass()) return;
    t.log->tickBusy();
    tellLogFailure(t);
}

}  // namespace shell
