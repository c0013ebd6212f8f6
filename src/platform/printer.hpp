// The printer: one print is a job of lines, each sent with CR LF.
#pragma once

#include <string_view>

#include "platform/result.hpp"

namespace platform {

class Printer {
  public:
    virtual ~Printer() = default;
    // Start one print; fails when there is no printer to send to.
    virtual Result begin() = 0;
    // Send one line followed by CR LF.
    virtual Result printLine(std::string_view line) = 0;
    // End the print (submit the job, close the device).
    virtual Result end() = 0;
};

}  // namespace platform
