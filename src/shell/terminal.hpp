// One terminal's description (its speeds, texts, files and line) and the program
// state that the shell, the line and the buffer tools share for the whole run, each
// part with the rules of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "shell/canvas.hpp"
#include "shell/colour_set.hpp"
#include "shell/receive_buffer.hpp"
#include "shell/receive_log.hpp"

namespace shell {

struct Terminal;

// The serial line of a terminal: how it enters receive mode and decodes one raw cell,
// and the shift state of a line that has one.
class Line {
  public:
    virtual ~Line() = default;
    // Open the port when it is not open and set the line up; the cursor is placed.
    virtual void enterReceive(Terminal& t) = 0;
    // Decode, show and store at most one raw cell.
    virtual void decodeOne(Terminal& t) = 0;
    // Start-up: the line's own state back to its first value.
    virtual void reset() {}
    // F9: toggle the letters/figures shift of a line that has one.
    virtual void toggleShift() {}
    // The F9 label that follows the legend; empty for a line without a shift.
    virtual std::string_view shiftLabel() const { return {}; }
};

// The buffer tools the function keys start (review F5, file menu F6, save F7).
struct Tools {
    void (*review)(Terminal&) = nullptr;
    void (*fileMenu)(Terminal&) = nullptr;
    void (*save)(Terminal&) = nullptr;
};

inline constexpr std::size_t kTitleWidth = 42;

struct TerminalDescription {
    std::vector<std::string> speedLabels;  // indexed by speedIndex; F1.. select them
    int startSpeed = 0;
    std::string rxModeText;        // printed at row 22, column 28, before the mode
    std::string legend;            // row 24 from column 5
    std::string reviewLegendTail;  // second half of the review legend line
    std::string colourFile;        // "ttycol.val"
    std::string extension;         // ".tty"
    std::string listPattern;       // "*.tty"
    std::string title;             // row 1 from column 20, blanks to kTitleWidth
    std::string logName;           // "baud": the receive log's day files begin with it
    Line* line = nullptr;
    Tools tools;
};

enum class RxMode { Off, On };

// COM1 as receive mode left it: Open after an open that worked (a port that is lost
// meanwhile is being reopened by the port itself), Closed otherwise.
enum class PortState { Closed, Open };

// The receive line: the selected speed, receive mode, the port and the line's message.
struct ReceiveLine {
    int speedIndex = 0;
    RxMode mode = RxMode::Off;
    PortState port = PortState::Closed;
    // The last message of the line since the port was opened, so it is told once.
    std::string message;
    // A message of the line stands on the prompt line until the next key.
    bool messageShown = false;

    bool on() const { return mode == RxMode::On; }
    void toggleMode() { mode = on() ? RxMode::Off : RxMode::On; }
    void closePort(platform::SerialPort& serial) {
        serial.close();
        port = PortState::Closed;
    }
};

// Where the next received character is shown in the text window.
struct ReceiveCursor {
    int row = 1;
    int column = 1;
};

inline constexpr int kScreenCopyCells = 1600;

// The copy of the text window's characters that the buffer tools take before they use
// the window, and whether the title stood on row 1 then (it is drawn again in its colours).
struct TextWindowCopy {
    std::array<std::uint8_t, kScreenCopyCells> cells{};
    bool saved = false;
    bool titleShown = false;
};

// The character counter: counted in 16 bits, it keeps its last value once the count
// no longer fits.
struct Counter {
    std::int16_t shown = 0;

    std::int16_t update(const ReceiveBuffer& buffer) {
        const long count = static_cast<long>(kBufferLast) * buffer.wrapCount + buffer.rxWrite;
        if (count <= 32767) shown = static_cast<std::int16_t>(count);
        return shown;
    }
};

struct Terminal {
    // With the platform's log files, the terminal keeps a receive log in them.
    Terminal(platform::Platform& platform, const TerminalDescription& description)
        : io(platform), desc(description) {
        if (platform.log != nullptr)
            log.emplace(description.logName, platform.clock, *platform.log);
    }

    Canvas canvas() { return {io.screen, colours}; }

    platform::Platform& io;
    const TerminalDescription& desc;

    ColourSet colours;
    ReceiveBuffer buffer;
    ReceiveLine rx;
    ReceiveCursor cursor;
    TextWindowCopy window;
    Counter counter;
    // The receive log, when the platform has log files; none: nothing is logged.
    std::optional<ReceiveLog> log;
};

}  // namespace shell
