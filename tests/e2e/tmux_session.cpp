/*
 * Runs a command in a tmux server of its own, types keys into it and turns the printed pane into a
 * grid of styled cells. The constructor prepares a temporary folder with socket and configuration
 * and starts the server; keys, captures and formats then go through tmux(), which has run()
 * execute the client and collect its output. The program's id and its end come from the files pid
 * and status in that folder, not from tmux. The waits repeat a read with short sleeps until it
 * fits or a deadline passes. The destructor stops the server, sees the program ended, then removes
 * the folder.
 */
#include "tmux_session.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/files.hpp"

extern char** environ;

namespace e2e {

namespace {

// Indexed by the low three bits of a palette number. The two numberings swap the red and blue
// bits: 1 becomes 4 and 3 becomes 6, while 2 and 5 stay.
constexpr std::array<int, 8> kTerminalToDos{0, 4, 2, 6, 1, 5, 3, 7};

struct Output {
    int status = -1;  // exit code of the command, -1 when it could not run
    std::string out;
    std::string err;
};

// Run argv (searched in PATH) without a shell; its stdout and stderr.
Output run(const std::vector<std::string>& argv) {
    // The early returns below leave status at -1, which no exit code can equal.
    Output result;
    int out[2], err[2];
    if (::pipe(out) != 0) return result;
    if (::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    // A tmux inside the one the tests may run in would refuse to start.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view v = *e;
        if (!v.starts_with("TMUX=") && !v.starts_with("TMUX_PANE=")) env.emplace_back(v);
    }
    // These pointers lead into argv and env, so neither may change before the exec. Both lists
    // must end in a null pointer. They are built before the fork so that the child has nothing
    // left to allocate.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    // The child has to leave by exec or _exit; going on would run the caller's code a second time.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        ::close(out[1]);
        ::close(err[1]);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    // Both pipes are drained together: reading one to its end first could hang, with the command
    // blocked on the other once that is full. The write ends were closed above because a read
    // reports the end only when no process holds one open.
    std::array<pollfd, 2> fds{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll skips a negative descriptor and sets its revents to 0, so a finished pipe stays
            // quiet while the other goes on. A hang-up without data also gets through here, and
            // the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Reaps the child; an interrupted wait is taken up again.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A command ended by a signal has no exit code and counts as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string trimLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Takes plain decimal digits alone: an empty text, a sign, a blank or a line end gives nothing, so
// file contents are trimmed first.
std::optional<int> number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int value = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value;
}

// Apply one SGR sequence's parameters ("97;44", "38;5;12", "") to a style.
void applySgr(std::string_view params, CellStyle& style) {
    std::vector<int> p;
    std::size_t start = 0;
    // With <= an empty piece at the end still counts, as 0: "" gives one 0, a full reset, and "1;"
    // gives 1 and 0.
    while (start <= params.size()) {
        std::size_t end = params.find_first_of(";:", start);
        if (end == std::string_view::npos) end = params.size();
        p.push_back(number(params.substr(start, end - start)).value_or(0));
        start = end + 1;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        if (v == 0) {
            style = CellStyle{};
        } else if (v == 1) {
            style.bold = true;
        } else if (v == 22) {
            style.bold = false;
        } else if (v == 5 || v == 6) {
            style.blink = true;
        } else if (v == 25) {
            style.blink = false;
        } else if (v == 7) {
            style.reverse = true;
        } else if (v == 27) {
            style.reverse = false;
        } else if (v >= 30 && v <= 37) {
            style.fg = v - 30;
        } else if (v >= 90 && v <= 97) {
            // The bright forms continue the palette: 97 gives 15, as 37 gives 7.
            style.fg = v - 90 + 8;
        } else if (v == 39) {
            style.fg = -1;
        } else if (v >= 40 && v <= 47) {
            style.bg = v - 40;
        } else if (v >= 100 && v <= 107) {
            style.bg = v - 100 + 8;
        } else if (v == 49) {
            style.bg = -1;
        } else if (v == 38 || v == 48) {
            // The parameters that belong to the colour are skipped with it. In "38;5;12" the
            // foreground becomes 12; without the skip the 5 would be read next as blink.
            int& target = v == 38 ? style.fg : style.bg;
            if (i + 2 < p.size() && p[i + 1] == 5) {
                target = p[i + 2];
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                target = -2;  // a direct colour: no palette number
                i += 4;
            }
        }
    }
}

// The top bits of the first byte give the length. A byte that cannot begin a character counts as
// one, so the parser always moves on.
std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

// Bit 3, the bright half, is kept and the rest is mapped: 12 is 4 + 8, 4 maps to 1, so the result
// is 9. Default and direct colours are negative and give -1.
int dosColour(int terminalColour) {
    if (terminalColour < 0 || terminalColour > 15) return -1;
    return kTerminalToDos[terminalColour & 7] + (terminalColour & 8);
}

// A last of 0 or past the end means the whole rest of the row, a first below 1 means 1, and a row
// outside the screen gives an empty text. Columns count cells, not bytes.
std::string Capture::row(int r, int first, int last) const {
    std::string s;
    if (r < 1 || r > height()) return s;
    const auto& cols = cells[r - 1];
    if (last == 0 || last > static_cast<int>(cols.size())) last = static_cast<int>(cols.size());
    for (int c = std::max(first, 1); c <= last; ++c) s += cols[c - 1].text;
    return s;
}

// No line end follows the last row. As contains() searches this text, words that wrap onto the
// next row match only with the line end between them.
std::string Capture::text() const {
    std::string s;
    for (int r = 1; r <= height(); ++r) {
        if (r > 1) s += '\n';
        s += row(r);
    }
    return s;
}

// Outside the screen this is a shared blank cell in default colours, so callers need no range
// check. Otherwise the reference points into this capture and lives no longer than it.
const CapturedCell& Capture::cell(int r, int c) const {
    static const CapturedCell outside{};
    if (r < 1 || r > height() || c < 1 || c > static_cast<int>(cells[r - 1].size())) return outside;
    return cells[r - 1][c - 1];
}

// Foreground 3 is DOS 6; bold makes it 14, and blink on top makes it 30. A colour already bright
// is not raised again, and a default colour stays -1 whatever the attributes.
int Capture::dosFg(int r, int c) const {
    const CellStyle& s = cell(r, c).style;
    int dos = dosColour(s.fg);
    if (dos < 0) return -1;
    if (s.bold && dos < 8) dos += 8;
    if (s.blink) dos += 16;
    return dos;
}

int Capture::dosBg(int r, int c) const { return dosColour(cell(r, c).style.bg); }

Capture parseCapture(std::string_view text, int width, int height) {
    Capture capture;
    // The grid starts out blank, so rows that the text leaves short or out still have their full
    // width.
    capture.cells.assign(height, std::vector<CapturedCell>(width));
    CellStyle style;  // tmux carries the colours from one row to the next
    int row = 0, column = 0;
    std::size_t i = 0;
    while (i < text.size() && row < height) {
        const char ch = text[i];
        if (ch == '\n') {
            ++row;
            column = 0;
            ++i;
        } else if (ch == '\x1b') {
            // The sequence runs to its first byte in 0x40..0x7E. Those ending in m change the
            // style, others are passed over, and an unfinished one puts i past the end, which
            // stops the loop.
            if (i + 1 < text.size() && text[i + 1] == '[') {
                std::size_t end = i + 2;
                while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
                if (end < text.size() && text[end] == 'm')
                    applySgr(text.substr(i + 2, end - i - 2), style);
                i = end + 1;
            } else if (i + 1 < text.size() && (text[i + 1] == '(' || text[i + 1] == ')')) {
                i += 3;  // character set selection
            } else {
                i += 2;
            }
        } else {
            // The length is cut to what is left, in case the text ends within a character.
            const std::size_t n =
                std::min(utf8Length(static_cast<unsigned char>(ch)), text.size() - i);
            // Characters past the width are dropped, but still counted.
            if (column < width)
                capture.cells[row][column] = {std::string(text.substr(i, n)), style};
            ++column;
            i += n;
        }
    }
    return capture;
}

// Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
// opens them again: it's becomes 'it'\''s'. An empty word becomes '', still an argument.
std::string shellQuote(std::string_view word) {
    std::string quoted = "'";
    for (char ch : word) {
        if (ch == '\'') {
            quoted += "'\\''";
        } else {
            quoted += ch;
        }
    }
    return quoted + "'";
}

// Failure does not throw here: started_ stays false and error_ holds the reason.
TmuxSession::TmuxSession(std::string command, SessionOptions options)
    : command_(std::move(command)), options_(std::move(options)) {
    char pattern[] = "/tmp/rtty-e2e-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        error_ = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    // Set only once the folder exists; the destructor takes an empty root_ to mean that there is
    // nothing to remove.
    root_ = pattern;
    work_ = root_ + "/work";
    socket_ = root_ + "/tmux.sock";
    std::error_code failed;
    std::filesystem::create_directory(work_, failed);
    const std::string conf = root_ + "/tmux.conf";
    {
        std::ofstream f(conf);
        // With the status line off the pane gets all rows of the window. A pane that remains after
        // its program ends can still be captured, and the empty format keeps tmux's own notice off
        // that last screen. An escape time of 0 passes a lone Escape on without delay.
        f << "set -g default-terminal tmux-256color\n"
             "set -g default-shell /bin/sh\n"
             "set -g status off\n"
             "set -g remain-on-exit on\n"
             "set -g remain-on-exit-format ''\n"
             "set -g history-limit 0\n"
             "set -g escape-time 0\n";
        if (!f) failed = std::make_error_code(std::errc::io_error);
    }
    if (failed) {
        error_ = root_ + ": " + failed.message();
        return;
    }
    const std::string cwd = options_.workingDirectory.empty() ? work_ : options_.workingDirectory;
    // The private socket and configuration keep the session apart from the user's own server and
    // settings.
    std::vector<std::string> args{"tmux",        "-S", socket_, "-f", conf,
                                  "new-session", "-d", "-s",    "e2e"};
    args.insert(args.end(), {"-x", std::to_string(options_.width), "-y",
                             std::to_string(options_.height), "-c", cwd});
    // The screens' own language unless a test asks for another: the Italian texts
    // whatever the locale of the one who runs the tests.
    std::vector<std::pair<std::string, std::string>> environment = {{"LC_ALL", "C.UTF-8"},
                                                                    {"LANGUAGE", ""}};
    for (const auto& set : options_.environment) {
        // A caller's variable replaces the default of the same name.
        std::erase_if(environment, [&](const auto& e) { return e.first == set.first; });
        environment.push_back(set);
    }
    for (const auto& [name, value] : environment) {
        args.push_back("-e");
        args.push_back(name + "=" + value);
    }
    // exec puts the runner in the place of the pane's shell. The command is quoted into a single
    // argument, which the runner gives to its own /bin/sh.
    args.push_back("exec " + shellQuote(RTTY_E2E_RUNNER) + " " + shellQuote(root_) + " " +
                   shellQuote(command_));
    const Output out = run(args);
    if (out.status != 0) {
        error_ = "tmux new-session: " + (out.status < 0 ? "cannot run tmux" : out.err);
        return;
    }
    started_ = true;
}

TmuxSession::~TmuxSession() {
    if (started_) run({"tmux", "-S", socket_, "kill-server"});
    if (root_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ignored;
    // True between the runner's two files: pid is there, status is not yet.
    const auto running = [&] {
        return fs::exists(root_ + "/pid", ignored) && !fs::exists(root_ + "/status", ignored);
    };
    const auto waitEnd = [&](std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return !running();
    };
    // The closed pane hangs up the runner alone, the leader of the pane's session, which
    // stays to record how the program ended: a program that does not watch its terminal
    // would outlive the test. So the pane's process group is hung up as a terminal's
    // end hangs up its foreground, and killed when that does not end it. Until the
    // runner has recorded the end it has not reaped the program, whose number is still
    // its own.
    if (running()) {
        const auto text = testing_support::readFileIfAny(root_ + "/pid");
        const auto program = text ? number(trimLineEnd(*text)) : std::nullopt;
        // The group must be above 1, since kill with -1 signals every process it may reach. The
        // test's own group is left out so that it does not hang itself up.
        const pid_t group = program ? ::getpgid(*program) : -1;
        if (group > 1 && group != ::getpgrp()) {
            ::kill(-group, SIGHUP);
            // SIGKILL cannot be caught, so it ends a program that ignores the hang-up.
            if (!waitEnd(kWaitLimit)) ::kill(-group, SIGKILL);
        }
    }
    // The runner's late file would keep the folder from being removed.
    waitEnd(3s);
    fs::remove_all(root_, ignored);
}

// Takes the arguments after the socket option. A failure puts tmux's message in error_; a success
// leaves an older message there. Without a started session nothing is run and the constructor's
// reason stays.
std::optional<std::string> TmuxSession::tmux(std::vector<std::string> args) {
    if (!started_) return std::nullopt;
    args.insert(args.begin(), {"tmux", "-S", socket_});
    Output out = run(args);
    if (out.status != 0) {
        error_ = out.err;
        return std::nullopt;
    }
    return std::move(out.out);
}

bool TmuxSession::sendKeys(std::initializer_list<std::string_view> keys) {
    std::vector<std::string> args{"send-keys", "-t", "e2e"};
    for (auto k : keys) args.emplace_back(k);
    return tmux(args).has_value();
}

// With -l tmux does not look up key names: "Enter" is typed as five letters.
bool TmuxSession::sendText(std::string_view text) {
    return tmux({"send-keys", "-t", "e2e", "-l", std::string(text)}).has_value();
}

// -e keeps the colours and -N the trailing blanks. A failed command gives a blank screen of the
// current size, so a wait simply tries again.
Capture TmuxSession::capture() {
    const auto out = tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"});
    return parseCapture(out.value_or(""), options_.width, options_.height);
}

// The screen is tested before the clock, so even a timeout of 0 gets one look. The capture
// returned is the very one that passed, not a later screen.
std::optional<Capture> TmuxSession::waitFor(const std::function<bool(const Capture&)>& holds,
                                            std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Capture c = capture();
        if (holds(c)) return c;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

std::optional<Capture> TmuxSession::waitForText(std::string_view text,
                                                std::chrono::milliseconds timeout) {
    return waitFor([text](const Capture& c) { return c.contains(text); }, timeout);
}

std::string TmuxSession::format(std::string_view fmt) {
    return trimLineEnd(tmux({"display-message", "-p", "-t", "e2e", std::string(fmt)}).value_or(""));
}

bool TmuxSession::waitForFormat(std::string_view fmt, std::string_view value,
                                std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (format(fmt) == value) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

// tmux counts from 0: "4 2 1" becomes row 3, column 5, visible. An answer that does not parse
// leaves row and column 0, which no real cell has.
Cursor TmuxSession::cursor() {
    const std::string s = format("#{cursor_x} #{cursor_y} #{cursor_flag}");
    Cursor c;
    int x = -1, y = -1, flag = 0;
    if (std::sscanf(s.c_str(), "%d %d %d", &x, &y, &flag) == 3) c = {y + 1, x + 1, flag != 0};
    return c;
}

int TmuxSession::pid() {
    if (!started_) return -1;
    // The runner writes it as soon as it has started the command.
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
        // The runner renames the finished file into place, so it is either absent or whole.
        if (auto text = testing_support::readFileIfAny(root_ + "/pid")) {
            if (auto n = number(trimLineEnd(*text))) return *n;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(5ms);
    }
}

// "exit 3" sets status to 3 and "signal 9" sets signal to 9; the other member stays empty.
std::optional<Exit> TmuxSession::exitState() {
    const auto text = testing_support::readFileIfAny(root_ + "/status");
    if (!text) return std::nullopt;
    const std::string line = trimLineEnd(*text);
    Exit e;
    if (line.starts_with("exit ")) e.status = number(line.substr(5));
    if (line.starts_with("signal ")) e.signal = number(line.substr(7));
    return e;
}

std::optional<Exit> TmuxSession::waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto e = exitState()) return e;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

bool TmuxSession::resize(int width, int height) {
    if (!tmux({"resize-window", "-t", "e2e", "-x", std::to_string(width), "-y",
               std::to_string(height)}))
        return false;
    // Changed only after tmux has accepted the size, because capture() lays out its grid by these
    // numbers.
    options_.width = width;
    options_.height = height;
    return true;
}

}  // namespace e2e
