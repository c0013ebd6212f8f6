// The console on ncurses (which only it, key_map.cpp and terminal_check.cpp include).
// Output is drawn into stdscr and sent to the terminal only before a wait, or at most
// every 15 ms while the program is busy; keys are read through a 1x1 pad so that
// reading them never sends output.
#define NCURSES_WIDECHAR 1
#include "platform/curses/curses_console.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/curses/colour_map.hpp"
#include "platform/curses/key_burst.hpp"
#include "platform/curses/renderer.hpp"
#include "platform/curses/screen_dump.hpp"
#include "platform/curses/terminal_check.hpp"
#include "platform/curses/throttle.hpp"
#include "platform/posix/cleanup.hpp"
#include "platform/posix/clock.hpp"
#include "platform/posix/fd_io.hpp"

namespace platform::tui {

namespace {

using namespace std::chrono_literals;
using posix::writeAll;

constexpr auto kFlushInterval = 15ms;
constexpr auto kKeyCheckInterval = 2ms;
constexpr int kEscDelayMs = 25;
constexpr std::size_t kMaxPendingKeys = 256;
constexpr int kCallsPerClock = 16;
constexpr char kCtrlC = 3;

// What the signal-safe cleanup needs, saved while the terminal is taken over.
struct termios savedTermios {};
bool haveTermios = false;
std::array<char, 512> restoreBytes{};
std::size_t restoreLength = 0;
std::atomic<bool> terminalTaken{false};

// SIGWINCH: a flag and a byte into a pipe that the waiting poll() watches.
volatile sig_atomic_t resizeSignalled = 0;
int resizePipe[2] = {-1, -1};

// Async-signal-safe: only write(2) and tcsetattr(3), from what start() saved.
void restoreTerminal() {
    if (!terminalTaken.exchange(false)) return;
    const int saved = errno;
    (void)writeAll(STDOUT_FILENO, restoreBytes.data(), restoreLength);
    if (haveTermios) tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios);
    errno = saved;
}

void onResize(int) {
    const int saved = errno;
    resizeSignalled = 1;
    if (resizePipe[1] >= 0) {
        const char byte = 'w';
        [[maybe_unused]] ssize_t n = ::write(resizePipe[1], &byte, 1);
    }
    errno = saved;
}

void appendCapability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
    const std::string bytes = terminalString(s);
    if (restoreLength + bytes.size() > restoreBytes.size()) return;
    std::memcpy(restoreBytes.data() + restoreLength, bytes.data(), bytes.size());
    restoreLength += bytes.size();
}

bool hasCapability(const char* name) {
    const char* s = tigetstr(name);
    return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

std::string terminalName() {
    const char* name = std::getenv("TERM");
    return name ? name : "";
}

// UTF-8 output, whatever the environment's locale: the glyphs need it.
void chooseLocale() {
    std::setlocale(LC_ALL, "");
    const std::string_view codeset = nl_langinfo(CODESET);
    if (codeset != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The time for the limits of the busy receive loop, which asks once a pass: the coarse
// clock (a tick of a few ms) is fine for them and costs a fraction of the exact one.
TimePoint coarseNow() {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) return std::chrono::steady_clock::now();
    return TimePoint(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
}

// Draws into stdscr; the colour pairs are defined the first time they are used.
class CursesSurface : public Surface {
  public:
    void init(bool colour) {
        colours_ = colour ? COLORS : 0;
        pairs_ = PairTable(colour ? std::min(COLOR_PAIRS, 32767) : 0, colours_);
        styles_ = {};
    }
    int colours() const { return colours_; }

    void clearAll() override { wclear(stdscr); }

    void setScreenBackground(std::uint8_t background) override {
        background_ = background;
        styles_ = {};
    }

    void put(int row, int column, const Cell& cell) override {
        const Style& style = styleFor(cell.colour);
        const wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode[cell.code]), L'\0'};
        cchar_t cc{};
        setcchar(&cc, text, style.attrs, style.pair, nullptr);
        mvwadd_wch(stdscr, row - 1, column - 1, &cc);
    }

    void putText(int row, int column, std::string_view text) override {
        wattrset(stdscr, A_NORMAL);
        mvwaddnstr(stdscr, row - 1, column - 1, text.data(), static_cast<int>(text.size()));
    }

    void placeCursor(int row, int column, bool visible) override {
        if (!cursorKnown_ || visible != cursorShown_) {
            curs_set(visible ? 1 : 0);
            cursorShown_ = visible;
            cursorKnown_ = true;
        }
        wmove(stdscr, row - 1, column - 1);
    }

  private:
    struct Style {
        bool known = false;
        attr_t attrs = A_NORMAL;
        short pair = 0;
    };

    const Style& styleFor(Colour colour) {
        Style& style = styles_[(colour.fg & 31) * 16 + (colour.bg & 15)];
        if (style.known) return style;
        const TermStyle t = termStyle(colour, colours_, background_);
        style.attrs = (t.bold ? A_BOLD : A_NORMAL) | (t.blink ? A_BLINK : A_NORMAL) |
                      (t.reverse ? A_REVERSE : A_NORMAL);
        if (t.fg >= 0) {
            const PairTable::Slot slot = pairs_.slot(t.fg, t.bg);
            if (slot.fresh) init_pair(slot.pair, t.fg, t.bg);
            style.pair = slot.pair;
        }
        style.known = true;
        return style;
    }

    int colours_ = 0;
    int background_ = -1;
    PairTable pairs_{0, 0};
    std::array<Style, 32 * 16> styles_{};
    bool cursorShown_ = false;
    bool cursorKnown_ = false;
};

// A descriptor of the console's own in the program's wait: what it reported, kept
// until the console looks.
struct Watch final : posix::Waitable {
    int fd = -1;
    short reported = 0;
    int waitDescriptor() const override { return fd; }
    void wake(short revents) override { reported |= revents; }
};

// The program's timer in the wait: armed with its moment before each wait, and told
// when the wait reaches that moment.
struct Alarm final : posix::Waitable {
    Timer* timer = nullptr;
    std::optional<Moment> at;
    void arm() {
        at.reset();
        if (timer == nullptr) return;
        if (const auto due = timer->dueIn()) at = posix::monotonicNow() + Moment(std::max(*due, 0));
    }
    int waitDescriptor() const override { return -1; }
    std::optional<Moment> wakeAt() const override { return at; }
    void wake(short) override {
        at.reset();
        if (timer != nullptr) timer->due();
    }
};

}  // namespace

struct CursesConsole::State {
    State(Screen& model, posix::WaitLoop& waits, TooSmallText tooSmall)
        : screen(model), loop(waits), renderer(surface, tooSmall) {}
    ~State() {
        loop.remove(keyboard);
        loop.remove(resize);
        loop.remove(alarm);
    }

    Screen& screen;
    posix::WaitLoop& loop;
    Watch keyboard;
    Watch resize;
    Alarm alarm;
    CursesSurface surface;
    Renderer renderer;
    Throttle flushThrottle{kFlushInterval};
    Throttle keyThrottle{kKeyCheckInterval};
    std::deque<Key> keys;
    Utf8Decoder utf8;  // a character's bytes may come in two reads
    SCREEN* term = nullptr;
    WINDOW* input = nullptr;
    bool active = false;
    int callsSinceClock = 0;  // readKey calls since it last read the clock

    void flush() {
        if (!renderer.update(screen)) return;
        wrefresh(stdscr);
        flushThrottle.ran(std::chrono::steady_clock::now());
    }

    void syncSize() {
        resizeSignalled = 0;
        struct winsize ws {};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
            (ws.ws_row != LINES || ws.ws_col != COLS))
            resizeterm(ws.ws_row, ws.ws_col);
        renderer.setTerminalSize(LINES, COLS);
    }

    // Move every key curses has into the queue; true when curses gave anything.
    bool pullKeys() {
        if (resizeSignalled) syncSize();
        bool got = false;
        std::vector<InputEvent> burst;
        for (;;) {
            // Bytes, decoded here: curses' own decoding drops the byte after one that
            // is not UTF-8, which would lose a key typed right behind it.
            const int rc = wgetch(input);
            if (rc == ERR) break;
            got = true;
            if (rc == KEY_RESIZE) {
                syncSize();
                continue;
            }
            if (rc >= KEY_MIN) {
                burst.push_back({true, rc});
            } else if (const auto ch = utf8.take(static_cast<std::uint8_t>(rc)).ch) {
                burst.push_back({false, static_cast<int>(*ch)});
            }
        }
        for (const Key& key : keysOfBurst(burst)) {
            if (renderer.tooSmall())
                unseenKey(key);
            else if (keys.size() < kMaxPendingKeys)
                keys.push_back(key);
        }
        return got;
    }

    // A key typed while the screen cannot be seen: Esc and Ctrl-C end the program at
    // once, every other key is dropped rather than run blind later.
    static void unseenKey(const Key& key) {
        if (key == Key(kEsc)) {
            posix::runCleanups();
            std::_Exit(0);
        }
        if (key == Key(kCtrlC)) {
            ::raise(SIGINT);
            posix::runCleanups();
            std::_Exit(128 + SIGINT);
        }
    }

    bool keyReady() const { return !keys.empty() && !renderer.tooSmall(); }

    Key takeKey() {
        if (!keyReady()) return {};
        Key key = keys.front();
        keys.pop_front();
        return key;
    }

    // The terminal is gone: end as the hang-up signal would.
    [[noreturn]] void hangUp() {
        ::raise(SIGHUP);
        posix::runCleanups();
        std::_Exit(128 + SIGHUP);
    }

    // Block until the keyboard or a resize has something, or another source of the
    // wait (the serial port, the program's timer) was woken, or until `timeoutMs` have
    // passed (-1: no limit).
    void waitEvent(int timeoutMs = -1) {
        if (resizeSignalled) {
            syncSize();
            return;
        }
        keyboard.reported = 0;
        resize.reported = 0;
        alarm.arm();
        loop.wait(timeoutMs);  // EINTR: the caller looks again
        alarm.at.reset();

        if (resize.reported & POLLIN) {
            char sink[64];
            while (::read(resizePipe[0], sink, sizeof sink) > 0) {
            }
            syncSize();
        }
        const short in = keyboard.reported;
        if (in == 0) return;
        // Bytes that decode to no key (not UTF-8, a Latin-1 letter) are dropped by
        // curses: the input was read, nothing came of it, and the program goes on.
        if (pullKeys()) return;
        if ((in & (POLLHUP | POLLERR | POLLNVAL)) != 0 || inputEnded()) hangUp();
    }

    // The terminal's end: it still reports input when nothing is there to read (an
    // end of file), or it reports a hang-up or an error.
    static bool inputEnded() {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0) return false;
        if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
        int available = 0;
        return (fd.revents & POLLIN) != 0 && ioctl(STDIN_FILENO, FIONREAD, &available) == 0 &&
               available == 0;
    }
};

CursesConsole::CursesConsole(Screen& screen, posix::WaitLoop& loop, TooSmallText tooSmall)
    : s_(std::make_unique<State>(screen, loop, tooSmall)) {}

CursesConsole::~CursesConsole() {
    if (!s_->active) return;
    endwin();
    terminalTaken = false;
    delscreen(s_->term);
}

Result CursesConsole::start() {
    if (s_->active) return Result::success();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return Result::failure(Failure::NoTerminal);
    chooseLocale();

    haveTermios = tcgetattr(STDIN_FILENO, &savedTermios) == 0;
    restoreLength = 0;
    posix::addCleanup(restoreTerminal);
    terminalTaken = true;
    if (resizePipe[0] < 0 && pipe2(resizePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return Result::errnoFailure(Failure::NoPipe, errno);
    s_->keyboard.fd = STDIN_FILENO;
    s_->resize.fd = resizePipe[0];
    s_->loop.add(s_->keyboard);
    s_->loop.add(s_->resize);
    s_->loop.add(s_->alarm);
    // Our own SIGWINCH handler, installed first, so curses does not install its own.
    struct sigaction action {};
    action.sa_handler = onResize;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);

    // Refused before anything is sent to it: an unknown terminal, or one that cannot
    // place the cursor.
    if (auto usable = checkTerminal(STDOUT_FILENO); !usable) {
        terminalTaken = false;
        return usable;
    }
    s_->term = newterm(nullptr, stdout, stdin);
    if (s_->term == nullptr) {
        terminalTaken = false;
        return Result::failure(Failure::UnknownTerminal, {}, terminalName());
    }
    set_term(s_->term);
    appendCapability("sgr0");
    appendCapability("cnorm");
    appendCapability("rmkx");
    appendCapability("rmcup");
    s_->active = true;

    raw();
    noecho();
    nonl();
    set_escdelay(kEscDelayMs);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    s_->input = newpad(1, 1);
    keypad(s_->input, TRUE);
    nodelay(s_->input, TRUE);
    const bool colour = has_colors() && start_color() == OK;
    s_->surface.init(colour);
    s_->renderer.setTerminalSize(LINES, COLS);
    s_->flush();
    return Result::success();
}

Key CursesConsole::readKey() {
    if (!s_->active) return {};
    if (s_->keyReady()) return s_->takeKey();
    // A busy receive loop calls this once a character: the clock is read only every
    // few calls, which is still far more often than the limits below need.
    if (++s_->callsSinceClock < kCallsPerClock) return {};
    s_->callsSinceClock = 0;
    const auto now = coarseNow();
    if (s_->flushThrottle.due(now)) s_->flush();
    if (!s_->keyReady() && s_->keyThrottle.due(now)) {
        s_->keyThrottle.ran(now);
        s_->pullKeys();
    }
    return s_->takeKey();
}

Key CursesConsole::waitKey() {
    if (!s_->active) return {};
    for (;;) {
        s_->flush();
        s_->pullKeys();
        if (s_->keyReady()) return s_->takeKey();
        s_->waitEvent();
    }
}

void CursesConsole::idle() {
    if (!s_->active) return;
    s_->flush();
    if (s_->keyReady()) return;
    s_->waitEvent();
}

void CursesConsole::idleFor(int milliseconds) {
    if (!s_->active) return;
    s_->flush();
    if (s_->keyReady()) return;
    s_->waitEvent(std::max(milliseconds, 0));
}

void CursesConsole::setTimer(Timer* timer) { s_->alarm.timer = timer; }

void CursesConsole::beep() {
    if (s_->active) ::beep();
}

void CursesConsole::finish() {
    if (!s_->active) return;
    s_->flush();
    const bool alternateScreen = hasCapability("rmcup");
    const int colours = s_->surface.colours();
    const int rows = rowsToKeep(s_->screen);
    endwin();
    terminalTaken = false;
    if (alternateScreen) {
        // Leaving the alternate screen took the last screen away: print it again.
        const std::string text = dumpRows(s_->screen, rows, colours);
        (void)writeAll(STDOUT_FILENO, text.data(), text.size());
    } else if (hasCapability("cup")) {
        // The last screen is still there: put the prompt below it.
        if (const char* move = tiparm(tigetstr("cup"), rows, 0)) {
            const std::string bytes = terminalString(move);
            (void)writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
        }
    }
    delscreen(s_->term);
    s_->term = nullptr;
    s_->active = false;
}

}  // namespace platform::tui
