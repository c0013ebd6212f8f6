// How rtty-demod and rtty-sim end: SIGINT, SIGTERM and SIGHUP are caught and held back
// everywhere but in the waits below, so that one sent between a check and a wait is
// never missed; the program then ends its own way (the link removed, the status line
// closed). SIGPIPE is ignored: a closed reader comes back as an error.
#pragma once

#include <poll.h>

#include <string>

namespace apps::stop {

// Installs the handler and holds the signals back; before anything that waits.
void catchSignals();

// A stop signal came.
bool requested();

// Waits for fd's events (fd < 0: for the time alone) up to `seconds` (negative: no
// limit), with the stop signals let through. False when a stop came.
bool waitFor(int fd, short events, double seconds);
inline bool pause(double seconds) { return waitFor(-1, 0, seconds); }

// Waits for a stop signal, however long.
void untilStop();

// Opens path to read without waiting, also a FIFO that has no writer yet: the
// descriptor, or -1 with errno. Then awaitInput.
int openForReading(const std::string& path);
// Waits, as in waitFor, until a FIFO so opened has its writer's first bytes (or its
// writer came and went); from then on reads block as usual. False when a stop came.
bool awaitInput(int fd);

// At a stop, fd becomes /dev/null (at most four): a read or a write blocked on it in a
// library that retries after EINTR (libsndfile does) then ends at once.
void cutOnStop(int fd);

// While one lives, the stop signals come through: around a call that may block inside
// a library (a sound file's read, a capture), which then ends with EINTR, or on a
// descriptor cut at the stop.
class LetThrough {
  public:
    LetThrough();
    ~LetThrough();
    LetThrough(const LetThrough&) = delete;
    LetThrough& operator=(const LetThrough&) = delete;
};

}  // namespace apps::stop
