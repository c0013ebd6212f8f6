// One ia5term on the fake platform in a fresh current directory, and the rows of the
// status frame as the tests expect them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ascii/ascii_line.hpp"
#include "support/fake_terminal.hpp"

namespace ascii::testing {

struct AsciiTerminal : testing_support::FakeTerminal<AsciiLine> {
    AsciiTerminal() : FakeTerminal(describeAscii) {}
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
