// The program's one wait: whatever must wake it (the keyboard, the serial port, a
// resize, a port's deadline) registers here with its descriptor and its moment, and
// one poll() waits for them all. Idle, nothing runs: no source is asked twice in a row
// without the system saying it is ready.
#pragma once

#include <poll.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.hpp"

namespace platform::posix {

class Waitable {
  public:
    virtual ~Waitable() = default;
    // The descriptor to watch now (-1: none) and for what (POLLIN, POLLOUT).
    virtual int waitDescriptor() const = 0;
    virtual short waitEvents() const { return POLLIN; }
    // The moment to be woken at, whatever the descriptor does.
    virtual std::optional<Moment> wakeAt() const { return std::nullopt; }
    // The descriptor reported `revents`, or (0) the moment came.
    virtual void wake(short revents) = 0;
};

class WaitLoop {
  public:
    explicit WaitLoop(std::function<Moment()> now = {});

    void add(Waitable& source);
    void remove(Waitable& source);

    // Block until a source is ready or due, or `limitMs` have passed (-1: no limit),
    // then wake those that are. A signal ends the wait early.
    void wait(int limitMs);

  private:
    struct Entry {
        Waitable* source;
        int ignored = -1;  // reported only a hang-up or an error and stayed: not watched again
    };
    std::function<Moment()> now_;
    std::vector<Entry> entries_;
    std::vector<pollfd> fds_;
    std::vector<std::size_t> polled_;  // the entry of each pollfd
};

}  // namespace platform::posix
