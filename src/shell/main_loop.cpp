#include "shell/main_loop.hpp"

#include "platform/byte_file.hpp"
#include "shell/screen_ops.hpp"
#include "shell/status_area.hpp"
#include "shell/terminal_log.hpp"
#include "shell/title.hpp"

namespace shell {

namespace {

constexpr std::string_view kClearQuestion = " Cancello anche lo schermo ? (S/N)...";
constexpr std::string_view kReordering = " Riordino il buffer !!! ";
constexpr const char* kScratchFile = "RTTY.tmp";

bool isYes(const platform::Key& key) { return key == "S" || key == "s"; }

platform::Key keyLoop(Terminal& t) {
    for (;;) {
        if (t.rxMode == RxMode::On && t.desc.line) {
            t.desc.line->enterReceive(t);
            return receiveLoop(t);
        }
        platform::Key key = t.io.console.readKey();
        if (!key.empty()) return key;
        t.io.console.idle();
    }
}

void selectSpeed(Terminal& t, int s) {
    // A terminal with fewer speeds ignores the keys beyond them.
    if (s >= static_cast<int>(t.desc.speedLabels.size()) || s == t.speedIndex) return;
    if (t.rxMode == RxMode::On) {
        t.io.serial.close();
        t.portOpen = 0;
    }
    t.speedIndex = static_cast<std::int16_t>(s);
}

void runTool(Terminal& t, void (*tool)(Terminal&)) {
    if (tool) tool(t);
}

// Rotate the ring through the scratch file "RTTY.tmp". The rotation itself is done in
// memory, so a scratch file that cannot be written never costs the buffer a cell.
void unrollBuffer(Terminal& t) {
    platform::ByteFile scratch;
    if (scratch.open(kScratchFile)) {
        for (int p = 0; p <= kBufferLast; ++p)
            if (!scratch.writeByte(p, static_cast<std::uint8_t>(t.buffer.cells[p]))) break;
        scratch.close();
    }
    t.buffer.rotateToTextEnd();
}

}  // namespace

void startUp(Terminal& t) {
    auto& screen = t.io.screen;
    screen.setColours(7, 0);
    screen.clearAll();

    t.buffer.reset();
    t.speedIndex = t.desc.startSpeed;
    t.rxMode = RxMode::Off;
    t.portOpen = 0;
    t.figuresShift = 0;
    t.receiveCount = 0;
    t.screenSaved = false;
    t.colours = readColourFile(t.desc.colourFile);
    t.cursorColumn = 1;
    t.cursorRow = 1;

    menuColours(t);
    screen.clearAll();
    drawFrame(t);
    firstScreen(t);
}

int runMainLoop(Terminal& t) {
    Next next = Next::RedrawStatus;
    for (;;) {
        if (next == Next::RedrawStatus) redrawStatus(t);
        const platform::Key key = keyLoop(t);
        next = handleKey(t, key);
        if (next == Next::Exit) {
            logStopped(t);
            return 0;
        }
    }
}

int runTerminal(Terminal& t) {
    startUp(t);
    return runMainLoop(t);
}

Next handleKey(Terminal& t, const platform::Key& key) {
    if (key.size() == 1 && key[0] == platform::kEsc && confirmExit(t)) return Next::Exit;
    if (key.size() != 2) return Next::KeyLoop;
    const int functionKeyNumber = static_cast<std::uint8_t>(key[1]) - 58;
    if (functionKeyNumber > 10) return Next::KeyLoop;
    switch (functionKeyNumber) {
        case 1: case 2: case 3: case 4: selectSpeed(t, functionKeyNumber - 1); break;
        case 5: runTool(t, t.desc.tools.review); break;
        case 6: runTool(t, t.desc.tools.fileMenu); break;
        case 7: runTool(t, t.desc.tools.save); break;
        case 8: clearBuffer(t); break;
        case 9:
            if (t.desc.hasShift) t.figuresShift = t.figuresShift == 1 ? 0 : 1;
            break;
        case 10:
            t.rxMode = t.rxMode == RxMode::On ? RxMode::Off : RxMode::On;
            if (t.rxMode == RxMode::Off) logStopped(t);
            break;
        default: break;  // 0 or less: no action
    }
    return Next::RedrawStatus;
}

platform::Key receiveLoop(Terminal& t) {
    auto& console = t.io.console;
    for (;;) {
        platform::Key key = console.readKey();
        if (!key.empty()) {
            logFlush(t);
            if (t.lineMessageShown) {
                // The line's message stood until this key: the legend comes back.
                clearPromptLine(t);
                drawLegend(t);
            }
            return key;
        }
        bool busy = false;
        if (t.io.serial.waiting() > 0) {
            readOneRaw(t);
            busy = true;
        }
        if (t.buffer.rxRead != t.buffer.rxWrite) busy = true;
        t.desc.line->decodeOne(t);
        if (busy)
            tickLogBusy(t);
        else
            waitLogged(t);
    }
}

void readOneRaw(Terminal& t) {
    if (auto ch = t.io.serial.readByte()) t.buffer.storeRaw(*ch);
}

void clearBuffer(Terminal& t) {
    t.buffer.clearIndices();
    clearPromptLine(t);
    t.io.screen.print(kClearQuestion);
    t.io.screen.showCursor(true);
    if (isYes(t.io.console.waitKey())) firstScreen(t);
}

void reorderBuffer(Terminal& t) {
    for (int c = 2; c <= 78; ++c) printAt(t, kPromptRow, c, " ");
    menuColours(t);
    printAt(t, kPromptRow, 4, kReordering);
    if (t.buffer.wrapCount > 0) unrollBuffer(t);
    t.buffer.compact();
}

}  // namespace shell
