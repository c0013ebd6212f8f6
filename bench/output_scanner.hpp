// What a terminal program shows, read from the bytes it writes: escape sequences are
// skipped, UTF-8 is decoded, and the printable characters are matched against the
// texts the benchmark waits for. The time of the read that completed a match is kept.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

class OutputScanner {
  public:
    // Bytes the program wrote, read at `now`.
    void feed(std::string_view bytes, Clock::time_point now);

    // Watch for `text` (UTF-8) in what is shown from now on; returns its handle.
    int watch(std::string_view text);
    // When the watched text was first shown, if it has been.
    std::optional<Clock::time_point> seen(int handle) const;

    // Printable characters shown so far, and when the last bytes of any kind came.
    std::uint64_t shown() const { return shown_; }
    std::optional<Clock::time_point> lastOutput() const { return lastOutput_; }

  private:
    enum class State { ground, escape, escapeOneMore, csi, string, stringEscape };
    struct Watch {
        std::u32string text;
        std::optional<Clock::time_point> at;
    };

    void show(char32_t ch, Clock::time_point now);

    State state_ = State::ground;
    std::string csiParameters_;
    char32_t codePoint_ = 0;
    int continuation_ = 0;
    char32_t last_ = U' ';
    std::u32string tail_;  // the last characters shown, as long as the longest watch
    std::size_t tailLimit_ = 1;
    std::vector<Watch> watches_;
    std::uint64_t shown_ = 0;
    std::optional<Clock::time_point> lastOutput_;
};

}  // namespace bench
