#include "platform/pending_text.hpp"

#include <algorithm>
#include <cstring>

namespace platform {

PendingText::PendingText(std::size_t capacity)
    : data_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

bool PendingText::append(std::string_view text) {
    const std::size_t end = end_.load(std::memory_order_relaxed);
    if (text.size() > capacity_ - end) return false;
    std::memcpy(data_.get() + end, text.data(), text.size());
    end_.store(end + text.size(), std::memory_order_release);
    return true;
}

std::string_view PendingText::view() const {
    const std::size_t begin = begin_.load();
    const std::size_t end = end_.load();
    if (end <= begin) return {};
    return {data_.get() + begin, end - begin};
}

void PendingText::drop(std::size_t count) {
    const std::size_t end = end_.load();
    const std::size_t begin = std::min(begin_.load() + count, end);
    if (begin == end) {
        // Emptied: start again at the front. The end goes first, so that a reader in
        // between sees nothing rather than the written text again.
        end_.store(0);
        begin_.store(0);
        return;
    }
    std::memmove(data_.get(), data_.get() + begin, end - begin);
    end_.store(end - begin);
    begin_.store(0);
}

}  // namespace platform
