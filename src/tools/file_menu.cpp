// F6: the file menu on the prompt line. Dir lists the saved files, Show file shows each
// line of a file whole with a pause every screenful, Print file sends its lines to the
// printer.
// The received text is saved before the first action and put back on Esc.
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/catalog.hpp"
#include "platform/line_input.hpp"
#include "platform/text_file.hpp"
#include "shell/screen_ops.hpp"
#include "shell/status_area.hpp"
#include "shell/system_words.hpp"
#include "tools/directory_listing.hpp"
#include "tools/tools.hpp"

namespace tools {

namespace {

constexpr std::string_view kMenuLine =
    platform::N_(" <D>ir   <S>how file   <P>rint file                 Esc = fine ");
constexpr std::string_view kSavedFilesTitle = platform::N_(" Files salvati: ");
constexpr std::string_view kShowPrompt = platform::N_(" File da visualizzare ? ");
constexpr std::string_view kPrintPrompt = platform::N_(" File da stampare ? ");
constexpr std::string_view kPause = platform::N_("   < SPAZIO >    ");
constexpr std::string_view kPrinterError = platform::N_(" Errore su stampante !!!!");
constexpr std::string_view kFileMissing = platform::N_("    Il file NON Esiste !!!   ");
constexpr std::string_view kFileUnreadable = platform::N_("    Il file non si puo' leggere: ");

// The keys of the menu, by position: Dir, Dir, Show, Show, Print, Print.
constexpr std::string_view kFileMenuKeys = "DdsSPp";

constexpr int kTitleRow = 2, kTitleColumn = 10;
constexpr int kListingRow = 4;
constexpr int kMissingRow = 3;
constexpr int kPauseAfter = 18;      // lines shown before the first pause
constexpr int kShownAfterPause = 8;  // so each later pause comes 10 lines on
constexpr int kPauseErase = 28;
constexpr int kPrinterFeed = 5;

// The received text is copied before the first action takes the window.
void keepTextWindow(shell::Canvas c, shell::TextWindowCopy& window, std::string_view title) {
    if (!window.saved) shell::saveTextWindow(c, window, title);
}

void drawFileMenu(shell::Canvas c) {
    shell::clearPromptLine(c);
    c.screen.showCursor(true);
    c.screen.print(platform::translated(kMenuLine));
}

// Why the file cannot be shown or printed: it is not there, or (with the reason) it
// cannot be read.
void showFileMissing(shell::Canvas c, const platform::Result& opened) {
    const bool absent =
        opened.kind == platform::Failure::System && (opened.err == ENOENT || opened.err == ENOTDIR);
    c.screen.locate(kMissingRow, 1);
    c.screen.showCursor(false);
    shell::highlightColours(c);
    if (absent)
        c.screen.print(platform::translated(kFileMissing));
    else
        c.screen.print(std::string(platform::translated(kFileUnreadable)) +
                       shell::fileWords(opened) + "   ");
    shell::textColours(c);
}

void listSavedFiles(shell::Terminal& t) {
    auto& screen = t.io.screen;
    keepTextWindow(t.canvas(), t.window, t.desc.title);
    shell::clearTextWindow(t.canvas());
    shell::highlightColours(t.canvas());
    shell::printAt(screen, kTitleRow, kTitleColumn, platform::translated(kSavedFilesTitle));
    shell::textColours(t.canvas());
    screen.locate(kListingRow, 1);
    // With nothing matching, the listing fails after its directory line; that is shown as is.
    (void)printDirectoryListing(screen, t.desc.listPattern);
    // The free-space line (or, with nothing listed, the directory line) and the start
    // of the directory line are taken away again.
    const int row = screen.cursorRow();
    if (row > 1) shell::printAt(screen, row - 1, 1, std::string(kFreeSpaceLineWidth, ' '));
    screen.locate(kListingRow, 1);
    screen.showCursor(false);
    screen.print(std::string(kDirectoryLineWidth, ' '));
}

// The prompt for a file name, with the extension shown after the typed text; the
// name with the extension, or nothing when the answer was empty.
std::string askFileName(shell::Canvas c, platform::Console& console, std::string_view prompt,
                        const std::string& extension) {
    shell::clearPromptLine(c);
    const std::string typed =
        platform::lineInput(c.screen, console, prompt, static_cast<int>(extension.size()));
    if (typed.empty()) return {};
    c.screen.print(extension);
    return typed + extension;
}

// Open a saved file for reading into a cleared text window; false (with the message
// that says why shown) when it cannot be opened.
bool openShown(shell::Canvas c, platform::TextFile& file, const std::string& name) {
    shell::clearTextWindow(c);
    const platform::Result opened = file.open(name, platform::FileMode::Read);
    if (opened) return true;
    showFileMissing(c, opened);
    return false;
}

void pause(shell::Canvas c, platform::Console& console) {
    auto& screen = c.screen;
    shell::highlightColours(c);
    screen.print(platform::translated(kPause));
    shell::textColours(c);
    console.waitKey();
    const int row = screen.cursorRow();
    shell::printAt(screen, row, 1, std::string(kPauseErase, ' '));
    screen.locate(row, 1);
}

void showFile(shell::Terminal& t) {
    keepTextWindow(t.canvas(), t.window, t.desc.title);
    const std::string name =
        askFileName(t.canvas(), t.io.console, platform::translated(kShowPrompt), t.desc.extension);
    if (name.empty()) return;
    platform::TextFile file;
    if (!openShown(t.canvas(), file, name)) return;
    auto& screen = t.io.screen;
    std::int16_t shownLines = 0;
    while (!file.atEnd()) {
        const auto line = file.readLine();
        if (!line) break;  // a read error ends the file
        screen.print(*line);
        screen.newline();
        if (++shownLines >= kPauseAfter) {
            pause(t.canvas(), t.io.console);
            shownLines = kShownAfterPause;
        }
    }
    (void)file.close();  // read only: closing it can lose nothing
}

// The printer error, followed by the reason the printer gave as far as it fits.
void showPrinterError(shell::Canvas c, platform::Console& console, std::string_view reason) {
    shell::showPromptMessage(
        c, reason.empty() ? std::string(platform::translated(kPrinterError))
                          : shell::fittedMessage(
                                std::string(platform::translated(kPrinterError)) + " ", reason));
    console.beep();
    console.waitKey();
}

void printFile(shell::Terminal& t) {
    keepTextWindow(t.canvas(), t.window, t.desc.title);
    const std::string name =
        askFileName(t.canvas(), t.io.console, platform::translated(kPrintPrompt), t.desc.extension);
    if (name.empty()) return;
    platform::TextFile file;
    if (!openShown(t.canvas(), file, name)) return;
    auto& printer = t.io.printer;
    // A printer that cannot start fails on the first line.
    platform::Result printed = printer.begin();
    while (printed && !file.atEnd()) {
        const auto line = file.readLine();
        if (!line) break;
        printed = printer.printLine(*line);
    }
    if (!printed) showPrinterError(t.canvas(), t.io.console, shell::systemWords(printed));
    // The rest of the file is not printed, but the paper is still fed.
    for (int i = 0; i < kPrinterFeed; ++i) (void)printer.printLine("");
    if (const platform::Result ended = printer.end(); !ended && printed)
        showPrinterError(t.canvas(), t.io.console, shell::systemWords(ended));
    // Read only: closing it can lose nothing.
    (void)file.close();
}

using Action = void (*)(shell::Terminal&);
// The action of each key of kFileMenuKeys, in the same order.
constexpr Action kActions[] = {&listSavedFiles, &listSavedFiles, &showFile,
                               &showFile,       &printFile,      &printFile};
static_assert(std::size(kActions) == kFileMenuKeys.size());

}  // namespace

void fileMenu(shell::Terminal& t) {
    for (;;) {
        if (t.rx.on()) {
            shell::showOffOnly(t.canvas(), t.io.console);
            return;
        }
        drawFileMenu(t.canvas());
        for (;;) {
            const platform::Key key = t.io.console.waitKey();
            if (key.none() || platform::isEsc(key)) {
                shell::restoreTextWindow(t.canvas(), t.window, t.desc.title);
                return;
            }
            const auto position =
                key.isCharacter() ? kFileMenuKeys.find(key.character()) : std::string_view::npos;
            if (position == std::string_view::npos) continue;
            kActions[position](t);
            break;
        }
    }
}

}  // namespace tools
