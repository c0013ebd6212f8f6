// What a terminal under test shows and stores, as short texts a test compares with
// what it expects: a row of the screen without its trailing blanks, and the buffer's
// display text with each line break shown as '|'.
#pragma once

#include <string>

#include "platform/screen.hpp"
#include "shell/receive_buffer.hpp"

namespace testing_support {

// Row r of the screen, its trailing blanks cut.
inline std::string textRow(const platform::Screen& screen, int r) {
    std::string s = screen.rowText(r);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The display text of cells from .. to-1, a line break shown as '|'.
inline std::string storedText(const shell::ReceiveBuffer& buffer, int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i)
        s += buffer.at(i) == shell::kLineBreak ? '|' : static_cast<char>(buffer.at(i));
    return s;
}

// The display text of the cells before textEnd.
inline std::string storedText(const shell::ReceiveBuffer& buffer) {
    return storedText(buffer, 0, buffer.textEnd);
}

}  // namespace testing_support
