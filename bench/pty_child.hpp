// A program under test in a pseudo-terminal of its own (80x25), as a user's terminal
// window would run it, and what the kernel tells of it: CPU time, peak memory, wake-ups.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Launch {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> environment;  // set over the inherited one
    std::string directory;
    unsigned short rows = 25;
    unsigned short columns = 80;
    int stopSignal = 15;   // SIGTERM; a profiler such as perf stat wants SIGINT
    std::string quitKeys;  // typed first to end the program, when it has such keys
};

class PtyChild {
  public:
    // Fork and exec in a new pty; nothing and the reason on failure.
    static std::unique_ptr<PtyChild> start(const Launch& launch, std::string& error);
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    pid_t pid() const { return pid_; }
    int terminal() const { return master_; }  // non-blocking; what the program writes, and its keys

    // Type keys into the program's terminal.
    bool type(std::string_view keys) const;

    // CPU time used so far (user and system): from the scheduler's nanosecond count
    // where the kernel has it, else from utime and stime in clock ticks.
    std::chrono::nanoseconds cpuTime() const;
    // VmHWM, the peak resident memory, in KiB; 0 when it cannot be read.
    long peakResidentKiB() const;
    // Voluntary context switches so far: how often the program went to sleep.
    long sleeps() const;

    // The quit keys, or else the stop signal, then SIGKILL after two seconds; the
    // exit's resource usage.
    std::optional<rusage> stop();

  private:
    PtyChild(pid_t pid, int master, const Launch& launch)
        : pid_(pid), master_(master), stopSignal_(launch.stopSignal), quitKeys_(launch.quitKeys) {}
    long statusField(std::string_view name) const;

    pid_t pid_;
    int master_;
    int stopSignal_;
    std::string quitKeys_;
    bool reaped_ = false;
};

}  // namespace bench
