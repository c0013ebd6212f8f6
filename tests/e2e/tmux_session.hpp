// End-to-end tests: a program run in a private tmux server on a pane of exactly the
// size asked for, driven with send-keys and read back with capture-pane, colours
// included. Waiting always polls the screen up to a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/wait_limit.hpp"

namespace e2e {

using namespace std::chrono_literals;
using testing_support::kWaitLimit;

// The colours and attributes of one cell as the terminal has them: colour numbers of
// the terminal's palette (0..255), -1 for its default colour.
struct CellStyle {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const CellStyle&) const = default;
};

// The DOS colour number of a terminal colour 0..15; -1 for anything else.
int dosColour(int terminalColour);

struct CapturedCell {
    std::string text = " ";  // one character, UTF-8
    CellStyle style;
};

// One screenful read from the pane. Rows and columns count from 1.
struct Capture {
    std::vector<std::vector<CapturedCell>> cells;  // rows of exactly `width` cells

    int height() const { return static_cast<int>(cells.size()); }
    // The row as UTF-8 text, columns first..last (trailing blanks kept).
    std::string row(int r, int first = 1, int last = 0) const;
    // Every row, joined by line ends.
    std::string text() const;
    bool contains(std::string_view s) const { return text().find(s) != std::string::npos; }
    const CapturedCell& cell(int r, int c) const;
    // The cell's colours as DOS numbers: a foreground of 16..31 blinks, bold on a
    // colour 0..7 counts as its bright form.
    int dosFg(int r, int c) const;
    int dosBg(int r, int c) const;
};

// Parse what `capture-pane -p -e -N` prints for a pane of width x height.
Capture parseCapture(std::string_view text, int width, int height);

// Quote a word for /bin/sh.
std::string shellQuote(std::string_view word);

// How a command ended.
struct Exit {
    std::optional<int> status;  // its exit code, when it exited
    std::optional<int> signal;  // the signal that ended it
};

struct Cursor {
    int row = 0, column = 0;
    bool visible = false;
};

struct SessionOptions {
    // The working directory; empty: the session's own temporary directory.
    std::string workingDirectory;
    std::vector<std::pair<std::string, std::string>> environment;
    int width = 80;
    int height = 25;
};

class TmuxSession {
  public:
    // `command` is a /bin/sh command line. Start it with `exec` to make the program
    // the command's process (then pid() and exitState() are the program's own).
    explicit TmuxSession(std::string command, SessionOptions options = {});
    // Kills the tmux server and removes the temporary directory.
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Whether the session started; the reason is in error() when not.
    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    // An empty temporary directory of the session's own, removed with it: the
    // working directory unless the options name another.
    const std::string& directory() const { return work_; }

    // Keys by tmux's names: "F1", "Escape", "Enter", "Up", "BSpace", "C-c", "s".
    bool sendKeys(std::initializer_list<std::string_view> keys);
    // Text typed as it is, character by character.
    bool sendText(std::string_view text);

    Capture capture();
    // Poll the screen until `holds` is true; the last capture when it became true.
    std::optional<Capture> waitFor(const std::function<bool(const Capture&)>& holds,
                                   std::chrono::milliseconds timeout = kWaitLimit);
    std::optional<Capture> waitForText(std::string_view text,
                                       std::chrono::milliseconds timeout = kWaitLimit);

    // A tmux format of the pane, such as "#{alternate_on}".
    std::string format(std::string_view fmt);
    // Poll the format until it reads `value`: tmux takes in what the program wrote at
    // its own pace, even after the program has ended.
    bool waitForFormat(std::string_view fmt, std::string_view value,
                       std::chrono::milliseconds timeout = kWaitLimit);
    Cursor cursor();
    // The command's process id; -1 when it did not start.
    int pid();
    // How the command ended; nothing while it runs.
    std::optional<Exit> exitState();
    std::optional<Exit> waitExit(std::chrono::milliseconds timeout = kWaitLimit);
    bool resize(int width, int height);

    // Any other tmux command on this session's server; its output, or nothing when it failed.
    std::optional<std::string> tmux(std::vector<std::string> args);

  private:
    std::string command_;
    SessionOptions options_;
    std::string root_;  // the session's files: socket, configuration, pid, status
    std::string work_;
    std::string socket_;
    std::string error_;
    bool started_ = false;
};

}  // namespace e2e
