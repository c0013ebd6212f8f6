// A started `baud` terminal on the fake platform in a fresh temporary directory, with
// helpers to fill the buffer, script keys, run a tool and read files back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "baudot/baudot_line.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"
#include "support/fake_terminal.hpp"
#include "support/files.hpp"
#include "tools/tools.hpp"

namespace tools_test {

inline const platform::Key kEscKey(platform::kEsc);
inline const platform::Key kEnterKey('\r');

// The Baudot terminal with the buffer tools.
inline shell::TerminalDescription describeWithTools(baudot::BaudotLine& line) {
    auto d = baudot::describeBaudot(line);
    d.tools = tools::standardTools();
    return d;
}

class ToolTest : public ::testing::Test, public testing_support::FakeTerminal<baudot::BaudotLine> {
  public:
    ToolTest() : FakeTerminal(describeWithTools) {
        shell::startUp(t);
        // Distinct backgrounds, so that marked and highlighted cells can be told apart.
        t.colours = shell::ColourSet{1, 4, 7, 15, 2};
    }

    // Text as the receive loop leaves it: stored raw, decoded, stored as display text
    // ('\n' stands for the line break).
    void receive(std::string_view text) { receiveInto(t.buffer, text); }
    static void receiveInto(shell::ReceiveBuffer& buffer, std::string_view text) {
        for (char ch : text) {
            const auto code = static_cast<std::uint8_t>(ch == '\n' ? shell::kLineBreak : ch);
            buffer.storeRaw(code);
            std::uint8_t raw = 0;
            buffer.takeRaw(raw);
            buffer.storeText(raw);
        }
    }

    platform::Colour colourAt(int r, int c) const { return fake.screen.cell(r, c).colour; }
    platform::Colour textColour() const {
        return {static_cast<std::uint8_t>(t.colours.textColour),
                static_cast<std::uint8_t>(t.colours.screenBackground)};
    }
    platform::Colour highlightColour() const {
        return {static_cast<std::uint8_t>(t.colours.textColour),
                static_cast<std::uint8_t>(t.colours.highlightBackground)};
    }
    platform::Colour markColour() const {
        return {static_cast<std::uint8_t>(t.colours.textColour),
                static_cast<std::uint8_t>(t.colours.markBackground)};
    }

    static std::string readFile(const std::filesystem::path& path) {
        return testing_support::readFile(path);
    }
    static void writeFile(const std::filesystem::path& path, std::string_view bytes) {
        ASSERT_TRUE(testing_support::writeFile(path, bytes)) << path;
    }
};

}  // namespace tools_test
