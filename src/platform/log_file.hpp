// The files of a log folder, appended to: the thin writer under the receive log.
#pragma once

#include <string_view>

#include "platform/pending_text.hpp"
#include "platform/result.hpp"

namespace platform {

class LogFile {
  public:
    virtual ~LogFile() = default;

    // Append what `pending` holds to the file `name` of the folder, creating it when
    // it is missing, and drop from `pending` what went in. A failure leaves the rest
    // waiting there and gives the reason.
    virtual Result write(std::string_view name, PendingText& pending) = 0;

    // Should the program end by a signal or a crash, what `pending` then holds goes
    // into the file last written to, and an open line is ended. Null: nothing.
    virtual void keepOnExit(PendingText* pending) = 0;
};

}  // namespace platform
