/*
 * Keeps a list of functions to run before the program ends and runs each at most once, newest
 * first, whether the end is a normal exit or a signal from kFatalSignals. installSignalHandlers()
 * ties both ways out to runCleanups(), and StopSignalsHeld puts the stop signals off for a stretch
 * of code.
 */
#include "platform/posix/cleanup.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace platform::posix {

namespace {

constexpr int kMaxCleanups = 8;

// Registered functions and whether each has run; atomics, as the handlers read them.
std::array<std::atomic<CleanupFn>, kMaxCleanups> cleanups{};
std::array<std::atomic<bool>, kMaxCleanups> done{};
std::atomic<int> count{0};

constexpr std::array kStopSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array kFatalSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                   SIGABRT, SIGBUS, SIGFPE, SIGILL};

void onFatalSignal(int sig) {
    runCleanups();
    // End by the same signal, so the parent sees how the program ended.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void atExit() { runCleanups(); }

}  // namespace

// A null function, a repeated one and a ninth one are ignored without notice. The count goes up
// last, so a signal in between does not meet a slot not yet filled.
void addCleanup(CleanupFn fn) {
    const int slot = count.load();
    if (slot >= kMaxCleanups || fn == nullptr) return;
    for (int i = 0; i < slot; ++i)
        if (cleanups[i].load() == fn) return;
    cleanups[slot].store(fn);
    done[slot].store(false);
    count.store(slot + 1);
}

void runCleanups() {
    for (int i = count.load() - 1; i >= 0; --i) {
        // Marked before the call: a signal in the middle of a cleanup goes on with the remaining
        // ones and does not enter the same one twice.
        if (done[i].exchange(true)) continue;
        if (CleanupFn fn = cleanups[i].load()) fn();
    }
}

void installSignalHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    // Other signals wait while the cleanups run.
    sigfillset(&action.sa_mask);
    for (int sig : kFatalSignals) sigaction(sig, &action, nullptr);

    // With these two ignored, a write to a closed pipe or past the file size limit fails with
    // EPIPE or EFBIG instead of ending the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);

    std::atexit(atExit);
}

// The previous mask is saved, so holds can nest; a stop signal that comes meanwhile stays pending
// until it is unblocked.
StopSignalsHeld::StopSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kStopSignals) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace platform::posix
