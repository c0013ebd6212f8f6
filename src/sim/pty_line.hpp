// The serial line the simulator plays on: a pseudo-terminal whose master it keeps
// and writes into, while the terminal opens the slave as COM1. What the terminal sets
// on the slave (its speed and stop bits) reads back on the master.
#pragma once

#include <memory>
#include <string>

#include "line/speed_table.hpp"

namespace sim {

class PtyLine {
  public:
    // A new pseudo-terminal with a raw slave and no rate; nothing and the reason on failure.
    static std::unique_ptr<PtyLine> open(std::string& error);
    // A new pseudo-terminal whose slave keeps the system's settings (cooked) until the
    // program that opens it sets its line: what a test watches a terminal do.
    static std::unique_ptr<PtyLine> openCooked(std::string& error);
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    const std::string& slavePath() const { return slave_; }
    int master() const { return master_; }

    // Somebody has the slave open: the master sees no hang-up.
    bool slaveOpen() const;
    // The rate the slave is set to; 0 while no terminal has set one, or when it cannot be read.
    unsigned rate() const;
    // The frame of 7- and 8-bit characters as the slave reports it. A pty always
    // reports 8 data bits without parity, so 8N2 and 7E2 both come out as 11 bits.
    line::Frame characterFrame() const;
    // Read and throw away what the slave side wrote (an echo), so that it never stalls.
    void discardInput() const;

    // A symbolic link to the slave at `path` (--link); an existing link is replaced,
    // anything else kept. False, with the reason, when it cannot be made.
    bool linkAt(const std::string& path, std::string& error) const;
    // Removes that link again, if it still points to the slave.
    void unlinkAt(const std::string& path) const;

  private:
    PtyLine(int master, std::string slave) : master_(master), slave_(std::move(slave)) {}
    int master_;
    std::string slave_;
};

}  // namespace sim
