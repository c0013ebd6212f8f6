// The installer's screen and its cycle: title and colour samples, the choice of
// terminal, the five values, the summary, the confirmation and the save.
#include "colore/installer.hpp"

#include <array>
#include <cmath>
#include <deque>
#include <string_view>

#include "colore/field_input.hpp"
#include "line/colour_files.hpp"
#include "platform/catalog.hpp"
#include "platform/text_file.hpp"
#include "shell/system_words.hpp"

namespace colore {

namespace {

// One value asked for, in the order of the lines of the colour file.
struct Entry {
    std::string_view prompt;  // the summary label is its first kLabelWidth characters
    double upperLimit;
};

constexpr std::array<Entry, 5> kEntries{{
    {platform::N_(" FONDO SCHERMO .....(0..7)..."), 7},
    {platform::N_(" FONDO EVIDENZIATE..(0..7)..."), 7},
    {platform::N_(" COLORE MENU'.......(0.31)..."), 31},
    {platform::N_(" COLORE TESTO.......(0.31)..."), 31},
    {platform::N_(" FONDO MARCATO .....(0..7)..."), 7},
}};
constexpr std::size_t kLabelWidth = 20;

// A terminal to configure: the keys that choose it, its colour file, its shown name.
struct Target {
    std::string_view keys;
    std::string_view fileName;
    std::string_view shownName;
};

constexpr std::array<Target, 2> kTargets{{
    {"Aa", line::kAsciiColourFile, "ASCII"},
    {"Bb", line::kBaudotColourFile, "BAUDOT"},
}};

struct Pair {
    int fg;
    int bg;
};

// The installer's own colours, whatever the terminals use.
constexpr Pair kPlainColours{7, 0};
constexpr Pair kTitleColours{15, 5};
constexpr Pair kSampleColours{15, 0};
constexpr Pair kPanelColours{15, 1};
constexpr Pair kHintColours{7, 0};

constexpr std::string_view kTitle = platform::N_(
    "                  -------- RTTY: Installazione colori -------                   ");
static_assert(kTitle.size() == 80);

// The samples: four a row on rows 3, 5, 7 and 9, from column 9 every 16 columns.
constexpr int kColourCount = 16;
constexpr int kSamplesPerRow = 4;
constexpr int kSampleTop = 3;
constexpr int kSampleRowStep = 2;
constexpr int kSampleLeft = 9;
constexpr int kSampleColumnStep = 16;
constexpr std::string_view kSampleArrow = " => ";
constexpr std::string_view kSampleBlocks = "\xDB\xDB\xDB\xDB\xDB";  // five full blocks

// The panel below the samples, where the dialogue runs.
constexpr int kPanelTop = 11;
constexpr int kHintRow = 24;
constexpr int kHintColumn = 60;
constexpr std::string_view kHint = platform::N_(" Esc per uscire ");
constexpr int kHintWipeWidth = 20;
constexpr int kChoiceRow = 12;
constexpr int kChoiceColumn = 2;
constexpr std::string_view kChoicePrompt = platform::N_("Seleziona: < A >scii < B >audot ? ");
constexpr int kSummaryTop = 14;
constexpr int kPromptRow = 22;
constexpr int kPromptWipeWidth = 65;
constexpr std::string_view kConfirm = platform::N_("CONFERMI ?(S/N) ");
constexpr std::string_view kSaving = platform::N_("salvo il file : ");
constexpr std::string_view kContinue = platform::N_(" DAI un tasto per continuare !!!!");

// n right-aligned in two columns.
std::string twoColumns(int n) {
    std::string text = std::to_string(n);
    if (text.size() < 2) text.insert(0, 2 - text.size(), ' ');
    return text;
}

class Installer {
  public:
    explicit Installer(platform::Platform& io) : screen_(io.screen), console_(io.console) {}

    Outcome run() {
        for (;;) {
            drawScreen();
            const Target* target = chooseTarget();
            if (target == nullptr) {
                leave();
                return {};
            }
            screen_.print(target->shownName);
            screen_.newline();
            // From here on Esc is an ordinary key: the hint goes.
            screen_.locate(kHintRow, kHintColumn);
            screen_.print(std::string(kHintWipeWidth, ' '));

            std::array<std::string, kEntries.size()> entryTexts;
            for (std::size_t j = 0; j < kEntries.size(); ++j) {
                const auto [text, value] = askValue(kEntries[j]);
                showSummary(static_cast<int>(j), kEntries[j], value);
                entryTexts[j] = text;
            }

            screen_.locate(kPromptRow, 1);
            screen_.print(platform::translated(kConfirm));
            const char answer = readChar();
            if (!platform::isYes(platform::translated(kConfirm), answer)) continue;
            // The platform's reason already names the file.
            if (auto saved = save(*target, entryTexts); !saved)
                return {1, "colore: " + shell::standardErrorWords(saved)};
        }
    }

  private:
    void setColours(Pair pair) { screen_.setColours(pair.fg, pair.bg); }

    // One character: an extended key gives its zero, then its scan code.
    char readChar() {
        while (pending_.empty()) {
            const platform::Key key = console_.waitKey();
            if (key.isExtended()) pending_.push_back('\0');
            if (!key.none()) pending_.push_back(static_cast<char>(key.code()));
        }
        const char ch = pending_.front();
        pending_.pop_front();
        return ch;
    }

    void drawScreen() {
        screen_.setWindow(1, platform::kRows);
        setColours(kPlainColours);
        screen_.clearWindow();
        setColours(kTitleColours);
        screen_.locate(1, 1);
        screen_.print(platform::translated(kTitle));

        for (int n = 0; n < kColourCount; ++n) {
            screen_.locate(kSampleTop + kSampleRowStep * (n / kSamplesPerRow),
                           kSampleLeft + kSampleColumnStep * (n % kSamplesPerRow));
            setColours(kSampleColours);
            screen_.print(twoColumns(n));
            screen_.print(kSampleArrow);
            screen_.setColours(n, 0);
            screen_.print(kSampleBlocks);
        }

        screen_.setWindow(kPanelTop, platform::kRows);
        setColours(kPanelColours);
        screen_.clearWindow();
        setColours(kHintColours);
        screen_.locate(kHintRow, kHintColumn);
        screen_.print(platform::translated(kHint));
        setColours(kPanelColours);
        screen_.locate(kChoiceRow, kChoiceColumn);
        screen_.showCursor(true);
        screen_.print(platform::translated(kChoicePrompt));
    }

    // The target chosen by key; nothing for Esc. Other characters sound the bell.
    const Target* chooseTarget() {
        for (;;) {
            const char ch = readChar();
            if (ch == platform::kEsc) return nullptr;
            for (const Target& target : kTargets)
                if (ch != '\0' && target.keys.find(ch) != std::string_view::npos) return &target;
            console_.beep();
        }
    }

    void clearPromptRow() {
        screen_.locate(kPromptRow, 1);
        screen_.print(std::string(kPromptWipeWidth, ' '));
        screen_.locate(kPromptRow, 1);
    }

    struct Accepted {
        std::string text;
        double value;
    };

    // Ask until the value lies in 0..upper limit: a fraction is compared as it is,
    // and a negative value is refused like one above the limit. A quoted text holding
    // a comma is refused too: written as typed it would read back as two values and
    // shift every colour after it.
    Accepted askValue(const Entry& entry) {
        for (;;) {
            clearPromptRow();
            screen_.showCursor(true);
            screen_.print(platform::translated(entry.prompt));
            std::string text = fieldInput(screen_, console_);
            const double value = platform::leadingNumber(text);
            const bool splits = text.find(',') != std::string::npos;
            if (!(value >= 0 && value <= entry.upperLimit) || splits) {
                console_.beep();
                continue;
            }
            clearPromptRow();
            return {std::move(text), value};
        }
    }

    // The label and the value taken to the nearest whole number, halves to the even
    // one, as the terminals round it when they read the file.
    void showSummary(int j, const Entry& entry, double value) {
        screen_.locate(kSummaryTop + j, 1);
        screen_.print(platform::translated(entry.prompt).substr(0, kLabelWidth));
        screen_.print(twoColumns(static_cast<int>(std::nearbyint(value))));
        screen_.newline();
    }

    // The colour file is written only here, after the confirmation, under a temporary
    // name put in place whole; a link or anything but a regular file in its place is
    // refused.
    platform::Result save(const Target& target,
                          const std::array<std::string, kEntries.size()>& entryTexts) {
        const std::string name(target.fileName);
        if (auto free = platform::ownFileFree(name); !free) return free;
        platform::TextFile file;
        if (auto opened = file.open(name, platform::FileMode::Replace); !opened) return opened;
        clearPromptRow();
        screen_.print(platform::translated(kSaving));
        screen_.print(target.fileName);
        for (const std::string& text : entryTexts) {
            if (auto written = file.writeLine(text); !written) {
                (void)file.close();  // the failed write is the reason told
                return written;
            }
        }
        if (auto closed = file.close(); !closed) return closed;

        screen_.newline();
        screen_.newline();
        screen_.print(platform::translated(kContinue));
        readChar();
        return platform::Result::success();
    }

    void leave() {
        screen_.setWindow(1, platform::kRows);
        setColours(kPlainColours);
        screen_.clearWindow();
    }

    platform::Screen& screen_;
    platform::Console& console_;
    std::deque<char> pending_;  // the rest of an extended key read one character at a time
};

}  // namespace

Outcome runInstaller(platform::Platform& io) { return Installer{io}.run(); }

}  // namespace colore
