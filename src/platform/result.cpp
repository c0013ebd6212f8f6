#include "platform/result.hpp"

#include <cstring>

namespace platform {

std::string systemReason(int err) {
    char buf[256];
    // GNU strerror_r returns the message, which may or may not be buf.
    return std::string(strerror_r(err, buf, sizeof buf));
}

}  // namespace platform
