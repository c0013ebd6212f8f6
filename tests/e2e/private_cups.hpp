// A CUPS scheduler of the test's own: its configuration, spool and logs in a temporary
// folder, listening only on a Unix socket there (no port), with queues whose backend
// writes each job to a file. The machine's own CUPS and /etc are never touched.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class PrivateCups {
  public:
    // Starts the scheduler and waits until it answers; started() tells whether it did.
    PrivateCups();
    // Stops the scheduler (thawing it first) and removes its folder.
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    bool started() const { return pid_ > 0 && error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& socket() const { return socket_; }

    // A queue that takes jobs and writes each to jobFile(name).
    bool addQueue(const std::string& name);
    // The queue refuses new jobs (cupsreject).
    bool reject(const std::string& name);
    // The queue accepts jobs but holds them (cupsdisable).
    bool stop(const std::string& name);
    // The scheduler stops answering (SIGSTOP), or answers again (SIGCONT).
    void freeze();
    void thaw();

    // Where the backend writes the last job of the queue; it appears when whole.
    std::filesystem::path jobFile(const std::string& name) const;
    // The jobs not completed yet, as lpstat -o lists them.
    std::string pendingJobs(const std::string& name);
    // The environment that makes `name` the default queue of this scheduler.
    std::vector<std::pair<std::string, std::string>> environment(const std::string& name) const;
    // The scheduler's log, for a failure message.
    std::string log() const;

  private:
    // A CUPS command with CUPS_SERVER set to this scheduler; its output, or nothing
    // when it failed.
    std::optional<std::string> command(const std::string& program,
                                       const std::vector<std::string>& arguments);

    std::filesystem::path root_;
    std::string socket_;
    std::string error_;
    pid_t pid_ = -1;
};

}  // namespace e2e
