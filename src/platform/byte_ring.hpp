// A fixed ring of bytes that a serial port reads the device into and the program
// takes from, oldest first. It never overwrites: when full, the writer must wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace platform {

class ByteRing {
  public:
    // capacity must be a power of two; memory is taken at the first write.
    explicit ByteRing(std::size_t capacity) : capacity_(capacity) {}

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t space() const { return capacity_ - size_; }
    bool full() const { return size_ == capacity_; }

    // The free bytes that follow the newest one without wrapping; commit what was filled.
    std::span<std::uint8_t> freeSpan() {
        if (!data_) data_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity_);
        const std::size_t start = (head_ + size_) & (capacity_ - 1);
        const std::size_t length =
            start >= head_ && size_ != capacity_ ? capacity_ - start : space();
        return {data_.get() + start, length};
    }
    void commit(std::size_t count) { size_ += count; }

    std::optional<std::uint8_t> pop() {
        if (size_ == 0) return std::nullopt;
        const std::uint8_t byte = data_[head_];
        head_ = (head_ + 1) & (capacity_ - 1);
        --size_;
        return byte;
    }

    void clear() {
        head_ = 0;
        size_ = 0;
    }

  private:
    std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t head_ = 0;  // oldest byte
    std::size_t size_ = 0;
};

}  // namespace platform
