// The real platform of the programs on Linux: the ncurses console over the user's
// terminal, COM1 as the tty named by RTTY_COM1, the printer named by RTTY_PRINTER or
// the CUPS default queue, the system clock, and the receive log's folder named by
// RTTY_LOG.
#pragma once

#include <memory>
#include <string>

#include "platform/curses/renderer.hpp"
#include "platform/platform.hpp"

namespace platform::posix {

// Where COM1, the printer and the receive log are. By default COM1 is RTTY_COM1 (else
// /dev/ttyS0), the printer RTTY_PRINTER (empty: the CUPS default queue) and the log's
// folder RTTY_LOG (empty: no log); the command line may replace each.
struct DeviceNames {
    std::string com1;
    std::string printer;
    std::string logFolder;
    static DeviceNames fromEnvironment();
};

class LinuxPlatform {
  public:
    // Installs the signal handlers, then starts the console (ncurses); `tooSmall` gives
    // the words shown while the terminal is too small for the screen.
    explicit LinuxPlatform(tui::TooSmallText tooSmall,
                           const DeviceNames& names = DeviceNames::fromEnvironment());
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // Whether the console started (what happened when it did not: the program then
    // tells the user and ends without using io()).
    const Result& started() const;
    Platform& io();

    // End of the program: close the port, leave the console with the last screen left
    // visible in the terminal (the closing box stays, the shell prompt comes below it).
    void finish();

  private:
    // The screen model, the console, COM1, the printer, the clock and the log's folder,
    // built in that order.
    struct Devices;
    std::unique_ptr<Devices> devices_;
};

}  // namespace platform::posix
