/*
 * Runs a program on a pseudo-terminal, types keys into it, reads its resource figures from /proc
 * and ends it. start makes the master side non-blocking, which the loops in type and stop depend
 * on. stop reaps the child, after which its /proc entry is gone, so the figures must be read
 * before that. The destructor calls stop before it closes the master.
 */
#include "pty_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

std::unique_ptr<PtyChild> PtyChild::start(const Launch& launch, std::string& error) {
    if (launch.argv.empty()) {
        error = "nothing to run";
        return nullptr;
    }
    // execvp needs a null-terminated array; the pointers refer to the strings in launch.argv, so
    // nothing is copied.
    std::vector<char*> argv;
    for (const auto& a : launch.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    winsize size{};
    size.ws_row = launch.rows;
    size.ws_col = launch.columns;
    int master = -1;
    // The child becomes a session and process group leader, which is why stop can signal the group
    // as -pid_.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        error = std::string("forkpty: ") + std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) {
        for (const auto& [name, value] : launch.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        // A failed chdir or exec shows up only as exit status 126 or 127, since start has already
        // returned an object in the parent. _exit leaves the stdio buffers copied from the parent
        // unflushed.
        if (!launch.directory.empty() && ::chdir(launch.directory.c_str()) != 0) ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<PtyChild>(new PtyChild(pid, master, launch));
}

PtyChild::~PtyChild() {
    stop();
    ::close(master_);
}

bool PtyChild::type(std::string_view keys) const {
    while (!keys.empty()) {
        const ssize_t n = ::write(master_, keys.data(), keys.size());
        if (n < 0 && errno == EINTR) continue;
        // The terminal's input queue is full: wait up to 100 ms for room, then try again.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return false;
        keys.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::chrono::nanoseconds PtyChild::cpuTime() const {
    const std::string base = "/proc/" + std::to_string(pid_);
    std::ifstream schedstat(base + "/schedstat");
    long long onCpu = -1;
    // The first schedstat field is already in nanoseconds; the tick counts below are the coarser
    // fallback.
    if (schedstat >> onCpu && onCpu >= 0) return std::chrono::nanoseconds(onCpu);

    std::ifstream stat(base + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name may itself contain spaces or parentheses, so fields are counted from the
    // last closing one.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3, utime field 14, stime field 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // At 100 ticks a second, 250 ticks give 2.5 seconds.
    return std::chrono::nanoseconds((utime + stime) * 1'000'000'000LL / (ticks > 0 ? ticks : 100));
}

// Requiring the colon right after the name rules out longer names that begin the same way. A field
// that isn't found gives 0.
long PtyChild::statusField(std::string_view name) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == ':')
            return std::atol(line.c_str() + name.size() + 1);
    return 0;
}

long PtyChild::peakResidentKiB() const { return statusField("VmHWM"); }

long PtyChild::sleeps() const { return statusField("voluntary_ctxt_switches"); }

std::optional<rusage> PtyChild::stop() {
    // Once the child is reaped its pid may be reused, so a second call must not signal it.
    if (reaped_) return std::nullopt;
    using std::chrono::steady_clock;
    auto end = steady_clock::now() + std::chrono::seconds(2);
    // Without quit keys, or if typing them fails, the stop signal goes out at once.
    bool signalled = quitKeys_.empty() || !type(quitKeys_);
    if (signalled)
        ::kill(-pid_, stopSignal_);  // its process group: a wrapper and the program under it
    bool killed = false;
    for (;;) {
        // Keep reading what it writes on the way out, so that it never blocks on it.
        char sink[4096];
        while (::read(master_, sink, sizeof sink) > 0) {
        }
        int status = 0;
        rusage usage{};
        const pid_t r = ::wait4(pid_, &status, WNOHANG, &usage);
        // ECHILD means there is no child left to wait for, so no usage can be returned.
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            reaped_ = true;
            if (r == pid_) return usage;
            return std::nullopt;
        }
        // Quit keys get two seconds, then the stop signal gets two more before SIGKILL; the flags
        // keep each step from repeating.
        if (!signalled && steady_clock::now() > end) {
            ::kill(-pid_, stopSignal_);
            signalled = true;
            end = steady_clock::now() + std::chrono::seconds(2);
        } else if (!killed && steady_clock::now() > end) {
            ::kill(-pid_, SIGKILL);
            killed = true;
        }
        // Wakes early on output, and otherwise checks for the exit again after 5 ms.
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, 5);
    }
}

}  // namespace bench
