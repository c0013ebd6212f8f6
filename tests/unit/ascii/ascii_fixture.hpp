// One ia5term on the fake platform in a fresh current directory: the test scripts
// keys and serial bytes, runs the program until the script is used up, then reads
// the screen, the buffer and the recorded serial port.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ascii/ascii_line.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/main_loop.hpp"
#include "support/script_end.hpp"
#include "support/shown_text.hpp"
#include "support/temp_dir.hpp"

namespace ascii::testing {

struct AsciiTerminal {
    testing_support::TempDir dir;
    platform::fake::FakePlatform fake;
    AsciiLine line;
    shell::TerminalDescription desc = describeAscii(line);
    shell::Terminal t{fake.io, desc};

    void key(const platform::Key& k) { fake.console.key(k); }
    void fkey(int n) { fake.console.key(platform::functionKey(n)); }
    void bytes(std::string data) { fake.console.bytes(std::move(data)); }

    // Start the program and run it until the script is used up.
    void run() {
        if (testing_support::runTerminalToScriptEnd(t) != -1)
            ADD_FAILURE() << "the program ended before its script was used up";
    }

    std::string row(int r) const { return fake.screen.rowText(r); }
    std::string cells(int row, int first, int last) const {
        return fake.screen.rowText(row, first, last);
    }

    // Row r without its trailing blanks.
    std::string textRow(int r) const { return testing_support::textRow(fake.screen, r); }
    // The display text of cells 0 .. textEnd-1, a line break shown as '|'.
    std::string storedText() const { return testing_support::storedText(t.buffer); }
};

// A row inside the status frame: the double vertical line at columns 1 and 80, blanks
// between them, and each text placed at its column.
inline std::string frameRow(std::initializer_list<std::pair<int, std::string>> texts) {
    std::string r(80, ' ');
    r.front() = r.back() = static_cast<char>(186);
    for (const auto& [column, text] : texts) r.replace(column - 1, text.size(), text);
    return r;
}

}  // namespace ascii::testing
