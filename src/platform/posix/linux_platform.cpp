/*
 * Builds the devices in one heap object and hands them out together through io(). The constructor
 * installs the handlers, opens the catalog, builds the devices and starts the console, keeping the
 * outcome for started(). finish() shuts down in order, and the destructor closes the port itself
 * only when finish() has not run.
 */
#include "platform/posix/linux_platform.hpp"

#include <cstdlib>
#include <optional>

#include "platform/catalog.hpp"
#include "platform/curses/curses_console.hpp"
#include "platform/posix/cleanup.hpp"
#include "platform/posix/clock.hpp"
#include "platform/posix/log_folder.hpp"
#include "platform/posix/printer.hpp"
#include "platform/posix/serial_port.hpp"
#include "platform/posix/wait_loop.hpp"

namespace platform::posix {

DeviceNames DeviceNames::fromEnvironment() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    DeviceNames names{variable("RTTY_COM1"), variable("RTTY_PRINTER"), variable("RTTY_LOG")};
    // Unset and empty read alike, so an empty RTTY_COM1 also gives /dev/ttyS0.
    if (names.com1.empty()) names.com1 = "/dev/ttyS0";
    return names;
}

struct LinuxPlatform::Devices {
    Devices(const DeviceNames& names, tui::TooSmallText tooSmall)
        : serial(makeSerialPort(names.com1)),
          console(screen, loop, tooSmall),
          uart(*serial),
          printer(makeSystemPrinter(names.printer)),
          io{screen, console, *serial, uart, *printer, clock, nullptr} {
        // The port wakes the program's wait by itself (both ports of this platform can).
        if (auto* waitable = dynamic_cast<Waitable*>(serial.get())) loop.add(*waitable);
        if (names.logFolder.empty()) return;
        logFolder.emplace(names.logFolder);
        // Points into this object, which keeps one heap address for its whole life; with no folder
        // named it stays null.
        io.log = &*logFolder;
    }

    // Members are built in this order: the console takes the screen and loop, the UART the port,
    // so each must stand below what it uses.
    Screen screen;
    WaitLoop loop;
    std::unique_ptr<SerialPort> serial;
    tui::CursesConsole console;
    Uart uart;
    std::unique_ptr<Printer> printer;
    SystemClock clock;
    std::optional<LogFolder> logFolder;
    Platform io;
    bool finished = false;
    Result started;
};

LinuxPlatform::LinuxPlatform(tui::TooSmallText tooSmall, const DeviceNames& names) {
    installSignalHandlers();
    // The language is chosen when the console sets the locale up, before any text.
    openCatalog(programLocaleFolder());
    devices_ = std::make_unique<Devices>(names, tooSmall);
    devices_->started = devices_->console.start();
}

const Result& LinuxPlatform::started() const { return devices_->started; }

LinuxPlatform::~LinuxPlatform() {
    if (!devices_->finished) devices_->serial->close();
}

Platform& LinuxPlatform::io() { return devices_->io; }

void LinuxPlatform::finish() {
    if (devices_->finished) return;
    // Set first, so that neither a second call nor the destructor closes the port again.
    devices_->finished = true;
    devices_->serial->close();
    devices_->console.finish();
    runCleanups();
}

}  // namespace platform::posix
