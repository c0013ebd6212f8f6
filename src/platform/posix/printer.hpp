// The printers of the Linux platform: a device or file named by RTTY_PRINTER, or the
// default CUPS queue.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/printer.hpp"

// libcups' connection, declared as <cups/http.h> does; the library is loaded only when
// the first CUPS print begins.
typedef struct _http_s http_t;

namespace platform::posix {

// Lines appended to a device or file, opened at begin() and closed at end(). A device
// that takes nothing for `stall` fails the line rather than hang the program; after a
// failure the later lines of the same print are tried without waiting. The stall is
// reckoned on `now` (the monotonic clock unless a test gives its own).
class DevicePrinter : public Printer {
  public:
    explicit DevicePrinter(std::string path,
                           std::chrono::milliseconds stall = std::chrono::seconds(5),
                           std::function<Moment()> now = {});
    ~DevicePrinter() override;
    DevicePrinter(const DevicePrinter&) = delete;
    DevicePrinter& operator=(const DevicePrinter&) = delete;

    Result begin() override;
    Result printLine(std::string_view line) override;
    Result end() override;

  private:
    Result closeDevice();

    std::string path_;
    std::chrono::milliseconds stall_;
    std::function<Moment()> now_;
    int fd_ = -1;
    bool failed_ = false;
};

// Lines collected in memory and submitted at end() as one plain-text job to the
// default queue. begin() fails when libcups cannot be loaded, or when there is no
// default queue (or no scheduler). The print has a connection to the scheduler of its
// own, on which an exchange that takes longer than `timeout` fails the print, so that
// a scheduler that stopped answering cannot freeze the program.
class CupsPrinter : public Printer {
  public:
    explicit CupsPrinter(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~CupsPrinter() override;
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

    Result begin() override;
    Result printLine(std::string_view line) override;
    Result end() override;

  private:
    Result submit();
    void disconnect();

    std::chrono::milliseconds timeout_;
    http_t* http_ = nullptr;
    bool timedOut_ = false;
    std::string destination_;
    std::string text_;
    bool begun_ = false;
};

// The device or file `device`; when it is empty, the CUPS default queue.
std::unique_ptr<Printer> makeSystemPrinter(const std::string& device);

}  // namespace platform::posix
