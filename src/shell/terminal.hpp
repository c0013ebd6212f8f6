// One terminal's description (its speeds, texts, files and line) and the program
// state that the shell, the line and the buffer tools share for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "shell/colour_set.hpp"
#include "shell/receive_buffer.hpp"

namespace shell {

struct Terminal;
class ReceiveLog;

// The serial line of a terminal: how it enters receive mode and decodes one raw cell.
class Line {
public:
    virtual ~Line() = default;
    // Open the port when it is not open and set the line up; the cursor is placed.
    virtual void enterReceive(Terminal& t) const = 0;
    // Decode, show and store at most one raw cell.
    virtual void decodeOne(Terminal& t) const = 0;
};

// The buffer tools the function keys start (review F5, file menu F6, save F7).
struct Tools {
    void (*review)(Terminal&) = nullptr;
    void (*fileMenu)(Terminal&) = nullptr;
    void (*save)(Terminal&) = nullptr;
};

struct TerminalDescription {
    std::vector<std::string> speedLabels;  // indexed by speedIndex; F1.. select them
    std::int16_t startSpeed = 0;
    std::string rxModeText;                // printed at row 22, column 28, before the mode
    std::string legend;                    // row 24 from column 5
    bool hasShift = false;                 // F9 toggles the shift and its label follows the legend
    std::string reviewLegendTail;          // second half of the review legend line
    std::string colourFile;                // "ttycol.val"
    std::string extension;                 // ".tty"
    std::string listPattern;               // "*.tty"
    std::array<std::uint8_t, 42> storedTitle{};  // the title with every code raised by one
    const Line* line = nullptr;
    Tools tools;
};

// The title stored with every code raised by one, from its plain text.
std::array<std::uint8_t, 42> storeTitle(std::string_view plain);

enum class RxMode { Off, On };

inline constexpr int kScreenCopyCells = 1600;

struct Terminal {
    Terminal(platform::Platform& platform, const TerminalDescription& description)
        : io(platform), desc(description) {}

    platform::Platform& io;
    const TerminalDescription& desc;

    ColourSet colours;
    ReceiveBuffer buffer;
    std::int16_t speedIndex = 0;
    RxMode rxMode = RxMode::Off;
    std::int16_t portOpen = 0;
    std::int16_t figuresShift = 0;
    std::int16_t cursorRow = 1;
    std::int16_t cursorColumn = 1;
    std::int16_t receiveCount = 0;
    std::array<std::uint8_t, kScreenCopyCells> screenCopy{};
    bool screenSaved = false;
    // A message of the line (the port could not be opened) stands on the prompt line.
    bool lineMessageShown = false;
    // The last message of the line since the port was opened, so it is told once.
    std::string lineMessage;
    // The receive log, when one was asked for; none: nothing is logged.
    ReceiveLog* log = nullptr;
};

}  // namespace shell
