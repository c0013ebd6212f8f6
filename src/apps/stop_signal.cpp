#include "apps/stop_signal.hpp"

#include <signal.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>

namespace apps::stop {

namespace {

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t stopSignal = 0;
void onStopSignal(int signal) { stopSignal = signal; }

// The mask to wait with: the one of the start, the stop signals taken out.
sigset_t waitMask;

}  // namespace

void catchSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;  // no SA_RESTART: a blocked call ends with EINTR
    sigemptyset(&action.sa_mask);
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : kStops) {
        sigaction(s, &action, nullptr);
        sigaddset(&stops, s);
    }
    sigprocmask(SIG_BLOCK, &stops, &waitMask);
    for (int s : kStops) sigdelset(&waitMask, s);
    std::signal(SIGPIPE, SIG_IGN);
}

bool requested() { return stopSignal != 0; }

bool waitFor(int fd, short events, double seconds) {
    if (stopSignal) return false;
    timespec limit{};
    if (seconds >= 0) {
        limit.tv_sec = static_cast<time_t>(seconds);
        limit.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
    }
    pollfd p{fd, events, 0};
    ::ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, seconds >= 0 ? &limit : nullptr, &waitMask);
    return !stopSignal;
}

void untilStop() {
    while (waitFor(-1, 0, -1)) {
    }
}

LetThrough::LetThrough() { sigprocmask(SIG_SETMASK, &waitMask, nullptr); }

LetThrough::~LetThrough() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : kStops) sigaddset(&stops, s);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
}

}  // namespace apps::stop
