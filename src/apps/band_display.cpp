#include "apps/band_display.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "apps/band_screen.hpp"
#include "apps/stop_signal.hpp"
#include "platform/curses/curses_console.hpp"
#include "platform/keys.hpp"
#include "platform/posix/wait_loop.hpp"
#include "platform/screen.hpp"

namespace apps {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);  // at most 10 redraws a second

std::string tooSmall(int rows, int columns) {
    return "The band display needs " + std::to_string(platform::kColumns) + "x" +
           std::to_string(platform::kMinRows) + " (now " + std::to_string(columns) + "x" +
           std::to_string(rows) + ")";
}

// The audio's descriptor in the program's one wait: the keys are read while it has
// nothing (a paused pipe), and it wakes the wait when it has.
class Input : public platform::posix::Waitable {
  public:
    explicit Input(int fd) : fd_(fd) {}
    int waitDescriptor() const override { return ready_ ? -1 : fd_; }
    void wake(short revents) override { ready_ = revents != 0; }
    // Whether a read would not block now (it asks the system once when unknown).
    bool ready() {
        if (fd_ < 0) return true;
        if (!ready_) {
            pollfd p{fd_, POLLIN, 0};
            ready_ = ::poll(&p, 1, 0) == 1;
        }
        return ready_;
    }
    void consumed() { ready_ = false; }

  private:
    int fd_;
    bool ready_ = false;
};

// The channel id `step` places from `id` in the list (the first when id is not there).
int moved(const demod::band::Band& band, int id, int step) {
    const auto& cs = band.channels();
    if (cs.empty()) return 0;
    auto it = std::find_if(cs.begin(), cs.end(), [&](const auto& c) { return c->id == id; });
    if (it == cs.end()) return cs.front()->id;
    const auto at = std::clamp<long>(long(it - cs.begin()) + step, 0, long(cs.size()) - 1);
    return cs[std::size_t(at)]->id;
}
}  // namespace

int bandDisplay(const char* program, demod::io::AudioSource& source, int input,
                const demod::band::BandSettings& settings, const PtyService* line, bool fast) {
    platform::Screen screen;
    platform::posix::WaitLoop loop;
    Input audio(input);
    loop.add(audio);
    platform::tui::CursesConsole console(screen, loop, tooSmall);
    if (const platform::Result r = console.start(); !r.ok()) {
        std::fprintf(stderr, "%s: the display cannot start on this terminal\n", program);
        return 1;
    }
    demod::band::Band band(settings);
    band::Waterfall waterfall;
    band::View view;
    view.lowHz = settings.lowHz;
    view.highHz = settings.highHz;
    if (line) view.line = line->device();

    const bool paced = source.isRecording() && !fast;
    std::vector<float> samples(static_cast<std::size_t>(std::max(256.0, source.sampleRate() / 20)));
    const auto started = Clock::now();
    double played = 0;  // seconds of audio read
    auto drawn = Clock::now() - kRedrawEvery;
    std::size_t frames = 0;
    std::optional<std::string> failure;
    bool dirty = true;

    while (!stop::requested()) {
        for (platform::Key k = console.readKey(); !k.none(); k = console.readKey()) {
            dirty = true;
            if (k == platform::Key('q') || k == platform::Key('Q') || platform::isEsc(k)) {
                loop.remove(audio);
                console.finish();
                return 0;
            }
            if (k == platform::extendedKey(platform::scan::kUp) ||
                k == platform::extendedKey(platform::scan::kLeft))
                view.cursor = moved(band, view.cursor, -1);
            else if (k == platform::extendedKey(platform::scan::kDown) ||
                     k == platform::extendedKey(platform::scan::kRight))
                view.cursor = moved(band, view.cursor, 1);
            else if (k == platform::Key('\r') || k == platform::Key('\n'))
                view.playing = view.cursor;
            else if (k.character() >= '1' && k.character() <= '9') {
                const auto n = std::size_t(k.character() - '1');
                if (n < band.channels().size()) view.cursor = view.playing = band.channels()[n]->id;
            }
        }
        if (view.cursor == 0 || !std::any_of(band.channels().begin(), band.channels().end(),
                                             [&](const auto& c) { return c->id == view.cursor; }))
            view.cursor = moved(band, 0, 0);

        const auto now = Clock::now();
        if (dirty && now - drawn >= kRedrawEvery) {
            band::draw(screen, band, waterfall, view);
            drawn = now;
            dirty = false;
        }
        // Nothing to read now: the wait, for a key, the next block or the next redraw.
        const double ahead = played - std::chrono::duration<double>(now - started).count();
        if (view.ended || (paced && ahead > 0) || !audio.ready()) {
            const stop::LetThrough stops;
            if ((view.ended || !audio.ready()) && !dirty)
                console.idle();
            else
                console.idleFor(std::max(1, static_cast<int>(std::min(ahead, 0.1) * 1000)));
            continue;
        }
        std::size_t got = 0;
        std::optional<std::string> failed;
        {
            const stop::LetThrough stops;
            failed = source.read(samples, got);
        }
        audio.consumed();
        if (failed) {
            if (!stop::requested()) failure = *failed;
            break;
        }
        if (got == 0) {
            view.ended = true;
            band.finish();
            dirty = true;
            continue;
        }
        played += double(got) / source.sampleRate();
        band.push(std::span(samples).first(got));
        if (band.spectrum().frames() != frames) {
            frames = band.spectrum().frames();
            waterfall.add(band.spectrum(), settings.lowHz, settings.highHz);
        }
        dirty = true;
        // The signal played goes to the line, while a terminal has it open.
        if (line && view.playing != 0 && line->line().slaveOpen()) {
            for (const auto& c : band.channels())
                if (c->id == view.playing && !c->fresh.empty()) {
                    const stop::LetThrough stops;
                    if (::write(line->line().master(), c->fresh.data(), c->fresh.size()) < 0) {
                        // a terminal that went away: it may come back
                    }
                }
        }
        // A live source's block has waited for its audio: the keys are read at once.
        console.idleFor(0);
    }
    loop.remove(audio);
    console.finish();
    if (failure) {
        std::fprintf(stderr, "%s: %s\n", program, failure->c_str());
        return 1;
    }
    return 0;
}

}  // namespace apps
