// Running a program on the fake platform until it ends or its script of keys and bytes
// is used up.
#pragma once

#include <optional>
#include <utility>

#include "platform/fake/fake_platform.hpp"
#include "shell/main_loop.hpp"

namespace testing_support {

// What run() returned, or nothing when it waited past the end of the script.
template <class Run>
auto untilScriptEnds(Run&& run) -> std::optional<decltype(run())> {
    try {
        return std::forward<Run>(run)();
    } catch (const platform::fake::ScriptEnd&) {
        return std::nullopt;
    }
}

// Start-up and the main loop of a terminal: its exit code, or -1 when the script ran out.
inline int runTerminalToScriptEnd(shell::Terminal& t) {
    return untilScriptEnds([&t] { return shell::runTerminal(t); }).value_or(-1);
}

}  // namespace testing_support
