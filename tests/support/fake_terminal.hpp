// One terminal on the fake platform, in a fresh temporary folder that is the current one
// meanwhile: a test scripts keys and serial bytes, runs the terminal (or one of its tools)
// until the script is used up, then reads the screen, the buffer, its files and what the
// fake recorded. The terminal owns its line; `describe` makes its description from it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fake/fake_platform.hpp"
#include "platform/screen.hpp"
#include "shell/main_loop.hpp"
#include "shell/terminal.hpp"
#include "support/script_end.hpp"
#include "support/shown_text.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

// Whether the terminal keeps a receive log, in the fake's log folder.
enum class Log { None, Kept };

template <class LineType>
class FakeTerminal {
  public:
    using Describe = std::function<shell::TerminalDescription(LineType&)>;

    explicit FakeTerminal(const Describe& describe, Log log = Log::None)
        : desc(describe(line)), io(platformOf(fake, log)), t(io, desc) {}
    FakeTerminal(const FakeTerminal&) = delete;
    FakeTerminal& operator=(const FakeTerminal&) = delete;

    void key(const platform::Key& k) { fake.console.key(k); }
    void keys(std::string_view chars) { fake.console.keys(chars); }
    void fkey(int n) { fake.console.key(platform::functionKey(n)); }
    void bytes(std::string data) { fake.console.bytes(std::move(data)); }

    // Start-up and the main loop until the script is used up: the exit code, or -1.
    int run() { return runTerminalToScriptEnd(t); }
    // A tool until it returns (true) or waits for a key the script no longer has (false).
    bool run(void (*tool)(shell::Terminal&)) {
        return untilScriptEnds([&] {
                   tool(t);
                   return true;
               })
            .has_value();
    }

    std::string row(int r, int first = 1, int last = platform::kColumns) const {
        return fake.screen.rowText(r, first, last);
    }
    // Row r without its trailing blanks.
    std::string textRow(int r) const { return testing_support::textRow(fake.screen, r); }
    // The display text of cells 0 .. textEnd-1, a line break shown as '|'.
    std::string storedText() const { return testing_support::storedText(t.buffer); }

    TempDir dir;
    platform::fake::FakePlatform fake;
    LineType line;
    shell::TerminalDescription desc;
    platform::Platform io;
    shell::Terminal t;

  private:
    static platform::Platform platformOf(platform::fake::FakePlatform& fake, Log log) {
        platform::Platform io = fake.io;
        if (log == Log::Kept) io.log = &fake.logFolder;
        return io;
    }
};

}  // namespace testing_support
