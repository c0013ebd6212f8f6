// The serial stream through the receive loop of a terminal: F10, then the input's
// bytes and keys through the fake platform. A line wrapper checks the receive cursor,
// the buffer indices and the display text after every pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fake/fake_platform.hpp"
#include "shell/main_loop.hpp"
#include "shell/terminal.hpp"
#include "support/check.hpp"
#include "support/script.hpp"
#include "support/script_end.hpp"
#include "support/terminal_checks.hpp"

namespace fuzzing {

// Counts since the last clear, not modulo the ring, kept beside the buffer's own indices.
struct StreamCounts {
    long written = 0;  // from wrapCount and rxWrite
    long read = 0;
    long text = 0;
    long breaks = 0;  // line breaks made for a character that would go to column 79
    std::int16_t rxRead = 0;
    std::int16_t textEnd = 0;
    std::int16_t rxWrite = 0;
    std::int16_t wrapCount = 0;
};

inline long absoluteWrite(const shell::ReceiveBuffer& b) {
    return static_cast<long>(b.wrapCount) * (shell::kBufferLast + 1) + b.rxWrite;
}

inline bool isDisplayCode(std::int16_t c) {
    return (c >= 32 && c <= 127) || c == shell::kLineBreak;
}

// Steps of an index from one pass to the next around the ring: 0, 1 or 2, else -1.
inline int ringStep(std::int16_t before, std::int16_t after) {
    const int step = (after - before + shell::kBufferLast + 1) % (shell::kBufferLast + 1);
    return step <= 2 ? step : -1;
}

class CheckedLine : public shell::Line {
  public:
    explicit CheckedLine(shell::Line& real) : real_(real) {}

    void reset() override { real_.reset(); }
    void toggleShift() override { real_.toggleShift(); }
    std::string_view shiftLabel() const override { return real_.shiftLabel(); }

    void enterReceive(shell::Terminal& t) override {
        // Keys ran since the last pass: only F8 may have moved the indices, all to 0.
        const auto& b = t.buffer;
        const bool same = b.rxWrite == counts_.rxWrite && b.rxRead == counts_.rxRead &&
                          b.textEnd == counts_.textEnd && b.wrapCount == counts_.wrapCount;
        const bool cleared = b.rxWrite == 0 && b.rxRead == 0 && b.textEnd == 0 && b.wrapCount == 0;
        FUZZ_REQUIRE(same || cleared);
        if (cleared) counts_ = {};
        real_.enterReceive(t);
        requireStateRanges(t);
        requireFrame(t.io.screen);
    }

    void decodeOne(shell::Terminal& t) override {
        const auto& b = t.buffer;
        // Before the decode: the pass has stored at most one raw character.
        const long written = absoluteWrite(b);
        FUZZ_REQUIRE(written - counts_.written == 0 || written - counts_.written == 1);
        FUZZ_REQUIRE(b.rxRead == counts_.rxRead && b.textEnd == counts_.textEnd);
        counts_.written = written;

        real_.decodeOne(t);

        const int readStep = ringStep(counts_.rxRead, b.rxRead);
        const int textStep = ringStep(counts_.textEnd, b.textEnd);
        FUZZ_REQUIRE(readStep == 0 || readStep == 1);
        FUZZ_REQUIRE(textStep >= 0 && textStep <= readStep + 1);
        FUZZ_REQUIRE(textStep == 0 || readStep == 1);  // no text without a raw character taken
        FUZZ_REQUIRE(absoluteWrite(b) == counts_.written);
        counts_.read += readStep;
        counts_.text += textStep;
        if (textStep == 2) ++counts_.breaks;
        counts_.rxRead = b.rxRead;
        counts_.textEnd = b.textEnd;
        counts_.rxWrite = b.rxWrite;
        counts_.wrapCount = b.wrapCount;

        // Every pass decodes the character it stored, and text only stands behind it.
        FUZZ_REQUIRE(counts_.read == counts_.written);
        FUZZ_REQUIRE(counts_.text <= counts_.read + counts_.breaks);
        for (int index : {b.rxWrite, b.rxRead, b.textEnd})
            FUZZ_REQUIRE(index >= 0 && index <= shell::kBufferLast);
        requireStateRanges(t);
        if (textStep == 2) {
            // A printable character that would go to column 79 starts the next line: the
            // line break first, then the character itself.
            const int breakCell = (b.textEnd + shell::kBufferLast - 1) % (shell::kBufferLast + 1);
            FUZZ_REQUIRE(b.cells[breakCell] == shell::kLineBreak);
        }
        if (textStep >= 1) {
            const int last = b.textEnd == 0 ? shell::kBufferLast : b.textEnd - 1;
            FUZZ_REQUIRE(isDisplayCode(b.cells[last]));
            if (textStep == 2) FUZZ_REQUIRE(b.cells[last] >= 32 && b.cells[last] <= 127);
            // A shown character leaves the receive window and its cursor in place. The
            // frame is looked at after each line break on row 20 (a scroll) and every 64
            // characters.
            const auto& s = t.io.screen;
            FUZZ_REQUIRE(s.windowTop() == 1 && s.windowBottom() == 20);
            FUZZ_REQUIRE(s.cursorRow() == t.cursor.row && s.cursorColumn() == t.cursor.column);
            if ((b.cells[last] == shell::kLineBreak && t.cursor.row == 20) ||
                counts_.text % 64 == 0) {
                requireFrame(s);
                FUZZ_REQUIRE(s.rowText(22, 65, 70) == "Chrx=>");
            }
        }
    }

    // After the run: the ring holds display text only, whatever codes arrived.
    void requireDisplayText(const shell::Terminal& t) const {
        for (int x = 0; x <= shell::kBufferLast; ++x)
            FUZZ_REQUIRE(isDisplayCode(t.buffer.cells[x]));
    }

  private:
    shell::Line& real_;
    StreamCounts counts_;
};

// Keys the stream is mixed with: speeds, shift, receive mode, clear with either answer,
// Esc with either answer, tool keys (no tools here), and keys that do nothing.
inline const std::vector<KeyGroup>& receiveKeys() {
    using platform::extendedKey;
    using platform::functionKey;
    static const std::vector<KeyGroup> keys = {
        {functionKey(1)},
        {functionKey(2)},
        {functionKey(3)},
        {functionKey(4)},
        {functionKey(9)},
        {functionKey(10)},
        {functionKey(8), "S"},
        {functionKey(8), "n"},
        {platform::Key(platform::kEsc), "N"},
        {platform::Key(platform::kEsc), "s"},
        {functionKey(5)},
        {functionKey(6)},
        {functionKey(7)},
        {"x"},
        {"\r"},
        {extendedKey(platform::scan::kF11)},
        {extendedKey(30)},
        {extendedKey(platform::scan::kHome)},
    };
    return keys;
}

// One input through a terminal whose line is checked; 0 for libFuzzer.
inline int fuzzReceiveStream(shell::Line& realLine, shell::TerminalDescription desc,
                             const std::uint8_t* data, std::size_t size) {
    scratchDir();
    CheckedLine line(realLine);
    desc.line = &line;

    platform::fake::FakePlatform fake;
    shell::Terminal t{fake.io, desc};
    fake.console.key(platform::functionKey(10));
    buildScript(fake.console, data, size, receiveKeys(), {0x80, 0xC0, kSerialBytes});
    const bool exited = testing_support::runTerminalToScriptEnd(t) == 0;
    line.requireDisplayText(t);
    requireStateRanges(t);
    if (!exited) requireFrame(fake.screen);
    return 0;
}

}  // namespace fuzzing
