// Serving on a pseudo-terminal, as rtty-demod and rtty-sim do: the line made (and linked
// at --link), its device announced as RTTY_COM1=<device> on the first line of standard
// output, the waits for a terminal told on standard error, and the link removed at the
// end. Its waits end at a stop signal (stop_signal.hpp, caught before it is opened).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sim/pty_line.hpp"

namespace apps {

class PtyService {
  public:
    // The line, linked and announced; nothing when it cannot be made, the reason then
    // told on standard error as "NAME: reason".
    static std::unique_ptr<PtyService> open(const char* name,
                                            const std::optional<std::string>& link);
    ~PtyService();  // removes the link
    PtyService(const PtyService&) = delete;
    PtyService& operator=(const PtyService&) = delete;

    const sim::PtyLine& line() const { return *line_; }
    // What the terminal is to open: the link, else the pseudo-terminal itself.
    const std::string& device() const { return link_ ? *link_ : line_->slavePath(); }

    // Until a terminal has the port open, told once per wait; false when a stop came.
    bool waitForTerminal() const;
    // "NAME: WHAT; Ctrl-C ends", then holds the port (the terminal may still read) until
    // a stop signal.
    void holdUntilStop(const char* what) const;

  private:
    PtyService(const char* name, std::unique_ptr<sim::PtyLine> line,
               std::optional<std::string> link)
        : name_(name), line_(std::move(line)), link_(std::move(link)) {}
    const char* name_;
    std::unique_ptr<sim::PtyLine> line_;
    std::optional<std::string> link_;
};

}  // namespace apps
