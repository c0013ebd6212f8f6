#include "platform/posix/wait_loop.hpp"

#include <algorithm>
#include <limits>

#include "platform/posix/clock.hpp"

namespace platform::posix {

WaitLoop::WaitLoop(std::function<Moment()> now) : now_(now ? std::move(now) : monotonicNow) {}

void WaitLoop::add(Waitable& source) {
    remove(source);
    entries_.push_back({&source});
}

void WaitLoop::remove(Waitable& source) {
    std::erase_if(entries_, [&](const Entry& e) { return e.source == &source; });
}

void WaitLoop::wait(int limitMs) {
    fds_.clear();
    polled_.clear();
    std::optional<Moment> first;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        const int fd = e.source->waitDescriptor();
        if (fd != e.ignored) e.ignored = -1;
        if (fd >= 0 && fd != e.ignored) {
            fds_.push_back({fd, e.source->waitEvents(), 0});
            polled_.push_back(i);
        }
        if (const auto at = e.source->wakeAt(); at && (!first || *at < *first)) first = at;
    }
    int timeout = limitMs;
    if (first) {
        const auto left = (*first - now_()).count();
        const int untilDue =
            left <= 0
                ? 0
                : static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max()));
        timeout = timeout < 0 ? untilDue : std::min(timeout, untilDue);
    }
    const int ready = ::poll(fds_.data(), fds_.size(), timeout);
    // Every source is woken at most once, and may change the set as it is woken: the
    // ones to wake are noted first.
    std::vector<std::pair<Waitable*, short>> woken;
    if (ready > 0)
        for (std::size_t k = 0; k < fds_.size(); ++k)
            if (fds_[k].revents != 0)
                woken.emplace_back(entries_[polled_[k]].source, fds_[k].revents);
    const Moment now = now_();
    for (const Entry& e : entries_) {
        const auto at = e.source->wakeAt();
        const bool listed = std::any_of(woken.begin(), woken.end(),
                                        [&](const auto& w) { return w.first == e.source; });
        if (at && *at <= now && !listed) woken.emplace_back(e.source, 0);
    }
    const auto entryOf = [&](const Waitable* source) {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.source == source; });
    };
    for (const auto& [source, revents] : woken) {
        if (entryOf(source) == entries_.end()) continue;  // removed by one woken before it
        const int fd = source->waitDescriptor();
        source->wake(revents);
        // A hang-up or an error without data, and the same descriptor still offered:
        // not watched again, rather than woken for ever.
        const auto it = entryOf(source);
        if (it != entries_.end() && revents != 0 && (revents & (POLLIN | POLLOUT)) == 0 &&
            source->waitDescriptor() == fd)
            it->ignored = fd;
    }
}

}  // namespace platform::posix
