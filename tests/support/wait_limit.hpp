// How long a test waits for something when it names no other limit. A wait ends as
// soon as what it waits for is there: the limit only has to outlast a sanitizer build
// on a loaded machine, and is reached only when the test fails.
#pragma once

#include <chrono>

namespace testing_support {

inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(20);

}  // namespace testing_support
