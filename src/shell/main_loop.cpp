#include "shell/main_loop.hpp"

#include <array>

#include "platform/byte_file.hpp"
#include "platform/catalog.hpp"
#include "shell/receive_log.hpp"
#include "shell/screen_ops.hpp"
#include "shell/status_area.hpp"
#include "shell/title.hpp"

namespace shell {

namespace {

constexpr std::string_view kClearQuestion = platform::N_(" Cancello anche lo schermo ? (S/N)...");
constexpr std::string_view kReordering = platform::N_(" Riordino il buffer !!! ");
constexpr const char* kScratchFile = "RTTY.tmp";

platform::Key keyLoop(Terminal& t) {
    for (;;) {
        if (t.rx.on() && t.desc.line) {
            t.desc.line->enterReceive(t);
            if (t.rx.on()) return receiveLoop(t);
            // The port could not be opened: the status line says OFF, the reason stays
            // on the prompt line until the next key.
            drawStatusLine(t);
            drawCounter(t.canvas(), t.counter.shown, t.rx, t.cursor);
            continue;
        }
        platform::Key key = t.io.console.readKey();
        if (!key.none()) {
            // A port's reason stood until this key: the legend comes back.
            dismissLineMessage(t.canvas(), t.rx, t.desc);
            return key;
        }
        t.io.console.idle();
    }
}

void selectSpeed(ReceiveLine& rx, platform::SerialPort& serial, const TerminalDescription& desc,
                 int s) {
    // A terminal with fewer speeds ignores the keys beyond them.
    if (s >= static_cast<int>(desc.speedLabels.size()) || s == rx.speedIndex) return;
    if (rx.on()) rx.closePort(serial);
    rx.speedIndex = s;
}

// Receive mode goes OFF: what the port had already received is shown and stored before
// the port closes, rather than discarded with it. Only what was there at the key: a
// peer that keeps sending does not hold the key up.
void takeWhatWasReceived(Terminal& t) {
    if (t.rx.port != PortState::Open || !t.desc.line) return;
    auto& serial = t.io.serial;
    placeReceiveCursor(t.canvas(), t.cursor);
    serial.drain();
    for (std::size_t n = serial.waiting(); n > 0; --n) {
        readOneRaw(serial, t.buffer);
        t.desc.line->decodeOne(t);
    }
    while (t.buffer.rawPending()) t.desc.line->decodeOne(t);
}

void runTool(Terminal& t, void (*tool)(Terminal&)) {
    if (tool) tool(t);
}

// Rotate the ring through the scratch file "RTTY.tmp". The rotation itself is done in
// memory, so a scratch file that cannot be written never costs the buffer a cell; the
// failure is returned to be told.
platform::Result unrollBuffer(ReceiveBuffer& buffer) {
    std::array<std::uint8_t, kBufferLast + 1> ring;
    for (int p = 0; p <= kBufferLast; ++p) ring[p] = static_cast<std::uint8_t>(buffer.cells[p]);
    // The scratch file only keeps a copy of the ring: whether it could be written changes nothing.
    platform::ByteFile scratch;
    platform::Result copied = scratch.open(kScratchFile);
    if (copied) copied = scratch.writeAt(0, ring);
    if (auto closed = scratch.close(); copied && !closed) copied = std::move(closed);
    buffer.rotateToTextEnd();
    return copied;
}

// What changes before the status area is drawn again: the port closes once receive
// mode is off, the legend takes the place of a line message, the counter counts.
void prepareStatus(Terminal& t) {
    if (!t.rx.on() && t.rx.port != PortState::Closed) t.rx.closePort(t.io.serial);
    t.rx.messageShown = false;
    t.counter.update(t.buffer);
}

}  // namespace

void startUp(Terminal& t) {
    auto& screen = t.io.screen;
    screen.setColours(7, 0);
    screen.clearAll();

    t.buffer.reset();
    t.rx = ReceiveLine{};
    t.rx.speedIndex = t.desc.startSpeed;
    if (t.desc.line) t.desc.line->reset();
    t.counter = Counter{};
    t.window = TextWindowCopy{};
    t.colours = readColourFile(t.desc.colourFile);
    t.cursor = ReceiveCursor{};

    menuColours(t.canvas());
    screen.clearAll();
    drawFrame(t.canvas());
    firstScreen(t.canvas(), t.cursor, t.desc.title);
}

int runMainLoop(Terminal& t) {
    Next next = Next::RedrawStatus;
    for (;;) {
        if (next == Next::RedrawStatus) {
            prepareStatus(t);
            redrawStatus(t);
        }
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
    if (platform::isEsc(key) && confirmExit(t.canvas(), t.io.console)) return Next::Exit;
    if (!key.isExtended()) return Next::KeyLoop;
    // Extended keys past F10 are ignored; those before F1 only redraw the status.
    if (key.scan() > platform::scan::kF10) return Next::KeyLoop;
    switch (const int n = platform::functionKeyNumber(key)) {
        case 1:
        case 2:
        case 3:
        case 4:
            selectSpeed(t.rx, t.io.serial, t.desc, n - 1);
            break;
        case 5:
            runTool(t, t.desc.tools.review);
            break;
        case 6:
            runTool(t, t.desc.tools.fileMenu);
            break;
        case 7:
            runTool(t, t.desc.tools.save);
            break;
        case 8:
            clearBuffer(t.canvas(), t.io.console, t.buffer, t.cursor, t.desc.title);
            break;
        case 9:
            if (t.desc.line) t.desc.line->toggleShift();
            break;
        case 10:
            t.rx.toggleMode();
            if (!t.rx.on()) {
                takeWhatWasReceived(t);
                logStopped(t);
            }
            break;
        default:
            break;  // 0 or less: no action
    }
    return Next::RedrawStatus;
}

platform::Key receiveLoop(Terminal& t) {
    auto& console = t.io.console;
    const LogTimer logTimer(t);
    for (;;) {
        platform::Key key = console.readKey();
        if (!key.none()) {
            logFlush(t);
            // The line's message stood until this key: the legend comes back.
            dismissLineMessage(t.canvas(), t.rx, t.desc);
            return key;
        }
        if (auto notice = t.io.serial.takeNotice()) {
            showPortNotice(t.canvas(), t.rx, t.cursor, t.desc, *notice);
            logPortNotice(t, *notice);
        }
        bool busy = false;
        if (t.io.serial.waiting() > 0) {
            readOneRaw(t.io.serial, t.buffer);
            busy = true;
        }
        if (t.buffer.rawPending()) busy = true;
        t.desc.line->decodeOne(t);
        if (busy)
            tickLogBusy(t);
        else
            console.idle();  // not beyond the log's next write
    }
}

void readOneRaw(platform::SerialPort& serial, ReceiveBuffer& buffer) {
    if (auto ch = serial.readByte()) buffer.storeRaw(*ch);
}

void clearBuffer(Canvas c, platform::Console& console, ReceiveBuffer& buffer, ReceiveCursor& cursor,
                 std::string_view title) {
    buffer.clearIndices();
    clearPromptLine(c);
    c.screen.print(platform::translated(kClearQuestion));
    c.screen.showCursor(true);
    if (platform::isYes(platform::translated(kClearQuestion), console.waitKey()))
        firstScreen(c, cursor, title);
}

platform::Result reorderBuffer(Canvas c, ReceiveBuffer& buffer) {
    for (int col = kPromptRowFirst; col <= kPromptRowLast; ++col)
        printAt(c.screen, kPromptRow, col, " ");
    menuColours(c);
    printAt(c.screen, kPromptRow, kReorderingColumn, platform::translated(kReordering));
    platform::Result scratch;
    if (buffer.textWrapped) scratch = unrollBuffer(buffer);
    buffer.compact();
    return scratch;
}

}  // namespace shell
