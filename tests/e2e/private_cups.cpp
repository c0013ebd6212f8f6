/*
 * Runs a private cupsd in a temporary folder and drives it with the ordinary CUPS command-line
 * tools. The constructor builds the folder tree, writes the configuration and a backend script,
 * forks the scheduler and polls until it answers; a failure it detects leaves its reason in
 * error_. Queue operations go through command(), which points each tool at socket_, while
 * freeze(), thaw() and the destructor signal pid_. A job goes from the printing program through
 * the socket to the scheduler, then to the backend, which leaves it at jobFile(). Callers check
 * started() before using the rest.
 */
#include "private_cups.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "support/files.hpp"
#include "support/pty_pair.hpp"
#include "support/run_program.hpp"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The scheduler's tools live in sbin, which an ordinary user's PATH may lack.
std::string findProgram(const std::string& name) {
    // The fixed folders come after the user's own, so PATH wins where both have the program:
    // "/opt/bin" becomes "/opt/bin:/usr/sbin:/usr/bin:/sbin:/bin".
    std::string path = "/usr/sbin:/usr/bin:/sbin:/bin";
    if (const char* p = std::getenv("PATH")) path = std::string(p) + ":" + path;
    std::istringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    // Empty means not found, which both callers test for before running anything.
    return "";
}

// The file with these bytes and this mode.
bool writeText(const fs::path& path, const std::string& text, fs::perms mode) {
    std::error_code ec;
    if (!testing_support::writeFile(path, text)) return false;
    // Setting the mode explicitly makes the result independent of the umask, and the error code
    // turns a failure into false instead of an exception.
    fs::permissions(path, mode, ec);
    return !ec;
}

// The backend: "rttyfile:/path" writes the job to /path, through a temporary name so
// that the file appears only when whole. Without arguments it tells what it is, as
// backends do for lpinfo.
constexpr const char* kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'file rttyfile "Unknown" "Job to a file"'; exit 0; }
out=${DEVICE_URI#rttyfile:}
if [ -n "$6" ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi && mv "$out.part" "$out"
)";

}  // namespace

// Failures are reported through error_ and a plain return, not an exception, so the destructor
// still runs and clears up whatever was made so far.
PrivateCups::PrivateCups() {
    const std::string cupsd = findProgram("cupsd");
    if (cupsd.empty()) {
        error_ = "cupsd not found (package cups-daemon)";
        return;
    }
    // mkdtemp replaces the X's in place, so it needs a writable buffer. root_ is set only after it
    // succeeds, so the destructor removes nothing but a folder created here.
    std::string pattern = (fs::temp_directory_path() / "rtty-cups-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = "mkdtemp failed";
        return;
    }
    root_ = pattern;
    socket_ = (root_ / "cups.sock").string();
    // Run as root, the scheduler hands jobs to the user lp, who must reach the spool.
    std::error_code ec;
    // mkdtemp creates the folder with mode 0700; this opens it to 0755.
    fs::permissions(root_,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    for (const char* dir :
         {"conf", "spool/tmp", "cache", "state", "log", "bin/daemon", "bin/backend", "out"})
        fs::create_directories(root_ / dir, ec);
    // Set separately because the umask limits the mode that create_directories gives.
    fs::permissions(root_ / "out", fs::perms::all, ec);
    // ServerBin points into this folder, so the helper through which the scheduler launches its
    // backends has to be found here as well.
    fs::create_symlink("/usr/lib/cups/daemon/cups-exec", root_ / "bin/daemon/cups-exec", ec);

    const std::string r = root_.string();
    // The && chain stops at the first file that cannot be written. The policy asks for no
    // authentication, so lpadmin and the other tools run without a password prompt.
    const bool written =
        writeText(root_ / "conf/cupsd.conf",
                  "Listen " + socket_ +
                      "\n"
                      "Browsing No\n"
                      "WebInterface No\n"
                      "LogLevel debug\n"
                      "DefaultPolicy open\n"
                      "<Policy open>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                      "<Location />\n  Order deny,allow\n</Location>\n",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read) &&
        writeText(root_ / "conf/cups-files.conf",
                  "ServerRoot " + r + "/conf\nServerBin " + r + "/bin\nRequestRoot " + r +
                      "/spool\nTempDir " + r + "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " +
                      r + "/state\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                      "/log/access_log\nPageLog " + r + "/log/page_log\nPrintcap " + r +
                      "/printcap\n",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read) &&
        // Owned by its runner and not writable by others, or the scheduler refuses it.
        writeText(root_ / "bin/backend/rttyfile", kBackend, fs::perms::owner_all);
    if (!written) {
        error_ = "cannot write the configuration in " + r;
        return;
    }

    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        // The child already has its own process group, so a Ctrl-C at the test's terminal does not
        // reach the scheduler. What it prints goes to cupsd.out, which log() reads back.
        const int log = ::open((r + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        // With -f the scheduler stays in the foreground and keeps the forked pid, which the
        // signals and waitpid rely on. If exec fails, the child exits with 127 and the poll below
        // gets no answer.
        const std::string conf = r + "/conf/cupsd.conf", files = r + "/conf/cups-files.conf";
        ::execl(cupsd.c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
        ::_exit(127);
    }
    if (pid_ < 0) {
        error_ = "fork failed";
        return;
    }
    const bool answers = testing_support::pollUntil([&] {
        const auto out = command("lpstat", {"-r"});
        return out && out->find("scheduler is running") != std::string::npos;
    });
    // pid_ stays set here, so the destructor still stops a scheduler that started but never
    // answered.
    if (!answers) error_ = "the scheduler did not answer:\n" + log();
}

PrivateCups::~PrivateCups() {
    // SIGCONT goes first because a stopped process does not act on SIGTERM until it is continued.
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        // With WNOHANG, waitpid returns 0 while the child runs and its pid once reaped. After ten
        // seconds SIGKILL takes over, and the blocking wait then collects the child.
        const bool ended = testing_support::pollUntil(
            [&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 10s);
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Removal comes after the scheduler has ended, so it no longer writes there. The error code
    // keeps remove_all from throwing out of a destructor.
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
}

// Nothing is returned when the tool is missing or exits with a non-zero status. A tool that
// succeeds silently gives an empty string, which still counts as a value, so callers can test
// has_value().
std::optional<std::string> PrivateCups::command(const std::string& program,
                                                const std::vector<std::string>& arguments) {
    const std::string path = findProgram(program);
    if (path.empty()) return std::nullopt;
    // env sets the variable for this one tool and leaves the test's own environment alone. The
    // words read "CUPS_SERVER=<socket>", the tool's full path, then its arguments.
    std::vector<std::string> words{"CUPS_SERVER=" + socket_, path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto run = testing_support::runProgram("/usr/bin/env", words, root_.string());
    if (run.status != 0) return std::nullopt;
    return run.out;
}

// For lpadmin, -E has to follow -p to enable the queue; ahead of it, it asks for encryption. The
// scheduler picks the backend by the URI scheme, and the script strips "rttyfile:" to get the
// output path.
bool PrivateCups::addQueue(const std::string& name) {
    // A raw queue: the job goes to the backend as the program sent it.
    return command("lpadmin",
                   {"-p", name, "-E", "-v", "rttyfile:" + jobFile(name).string(), "-m", "raw"})
        .has_value();
}

bool PrivateCups::reject(const std::string& name) {
    return command("cupsreject", {name}).has_value();
}

// A job held this way shows in pendingJobs() while its jobFile() does not appear.
bool PrivateCups::stop(const std::string& name) {
    return command("cupsdisable", {name}).has_value();
}

// SIGSTOP cannot be caught, and the listening socket stays open, so clients wait for an answer
// instead of being refused. That includes the tools run by command(), until thaw().
void PrivateCups::freeze() { ::kill(pid_, SIGSTOP); }

void PrivateCups::thaw() { ::kill(pid_, SIGCONT); }

// addQueue() puts this same path in the queue's URI, and a later job replaces the earlier file.
fs::path PrivateCups::jobFile(const std::string& name) const { return root_ / "out" / name; }

// Empty stands both for no pending jobs and for an lpstat that failed.
std::string PrivateCups::pendingJobs(const std::string& name) {
    return command("lpstat", {"-o", name}).value_or("");
}

// CUPS takes a default queue from LPDEST or PRINTER, so both are set and no inherited value can
// name another.
std::vector<std::pair<std::string, std::string>> PrivateCups::environment(
    const std::string& name) const {
    // HOME keeps the user's own lpoptions out; RTTY_PRINTER empty means CUPS.
    return {{"CUPS_SERVER", socket_},
            {"PRINTER", name},
            {"LPDEST", name},
            {"HOME", root_.string()},
            {"RTTY_PRINTER", ""}};
}

// The scheduler's own output comes first, as it can hold errors from before error_log is opened.
std::string PrivateCups::log() const {
    std::string all;
    for (const char* file : {"log/cupsd.out", "log/error_log"}) {
        all += testing_support::readFile(root_ / file);
    }
    return all;
}

}  // namespace e2e
