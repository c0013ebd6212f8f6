// F5: review and marking. The reordered buffer is shown a page at a time in the text
// window; the arrow keys move a review cursor through it, the window scrolls a line at
// a time, I and F set the marked region that the next save writes.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/catalog.hpp"
#include "platform/keys.hpp"
#include "shell/main_loop.hpp"
#include "shell/screen_ops.hpp"
#include "shell/status_area.hpp"
#include "shell/system_words.hpp"
#include "tools/tools.hpp"

namespace tools {

namespace {

using shell::kBufferLast;

// The legend line: the four arrow glyphs, then this, then the terminal's own tail.
constexpr char kArrows[] = {24, ' ', 25, ' ', 27, ' ', 26};
constexpr std::string_view kLegendMiddle = platform::N_("  per muovere,      ");

// The keys of review mode, by position: the second codes of Up, Down, Left and Right
// (also typed as the capitals H, P, K, M), then the start and end mark keys.
constexpr std::string_view kReviewKeys = "HPKMIiFf";

constexpr int kPageRows = 20;  // text on rows 1..19; row 20 holds the position display
constexpr int kPositionColumn = 72;

struct ReviewState {
    std::int16_t pageAnchor = 0;  // the line break before the line on row 1 (0: cell 0)
    std::int16_t reviewPos = 0;   // the cell under the review cursor
    std::int16_t reviewRow = 1;
    std::int16_t reviewColumn = 1;
    std::int16_t pageEndRow = 1;  // where the last page draw stopped
    bool atTop = false;
    bool atEnd = false;
    bool stepFound = false;  // the last line step found a line; only then a page is drawn
};

class Review {
  public:
    explicit Review(shell::Terminal& t) : t_(t), b_(t.buffer), screen_(t.io.screen) {}

    void enter();
    void run();

  private:
    void stepBack();
    void stepForward();
    void drawPage();
    void locateCursor();
    void showPosition();

    void up();
    void down();
    void left();
    void right();
    void startMark();
    void endMark();

    shell::Terminal& t_;
    shell::ReceiveBuffer& b_;
    platform::Screen& screen_;
    ReviewState s_;

    // The action of each key of kReviewKeys, in the same order.
    static constexpr std::array<void (Review::*)(), 8> kActions = {
        &Review::up,        &Review::down,      &Review::left,    &Review::right,
        &Review::startMark, &Review::startMark, &Review::endMark, &Review::endMark};
};

void Review::enter() {
    b_.markStart = b_.markEnd = shell::kNoMark;
    if (auto scratch = shell::reorderBuffer(t_.canvas(), b_); !scratch) {
        // The text is whole either way; the scratch file's trouble is told once.
        t_.io.console.beep();
        shell::showPromptMessage(t_.canvas(),
                                 " " + scratch.subject + ": " + shell::fileWords(scratch) + " ");
        shell::waitAnyKey(t_.io.screen, t_.io.console);
    }
    s_.pageAnchor = static_cast<std::int16_t>(b_.textEnd - 1);
    s_.atTop = false;
    s_.atEnd = true;
    shell::saveTextWindow(t_.canvas(), t_.window, t_.desc.title);
    for (int i = 0; i < t_.cursor.row; ++i) stepBack();
    drawPage();
    s_.reviewColumn = static_cast<std::int16_t>(screen_.cursorColumn());
    s_.reviewRow = static_cast<std::int16_t>(screen_.cursorRow());
    s_.pageEndRow = s_.reviewRow;

    shell::clearPromptLine(t_.canvas());
    if (b_.bufferEmpty()) {
        // The reorder dropped every cell: the empty page stays until Esc.
        shell::showBufferEmpty(t_.canvas(), t_.io.console);
    } else {
        screen_.print(std::string_view(kArrows, sizeof kArrows));
        screen_.print(platform::translated(kLegendMiddle));
        screen_.print(platform::translated(t_.desc.reviewLegendTail));
    }
    screen_.setWindow(shell::kTextTop, shell::kTextBottom);
    shell::textColours(t_.canvas());
    screen_.locate(s_.reviewRow, s_.reviewColumn);
    screen_.showCursor(true);
    locateCursor();
}

void Review::run() {
    auto& console = t_.io.console;
    for (;;) {
        platform::Key key = console.readKey();
        if (key.none()) {
            console.idle();
            continue;
        }
        if (platform::isEsc(key)) {
            shell::restoreTextWindow(t_.canvas(), t_.window, t_.desc.title);
            return;
        }
        // An extended key acts by its scan code, an ordinary key by its character.
        const auto position = kReviewKeys.find(static_cast<char>(key.code()));
        if (position == std::string_view::npos) continue;
        (this->*kActions[position])();
    }
}

void Review::stepBack() {
    do {
        s_.stepFound = false;
        --s_.pageAnchor;
        if (s_.pageAnchor < 0) {
            s_.pageAnchor = 0;
            s_.stepFound = true;
            return;
        }
    } while (!b_.isLineBreak(s_.pageAnchor));
    s_.stepFound = true;
}

void Review::stepForward() {
    for (;;) {
        s_.stepFound = false;
        ++s_.pageAnchor;
        if (s_.pageAnchor > b_.textEnd) {
            s_.pageAnchor = b_.textEnd;
            return;
        }
        // The closing line break is not a line to step to.
        if (s_.pageAnchor == b_.textEnd) return;
        if (b_.isLineBreak(s_.pageAnchor)) {
            s_.stepFound = true;
            return;
        }
    }
}

void Review::drawPage() {
    if (!s_.stepFound) return;
    shell::clearTextWindow(t_.canvas());
    screen_.locate(1, 1);
    int i = s_.pageAnchor == 0 ? 0 : s_.pageAnchor + 1;
    while (screen_.cursorRow() < kPageRows) {
        if (b_.markStart <= i && i <= b_.markEnd)
            shell::markColours(t_.canvas());
        else
            shell::textColours(t_.canvas());
        const std::int16_t cell = b_.at(i);
        if (cell == shell::kLineBreak)
            screen_.newline();
        else if (cell >= 0)
            screen_.print(static_cast<std::uint8_t>(cell));
        ++i;
        // The end test comes first: a last line break that reaches row 20 still ends the text.
        if (i >= b_.textEnd) {
            s_.atEnd = true;
            return;
        }
    }
    s_.atEnd = false;
    s_.pageEndRow = kPageRows;
    shell::textColours(t_.canvas());
}

void Review::locateCursor() {
    int k = s_.reviewRow - 1;
    int p = s_.pageAnchor + 1;
    if (!b_.isLineBreak(s_.pageAnchor)) p = s_.pageAnchor;
    // Count down the rows above the cursor by the line breaks; a ring without any line
    // break (never made by the decoders) ends the count after one pass.
    for (int guard = 0; k != 0 && guard <= kBufferLast + 1; ++guard) {
        if (p > kBufferLast) p = 0;
        if (b_.isLineBreak(p)) --k;
        ++p;
    }
    s_.reviewPos = static_cast<std::int16_t>(p + 1);
    if (p > kBufferLast) p = 0;
    for (int c = 0; c <= s_.reviewColumn; ++c) {
        if (b_.isLineBreak(p + c)) {
            s_.reviewColumn = static_cast<std::int16_t>(c);
            break;
        }
    }
    s_.reviewPos = static_cast<std::int16_t>(s_.reviewPos + s_.reviewColumn - 2);
    showPosition();
}

void Review::showPosition() {
    shell::highlightColours(t_.canvas());
    char field[16];
    std::snprintf(field, sizeof field, ">%4d<", static_cast<int>(s_.reviewPos));
    screen_.locate(kPageRows, kPositionColumn);
    screen_.print(field);
    shell::textColours(t_.canvas());
    if (s_.reviewColumn < 1) s_.reviewColumn = 1;
    screen_.locate(s_.reviewRow, s_.reviewColumn);
    screen_.showCursor(true);
}

void Review::up() {
    if (s_.reviewRow == 1 && s_.atTop) return;
    --s_.reviewRow;
    if (s_.reviewRow == 0) {
        stepBack();
        s_.atTop = s_.pageAnchor == 0;
        drawPage();
        s_.reviewRow = 1;
    }
    locateCursor();
}

void Review::down() {
    if (s_.atEnd && s_.pageEndRow == s_.reviewRow) return;
    ++s_.reviewRow;
    if (s_.reviewRow >= kPageRows && !s_.atEnd) {
        s_.atTop = false;
        stepForward();
        drawPage();
        s_.reviewRow = static_cast<std::int16_t>(screen_.cursorRow() - 1);
    }
    locateCursor();
}

void Review::left() {
    if (s_.atTop && s_.reviewColumn == 1) return;
    if (s_.reviewColumn > 1) {
        --s_.reviewColumn;
        --s_.reviewPos;
    }
    showPosition();
}

void Review::right() {
    if (b_.isLineBreak(s_.reviewPos + 1)) return;
    // Lines end before column 80; cells past the text may not, and the cursor stays on screen.
    if (s_.reviewColumn >= platform::kColumns) return;
    ++s_.reviewPos;
    ++s_.reviewColumn;
    showPosition();
}

void Review::startMark() {
    b_.markStart = s_.reviewPos;
    s_.stepFound = true;
    drawPage();
    locateCursor();
}

void Review::endMark() {
    // Refused at or before the start mark, and always while there is no start mark:
    // the cursor can stand past the ring, beyond the no-mark value itself.
    if (b_.markStart > shell::kBufferLast || b_.markStart >= s_.reviewPos) {
        t_.io.console.beep();
        return;
    }
    b_.markEnd = s_.reviewPos;
    s_.stepFound = true;
    drawPage();
    locateCursor();
}

}  // namespace

void reviewMode(shell::Terminal& t) {
    if (t.rx.on()) {
        shell::showOffOnly(t.canvas(), t.io.console);
        return;
    }
    if (t.buffer.bufferEmpty()) {
        shell::showBufferEmpty(t.canvas(), t.io.console);
        return;
    }
    Review review(t);
    review.enter();
    review.run();
}

}  // namespace tools
