// Runs a program without a terminal (no controlling tty, standard input from
// /dev/null) in a given directory, and collects its output and exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

// Runs a program in a child process and gathers its standard output and standard error through two
// pipes. The parent reads until both pipes reach end of file or the limit passes, kills the child
// if a pipe is still open, then reaps it. A failed pipe or fork, a run cut short or a death by
// signal leaves the status at -1.
struct ProgramRun {
    int status = -1;  // the exit code; -1 when it did not exit by itself
    std::string out;
    std::string err;
};

inline ProgramRun runProgram(const std::string& path, const std::vector<std::string>& arguments,
                             const std::string& directory,
                             std::chrono::seconds limit = std::chrono::seconds(20)) {
    ProgramRun run;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return run;
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // Exit code 126 tells that the directory could not be entered, 127 that the program could
        // not be executed.
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Both pipes are polled together: reading one to its end first could leave the child blocked
    // on the other once that is full.
    std::array<pollfd, 2> fds{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    std::array<std::string*, 2> into{&run.out, &run.err};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int open = 2;
    while (open > 0 && pid > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            ::poll(fds.data(), fds.size(), static_cast<int>(left.count())) == 0)
            break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll ignores a negative descriptor, so a finished stream keeps its slot and
                // index i still matches into[i].
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    if (pid <= 0) return run;
    if (open > 0) ::kill(pid, SIGKILL);  // still running after the limit
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus) && open == 0) run.status = WEXITSTATUS(wstatus);
    return run;
}

}  // namespace testing_support
