// F7: the save to file. The marked region, else the whole ring once the text has
// wrapped, else the text since the save point goes to a file with a header and a
// trailer; a save that could not be written leaves the save point and the marks.
#include <string>
#include <string_view>

#include "platform/catalog.hpp"
#include "platform/keys.hpp"
#include "platform/line_input.hpp"
#include "platform/text_file.hpp"
#include "shell/screen_ops.hpp"
#include "shell/status_area.hpp"
#include "shell/system_words.hpp"
#include "tools/tools.hpp"

namespace tools {

namespace {

using shell::kBufferLast;

constexpr std::string_view kPromptMarked = platform::N_(" File destinazione [ MARCATO ] ? ");
constexpr std::string_view kPrompt = platform::N_(" File destinazione ? ");
constexpr std::string_view kOverwriteQuestion =
    platform::N_("Il file ESISTE!!! scrivo sopra ? (S/N) ");
constexpr std::string_view kWriteFailed =
    platform::N_(" Errore di scrittura, file non salvato !!! ");
constexpr std::string_view kSaveRefused = platform::N_(" File non salvato: ");

constexpr std::string_view kBanner = "----- Ombra Strumentale -----";
constexpr std::string_view kRule = "-----------------------------";
constexpr std::string_view kBlankLine = " ";
constexpr std::string_view kTrailer = " -----FINE----";
constexpr std::string_view kLineEnd = "\r\n";

// The indices a save moves; taken before it writes, so a failed save can put them back.
struct SavePoint {
    std::int16_t saveFrom;
    std::int16_t wrapCount;
    bool textWrapped;
    std::int16_t markStart;
    std::int16_t markEnd;
};

SavePoint savePointOf(const shell::ReceiveBuffer& b) {
    return {b.saveFrom, b.wrapCount, b.textWrapped, b.markStart, b.markEnd};
}

void restoreSavePoint(shell::ReceiveBuffer& b, const SavePoint& p) {
    b.saveFrom = p.saveFrom;
    b.wrapCount = p.wrapCount;
    b.textWrapped = p.textWrapped;
    b.markStart = p.markStart;
    b.markEnd = p.markEnd;
}

// A line break as CR LF, codes 32..127 as themselves, every other cell nothing.
void appendCell(std::string& body, std::int16_t cell) {
    if (cell == shell::kLineBreak)
        body += kLineEnd;
    else if (cell >= 32 && cell <= 127)
        body += static_cast<char>(cell);
}

// Choose the body cells and walk them with saveFrom, clearing the text's wrap and
// wrapCount (which sets the counter back); the marks are left to the caller. The text ends before
// textEnd, the cell the next character will take: a save stops short of it and leaves saveFrom
// there, so that saves in a row hold every character once.
std::string takeBody(shell::ReceiveBuffer& b) {
    int first = b.saveFrom;
    int count = b.textEnd - b.saveFrom - 1;
    if (b.textWrapped) {
        // The whole ring, oldest first: from textEnd round to the cell before it.
        first = b.textEnd;
        count = kBufferLast;
        b.textWrapped = false;
    }
    b.wrapCount = 0;
    const bool marked = b.markStart <= kBufferLast;
    if (marked) {
        first = b.markStart;
        const int last = b.textEnd > b.markEnd ? b.markEnd : b.textEnd - 1;
        count = last - b.markStart;
    }
    std::string body;
    int walk = first;
    for (int step = 0; step <= count; ++step) {
        appendCell(body, b.at(walk));
        if (++walk > kBufferLast) walk = 0;
    }
    // A marked save leaves saveFrom one past its region; any other, at textEnd.
    b.saveFrom = static_cast<std::int16_t>(marked || count < 0 ? walk : b.textEnd);
    return body;
}

std::string dateTimeLine(platform::Clock& clock) {
    const platform::DateTime now = clock.now();
    return " " + platform::formatDate(now) + "   " + platform::formatTime(now);
}

std::string speedLabel(const shell::TerminalDescription& desc, int speedIndex) {
    const auto& labels = desc.speedLabels;
    if (speedIndex < 0 || speedIndex >= static_cast<int>(labels.size())) return {};
    return labels[speedIndex];
}

// Header, body, trailer and last line, then the close; the first failure is returned.
platform::Result writeSavedFile(platform::TextFile& file, const std::string& speed,
                                const std::string& dateTime, std::string_view body) {
    const std::string header[] = {std::string(kBanner), speed, dateTime, std::string(kRule),
                                  std::string(kBlankLine)};
    platform::Result result;
    const auto keep = [&result](platform::Result r) {
        if (result && !r) result = std::move(r);
    };
    for (const auto& line : header) keep(file.writeLine(line));
    keep(file.write(body));
    keep(file.write(kLineEnd));
    keep(file.write(kLineEnd));
    keep(file.writeLine(kTrailer));
    keep(file.writeLine(kBlankLine));
    keep(file.close());
    return result;
}

// Why the file could not be made at all, as far as it fits before the key prompt.
void showSaveRefused(shell::Canvas c, platform::Console& console, std::string_view reason) {
    console.beep();
    std::string text = std::string(platform::translated(kSaveRefused)) + std::string(reason) + " ";
    const std::size_t room = shell::kPromptWidth - shell::kAnyKey.size();
    if (text.size() > room) text.resize(room);
    shell::showPromptMessage(c, text);
    shell::waitAnyKey(c.screen, console);
}

void showWriteFailed(shell::Canvas c, platform::Console& console) {
    console.beep();
    shell::clearPromptLine(c);
    c.screen.print(platform::translated(kWriteFailed));
    shell::waitAnyKey(c.screen, console);
}

}  // namespace

void saveToFile(shell::Terminal& t) {
    auto& screen = t.io.screen;
    auto& buffer = t.buffer;
    for (;;) {
        shell::clearPromptLine(t.canvas());
        if (buffer.bufferEmpty()) {
            shell::showBufferEmpty(t.canvas(), t.io.console);
            return;
        }
        const bool marked = buffer.markStart <= kBufferLast;
        const std::string typed = platform::lineInput(
            screen, t.io.console,
            marked ? platform::translated(kPromptMarked) : platform::translated(kPrompt),
            static_cast<int>(t.desc.extension.size()));
        screen.print(t.desc.extension);
        if (typed.empty()) return;
        const std::string name = typed + t.desc.extension;

        // Whatever stands at the name is asked about first, a link that leads nowhere
        // too: the save replaces it.
        if (platform::fileExists(name)) {
            shell::clearPromptLine(t.canvas());
            screen.locate(shell::kPromptRow, shell::kPromptColumn);
            screen.showCursor(true);
            screen.print(platform::translated(kOverwriteQuestion));
            const platform::Key answer = t.io.console.waitKey();
            if (!platform::isYes(platform::translated(kOverwriteQuestion), answer)) {
                shell::clearPromptLine(t.canvas());
                shell::waitAnyKey(screen, t.io.console);
                return;
            }
            screen.print(static_cast<std::uint8_t>(answer.character()));
        }

        // Written under a temporary name and put in place whole: a save that fails
        // leaves no file, and the file it would have replaced as it was.
        platform::TextFile file;
        if (auto opened = file.open(name, platform::FileMode::Replace); !opened) {
            showSaveRefused(t.canvas(), t.io.console, shell::fileWords(opened));
            continue;  // the prompt again, for another name
        }
        const SavePoint before = savePointOf(buffer);
        const std::string body = takeBody(buffer);
        if (!writeSavedFile(file, speedLabel(t.desc, t.rx.speedIndex), dateTimeLine(t.io.clock),
                            body)) {
            restoreSavePoint(buffer, before);
            showWriteFailed(t.canvas(), t.io.console);
            return;
        }
        buffer.markStart = shell::kNoMark;
        buffer.markEnd = shell::kNoMark;
        return;
    }
}

}  // namespace tools
