#include "platform/posix/linux_platform.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/curses/curses_console.hpp"
#include "platform/posix/cleanup.hpp"
#include "platform/posix/clock.hpp"
#include "platform/posix/printer.hpp"
#include "platform/posix/serial_port.hpp"

namespace platform::posix {

struct LinuxPlatform::Parts {
    Parts()
        : serial(makeSystemSerial()),
          console(screen, *serial),
          uart(*serial),
          printer(makeSystemPrinter()),
          io{screen, console, *serial, uart, *printer, clock} {}

    Screen screen;
    std::unique_ptr<SerialPort> serial;
    tui::CursesConsole console;
    Uart uart;
    std::unique_ptr<Printer> printer;
    SystemClock clock;
    Platform io;
    bool finished = false;
};

LinuxPlatform::LinuxPlatform() {
    installSignalHandlers();
    parts_ = std::make_unique<Parts>();
    if (Result started = parts_->console.start(); !started) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, started.reason.c_str());
        std::exit(1);
    }
}

LinuxPlatform::~LinuxPlatform() {
    if (!parts_->finished) parts_->serial->close();
}

Platform& LinuxPlatform::io() { return parts_->io; }

void LinuxPlatform::finish() {
    if (parts_->finished) return;
    parts_->finished = true;
    parts_->serial->close();
    parts_->console.finish();
    runCleanups();
}

}  // namespace platform::posix
