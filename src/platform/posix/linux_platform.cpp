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

Devices Devices::fromEnvironment() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    Devices devices{variable("RTTY_COM1"), variable("RTTY_PRINTER")};
    if (devices.com1.empty()) devices.com1 = "/dev/ttyS0";
    return devices;
}

struct LinuxPlatform::Parts {
    explicit Parts(const Devices& devices)
        : serial(makeSystemSerial(devices.com1)),
          console(screen, *serial),
          uart(*serial),
          printer(makeSystemPrinter(devices.printer)),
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

LinuxPlatform::LinuxPlatform(const Devices& devices) {
    installSignalHandlers();
    parts_ = std::make_unique<Parts>(devices);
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
