// Text waiting to go into a file, in a buffer of fixed size that never moves, so that
// a signal handler may write out what it holds: the program appends at the end, the
// writer takes from the front. Its indices are atomics stored after the bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

namespace platform {

class PendingText {
  public:
    explicit PendingText(std::size_t capacity);

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return end_.load() - begin_.load(); }
    bool empty() const { return size() == 0; }
    // Room left at the end; what the writer took from the front counts once dropped.
    std::size_t room() const { return capacity_ - end_.load(std::memory_order_relaxed); }

    // All of `text`, or nothing when it does not fit.
    bool append(std::string_view text);
    bool append(char ch) {
        const std::size_t end = end_.load(std::memory_order_relaxed);
        if (end >= capacity_) return false;
        data_[end] = ch;
        end_.store(end + 1, std::memory_order_release);
        return true;
    }

    // What is waiting, oldest first. Async-signal-safe.
    std::string_view view() const;
    // Forget the first `count` bytes (they were written). Moves what is left to the
    // front, so the writer calls it with the signals that write the text held.
    void drop(std::size_t count);

    // Whether a line has been begun and not ended: the exit path then ends it.
    std::atomic<bool> lineOpen{false};

  private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_;
    std::atomic<std::size_t> begin_{0};
    std::atomic<std::size_t> end_{0};
};

}  // namespace platform
