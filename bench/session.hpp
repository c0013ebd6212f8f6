// One program under test and its lines: its terminal's output read and scanned, and
// what the benchmark writes into its COM1 as fast as the port takes it.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "output_scanner.hpp"
#include "pty_child.hpp"

namespace bench {

// Bytes to write into a pty master, and when the first of them went.
struct Feed {
    int fd = -1;
    std::string_view data;
    std::size_t sent = 0;
    std::optional<Clock::time_point> firstWrite;
    bool done() const { return sent >= data.size(); }
};

class Session {
  public:
    explicit Session(PtyChild& child) : child_(child) {}
    // Also keep every byte the program writes in `path` (to look at what it showed).
    void recordTo(const std::string& path) { record_.open(path, std::ios::binary); }

    PtyChild& child() { return child_; }
    OutputScanner& scanner() { return scanner_; }

    // Read the program's output (and write `feed`, when given) until `done` holds or
    // `deadline` passes; whether `done` held. False as well when the program's
    // terminal closed.
    bool pump(Clock::time_point deadline, const std::function<bool()>& done, Feed* feed = nullptr);
    // Read for a fixed time, whatever comes.
    void pumpFor(Clock::duration length);
    // Read until nothing has come for `quiet` (counted from the call at the earliest),
    // at most for `limit`; the time of the last output.
    std::optional<Clock::time_point> settle(Clock::duration quiet, Clock::duration limit);

    // From now on, note when the first printable character is shown.
    void markShown();
    std::optional<Clock::time_point> firstShown() const { return firstShown_; }

    bool closed() const { return closed_; }

  private:
    bool readOutput();

    PtyChild& child_;
    OutputScanner scanner_;
    std::uint64_t shownMark_ = 0;
    bool marked_ = false;
    std::optional<Clock::time_point> firstShown_;
    bool closed_ = false;
    std::ofstream record_;
};

}  // namespace bench
