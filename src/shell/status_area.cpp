#include "shell/status_area.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/catalog.hpp"
#include "shell/screen_ops.hpp"
#include "shell/system_words.hpp"

namespace shell {

namespace {

// Where the status line and the legend stand.
struct StatusColumns {
    int speedLabel = 4;
    int rxModeText = 28;
    int counter = 65;
    int legend = 5;
};
constexpr StatusColumns kColumns{};

constexpr std::string_view kExitHint = platform::N_(" Esc= FINE !");
constexpr std::string_view kCounterLabel = "Chrx=>";
constexpr std::string_view kOffOnly =
    platform::N_(" Questa funzione e' utilizzabile solo nel modo OFF !!! ");
constexpr std::string_view kBufferEmpty = platform::N_(" BUFFER VUOTO!!!! ");

// The counter's label and the count right-aligned in five columns (as "%5d" prints
// it), in `out`. It is drawn after every character received: one print, no snprintf.
std::string_view counterText(int count, std::array<char, 32>& out) {
    std::copy(kCounterLabel.begin(), kCounterLabel.end(), out.begin());
    char* field = out.data() + kCounterLabel.size();
    if (count < 0 || count > 99999) {
        const int n = std::snprintf(field, out.size() - kCounterLabel.size(), "%5d", count);
        return {out.data(), kCounterLabel.size() + static_cast<std::size_t>(n)};
    }
    int i = 5;
    do {
        field[--i] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count > 0);
    while (i > 0) field[--i] = ' ';
    return {out.data(), kCounterLabel.size() + 5};
}

}  // namespace

void redrawStatus(const Terminal& t) {
    drawStatusLine(t);
    drawLegend({t.io.screen, t.colours}, t.desc);
    drawCounter({t.io.screen, t.colours}, t.counter.shown, t.rx, t.cursor);
}

void drawStatusLine(const Terminal& t) {
    auto& screen = t.io.screen;
    const Canvas c{screen, t.colours};
    statusColours(c);
    screen.showCursor(false);
    const auto& labels = t.desc.speedLabels;
    if (t.rx.speedIndex >= 0 && t.rx.speedIndex < static_cast<int>(labels.size()))
        printAt(screen, kStatusRow, kColumns.speedLabel, labels[t.rx.speedIndex]);
    screen.showCursor(false);
    printAt(screen, kStatusRow, kColumns.rxModeText, t.desc.rxModeText);
    const bool on = t.rx.on();
    screen.print(on ? "ON" : "OFF");
    screen.print(" ");
    if (on) screen.print(" ");
    screen.print(platform::translated(kExitHint));
    screen.print("   ");
}

void drawLegend(Canvas c, const TerminalDescription& desc) {
    // Over whatever a dialog left on the row (a long name and its extension reach past
    // the prompt line, up to the frame): the legend alone, nothing after it.
    printAt(c.screen, kPromptRow, kPromptRowFirst, std::string(kFrameInside, ' '));
    printAt(c.screen, kPromptRow, kColumns.legend, desc.legend);
    if (desc.line) c.screen.print(desc.line->shiftLabel());
}

void drawCounter(Canvas c, std::int16_t count, const ReceiveLine& rx, const ReceiveCursor& cursor) {
    auto& screen = c.screen;
    statusColours(c);
    screen.showCursor(false);
    screen.locate(kStatusRow, kColumns.counter);
    std::array<char, 32> text;
    screen.print(counterText(count, text));
    if (rx.on()) placeReceiveCursor(c, cursor);
}

void showOffOnly(Canvas c, platform::Console& console) {
    console.beep();
    clearPromptLine(c);
    c.screen.print(platform::translated(kOffOnly));
    console.waitKey();
}

void showBufferEmpty(Canvas c, platform::Console& console) {
    clearPromptLine(c);
    c.screen.print(platform::translated(kBufferEmpty));
    c.screen.print(platform::translated(kAnyKey));
    console.waitKey();
}

void waitAnyKey(platform::Screen& screen, platform::Console& console) {
    screen.print(platform::translated(kAnyKey));
    console.waitKey();
}

void showPromptMessage(Canvas c, std::string_view text) {
    clearPromptLine(c);
    c.screen.print(text.substr(0, kPromptWidth));
}

namespace {

constexpr std::string_view kLineLabel = " COM1 ";
constexpr std::string_view kPathSeparator = ": ";
constexpr std::string_view kShortened = "...";

// The tail of a path that fits in `room`: "..." and its last parts, whole, and at
// least the last one.
std::string shortenedPath(std::string_view path, std::size_t room) {
    if (path.size() <= room) return std::string(path);
    std::size_t cut = path.rfind('/');
    if (cut == std::string_view::npos) return std::string(path);
    for (std::size_t earlier; cut > 0 &&
                              (earlier = path.rfind('/', cut - 1)) != std::string_view::npos &&
                              kShortened.size() + path.size() - earlier <= room;)
        cut = earlier;
    return std::string(kShortened) + std::string(path.substr(cut));
}

}  // namespace

namespace {

// The text's units, from the end: a word, or a parenthesis with all it holds, so that
// a hint in brackets goes whole or stays whole.
std::size_t lastUnitStart(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    if (end > 0 && text[end - 1] == ')') {
        const std::size_t open = text.rfind('(', end - 1);
        if (open != std::string_view::npos && (open == 0 || text[open - 1] == ' ')) return open;
    }
    const std::size_t blank = text.rfind(' ', end > 0 ? end - 1 : 0);
    return blank == std::string_view::npos ? 0 : blank + 1;
}

}  // namespace

std::string fittedMessage(std::string_view label, std::string_view reason) {
    const auto width = static_cast<std::size_t>(kPromptWidth);
    std::string text = std::string(label) + std::string(reason);
    if (text.size() <= width) return text;
    // A path in the reason gives way first: "<path>: <words>" or "<words>: <path>".
    const std::size_t separator = reason.rfind(kPathSeparator);
    if (separator != std::string_view::npos && !reason.empty()) {
        const std::string_view before = reason.substr(0, separator);
        const std::string_view after = reason.substr(separator + kPathSeparator.size());
        const bool pathFirst = before.starts_with('/');
        const bool pathLast = !pathFirst && after.starts_with('/');
        if (pathFirst || pathLast) {
            const std::string_view words = pathFirst ? after : before;
            const std::size_t fixed = label.size() + kPathSeparator.size() + words.size();
            const std::size_t room = fixed < width ? width - fixed : 0;
            const std::string path = shortenedPath(pathFirst ? before : after, room);
            std::string shortened =
                std::string(label) +
                (pathFirst ? path + std::string(kPathSeparator) + std::string(words)
                           : std::string(words) + std::string(kPathSeparator) + path);
            if (shortened.size() <= width) return shortened;
        }
    }
    // What still does not fit is left out a whole word (or bracket) at a time.
    while (text.size() > width) {
        const std::size_t start = lastUnitStart(text);
        if (start <= label.size()) {
            text.resize(width);  // a single word wider than the line
            break;
        }
        text.resize(start);
        while (text.size() > label.size() && text.back() == ' ') text.pop_back();
    }
    return text;
}

std::string lineMessageText(std::string_view reason) { return fittedMessage(kLineLabel, reason); }

void showLineMessage(Canvas c, ReceiveLine& rx, const ReceiveCursor& cursor,
                     std::string_view reason) {
    showReceiveMessage(c, rx, cursor, lineMessageText(reason));
    rx.message = std::string(reason);
}

void showReceiveMessage(Canvas c, ReceiveLine& rx, const ReceiveCursor& cursor,
                        std::string_view text) {
    showPromptMessage(c, text);
    rx.messageShown = true;
    placeReceiveCursor(c, cursor);
}

void showPortNotice(Canvas c, ReceiveLine& rx, const ReceiveCursor& cursor,
                    const TerminalDescription& desc, const platform::PortNotice& notice) {
    if (const std::string words = noticeWords(notice); !words.empty()) {
        showLineMessage(c, rx, cursor, words);
        return;
    }
    rx.message.clear();
    if (!rx.messageShown) return;
    dismissLineMessage(c, rx, desc);
    placeReceiveCursor(c, cursor);
}

void dismissLineMessage(Canvas c, ReceiveLine& rx, const TerminalDescription& desc) {
    if (!rx.messageShown) return;
    clearPromptLine(c);
    drawLegend(c, desc);
    rx.messageShown = false;
}

}  // namespace shell
