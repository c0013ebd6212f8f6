// Everything a program reaches of the machine, passed in as one bundle.
#pragma once

#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/log_file.hpp"
#include "platform/printer.hpp"
#include "platform/screen.hpp"
#include "platform/serial.hpp"
#include "platform/uart.hpp"

namespace platform {

struct Platform {
    Screen& screen;
    Console& console;
    SerialPort& serial;
    Uart& uart;
    Printer& printer;
    Clock& clock;
    LogFile* log = nullptr;  // the receive log's day files; null: no log was asked for
};

}  // namespace platform
