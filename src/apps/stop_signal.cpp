#include "apps/stop_signal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>

namespace apps::stop {

namespace {

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t stopSignal = 0;

// The descriptors to cut at a stop, and /dev/null to put in their place. Set while the
// signals are held back, read by the handler.
int cut[4] = {-1, -1, -1, -1};
int nullFd = -1;

void onStopSignal(int signal) {
    stopSignal = signal;
    const int saved = errno;
    for (int fd : cut)
        if (fd >= 0 && nullFd >= 0) ::dup2(nullFd, fd);
    errno = saved;
}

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
    if (nullFd < 0) nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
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

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

bool awaitInput(int fd) {
    // A FIFO opened so reports no hang-up before its first writer: the wait lasts until
    // there are bytes, or a writer has gone.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && !waitFor(fd, POLLIN, -1)) return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

void cutOnStop(int fd) {
    for (int& slot : cut)
        if (slot < 0 || slot == fd) {
            slot = fd;
            return;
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
