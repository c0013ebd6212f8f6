// Key sequences driving a whole terminal with its buffer tools through the fake
// platform. Every time the terminal reads or waits for a key, the status frame and
// the shared state are checked; the screen after the run is checked unless the
// terminal ended (its closing screen clears the frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/fake/fake_platform.hpp"
#include "shell/main_loop.hpp"
#include "shell/receive_log.hpp"
#include "shell/terminal.hpp"
#include "support/check.hpp"
#include "support/script.hpp"
#include "support/script_end.hpp"
#include "support/terminal_checks.hpp"
#include "tools/tools.hpp"

namespace fuzzing {

class CheckingConsole : public platform::fake::FakeConsole {
  public:
    using FakeConsole::FakeConsole;
    const shell::Terminal* terminal = nullptr;

    platform::Key readKey() override {
        check();
        return FakeConsole::readKey();
    }
    platform::Key waitKey() override {
        check();
        return FakeConsole::waitKey();
    }
    void idle() override {
        check();
        FakeConsole::idle();
    }

  private:
    void check() const {
        if (!terminal) return;
        requireFrame(terminal->io.screen);
        requireStateRanges(*terminal);
    }
};

struct KeyPlatform {
    platform::Screen screen;
    platform::fake::FakeSerial serial;
    CheckingConsole console{serial};
    platform::Uart uart{serial};
    platform::fake::FakePrinter printer;
    platform::fake::FakeClock clock;
    platform::fake::FakeLogFile logFolder;
    platform::Platform io{screen, console, serial, uart, printer, clock};
};

// Every line of every log file begins with its time, and ends.
inline void requireLogLines(const platform::fake::FakeLogFile& folder) {
    for (const auto& [name, text] : folder.files) {
        std::size_t begin = 0;
        while (begin < text.size()) {
            const std::size_t end = text.find('\n', begin);
            if (end == std::string::npos) break;  // the part of a line written after a second
            if (end - begin < 21 || text[begin + 10] != 'T' || text[begin + 19] != 'Z' ||
                text[begin + 20] != ' ')
                fail("a log line without its time", __FILE__, __LINE__);
            begin = end + 1;
        }
    }
}

// Every function key, the review keys, the file-menu keys, answers, a few letters for
// names (the names typed stay inside the scratch directory: letters only), Enter,
// Backspace and Esc, and extended keys that mean nothing.
inline const std::vector<KeyGroup>& terminalKeys() {
    using platform::extendedKey;
    using platform::functionKey;
    namespace scan = platform::scan;
    const platform::Key esc(platform::kEsc);
    static const std::vector<KeyGroup> keys = {
        {functionKey(1)},
        {functionKey(2)},
        {functionKey(3)},
        {functionKey(4)},
        {functionKey(5)},
        {functionKey(6)},
        {functionKey(7)},
        {functionKey(8)},
        {functionKey(9)},
        {functionKey(10)},
        {esc},
        {"S"},
        {"s"},
        {"N"},
        {"n"},
        {extendedKey(scan::kUp)},
        {extendedKey(scan::kDown)},
        {extendedKey(scan::kLeft)},
        {extendedKey(scan::kRight)},
        {extendedKey(scan::kPgUp)},
        {extendedKey(scan::kPgDn)},
        {extendedKey(scan::kHome)},
        {extendedKey(scan::kEnd)},
        {extendedKey(scan::kF11)},
        {"I"},
        {"i"},
        {"F"},
        {"f"},
        {"D"},
        {"d"},
        {"P"},
        {"p"},
        {"a"},
        {"b"},
        {"\r"},
        {"\b"},
        {" "},
        {"7"},
        // Whole actions, so that short inputs reach deep states.
        {functionKey(7), "a", "\r"},
        {functionKey(7), "a", "\r", "S"},
        {functionKey(6), "s", "a", "\r"},
        {functionKey(6), "p", "a", "\r"},
        {functionKey(5), "I", extendedKey(scan::kDown), "F", esc},
    };
    return keys;
}

// One input: a header byte chooses the faults (bit 7: the printer fails at the line
// of bits 0 to 3; bit 6: "b.tty" is /dev/full, so that saving to "b" fails; bit 5:
// "ab.tty" is a directory; bit 4: the receive log's disk takes 200 bytes only), the
// rest is the script of serial bytes and keys. The receive log is on, kept small.
inline int fuzzKeys(shell::Line& line, shell::TerminalDescription desc, const std::uint8_t* data,
                    std::size_t size) {
    scratchDir();
    emptyScratchDir();
    desc.tools = tools::standardTools();
    desc.line = &line;

    KeyPlatform fake;
    shell::Terminal t{fake.io, desc};
    t.log.emplace("fuzz", fake.clock, fake.logFolder, 4096);
    if (size > 0) {
        if (data[0] & 0x10) fake.logFolder.room = 200;
        if (data[0] & 0x80) fake.printer.failAtLine = data[0] & 0x0F;
        std::error_code ec;
        if (data[0] & 0x40) std::filesystem::create_symlink("/dev/full", "b" + desc.extension, ec);
        if (data[0] & 0x20) std::filesystem::create_directory("ab" + desc.extension, ec);
        ++data;
        --size;
    }
    buildScript(fake.console, data, size, terminalKeys(), {0x20, 0x30, kSerialBytes});
    fake.console.terminal = &t;
    const bool exited = testing_support::runTerminalToScriptEnd(t) == 0;
    fake.console.terminal = nullptr;
    requireStateRanges(t);
    requireLogLines(fake.logFolder);
    if (!exited) requireFrame(fake.screen);
    return 0;
}

}  // namespace fuzzing
