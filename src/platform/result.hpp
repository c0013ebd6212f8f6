// The outcome of a platform operation that can fail: ok, or the reason in words
// (the system's own message where there is one), never an exception.
#pragma once

#include <string>
#include <utility>

namespace platform {

struct [[nodiscard]] Result {
    bool ok = true;
    std::string reason;  // empty when ok

    static Result success() { return {}; }
    static Result failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// The system's message for errno value err, e.g. "Permission denied".
std::string systemReason(int err);

}  // namespace platform
