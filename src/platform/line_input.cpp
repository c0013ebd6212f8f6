#include "platform/line_input.hpp"

namespace platform {

namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr char kDelete = 127;
constexpr int kLastTextColumn = 79;  // the frame stands on column 80

// Echo and edit one line at the cursor until Enter; at most maxLength characters.
std::string editLine(Screen& screen, Console& console, int maxLength) {
    std::string text;
    screen.showCursor(true);
    for (;;) {
        Key key = console.waitKey();
        if (!key.isCharacter()) continue;  // extended keys have no meaning here
        const char ch = key.character();
        if (ch == kEnter) return text;
        if (ch == kBackspace || ch == kDelete) {
            if (text.empty()) continue;
            text.pop_back();
            const int row = screen.cursorRow();
            const int col = screen.cursorColumn() - 1;
            screen.locate(row, col);
            screen.print(' ');
            screen.locate(row, col);
        } else if (ch == kEsc) {
            // Esc wipes the line typed so far.
            while (!text.empty()) {
                text.pop_back();
                screen.locate(screen.cursorRow(), screen.cursorColumn() - 1);
                screen.print(' ');
                screen.locate(screen.cursorRow(), screen.cursorColumn() - 1);
            }
        } else if (static_cast<unsigned char>(ch) >= 32 &&
                   static_cast<int>(text.size()) < maxLength) {
            text += ch;
            screen.print(static_cast<std::uint8_t>(ch));
        }
    }
}

}  // namespace

std::string lineInput(Screen& screen, Console& console, std::string_view prompt, int reserve) {
    screen.print(prompt);
    const int room = kLastTextColumn - reserve - screen.cursorColumn() + 1;
    return editLine(screen, console, room > 0 ? room : 0);
}

}  // namespace platform
