// The pane's first process in an end-to-end test: runs a /bin/sh command line and
// records its process id and how it ended in files that the harness reads, since
// tmux itself sometimes loses a dead pane's status.
//   run_and_record <folder> <command>   writes <folder>/pid, then <folder>/status
//   ("exit N" or "signal N").
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (f == nullptr) return false;
    const bool written = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0;
}

void ignore(int) {}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "use: run_and_record <folder> <command>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // A closed pane hangs up both processes; stay to record how the program ended.
    // (A handler, not SIG_IGN, so that the program does not inherit it.)
    struct sigaction action {};
    action.sa_handler = ignore;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);

    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", argv[2], static_cast<char*>(nullptr));
        _exit(127);
    }
    writeFile(folder + "/pid", std::to_string(child) + "\n");
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 2;
    }
    if (WIFSIGNALED(status)) {
        writeFile(folder + "/status", "signal " + std::to_string(WTERMSIG(status)) + "\n");
        return 128 + WTERMSIG(status);
    }
    writeFile(folder + "/status", "exit " + std::to_string(WEXITSTATUS(status)) + "\n");
    return WEXITSTATUS(status);
}
