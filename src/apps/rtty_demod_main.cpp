// rtty-demod: a software RTTY demodulator that plays the outboard demodulator on a
// pseudo-terminal (or writes the codes to standard output), from a sound device, a
// sound file or raw samples. The demodulator core is pure; this is the thin program
// around it: the command line, the audio source, the line and the status line.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/band_display.hpp"
#include "apps/band_report.hpp"
#include "apps/pty_service.hpp"
#include "apps/stop_signal.hpp"
#include "cli/command_line.hpp"
#include "demod/demodulator.hpp"
#include "demod/io/audio_source.hpp"
#include "demod/line_format.hpp"
#include "demod/status_text.hpp"
#include "line/speed_table.hpp"

namespace {

constexpr const char* kName = "rtty-demod";

const cli::Program kProgram{
    .name = "rtty-demod",
    .operands = "[FILE | -]",
    .summary = R"(A software RTTY demodulator: it takes the receiver's audio and plays the
outboard demodulator for baud and ia5term on a pseudo-terminal, at the rate the
terminal sets on the port. It prints the device to use as COM1 on its first
line of output, as RTTY_COM1=<device>. Each character received is one byte on
the line: the 5-bit ITA2 code for baud, or the 8 bits of the frame for ia5term
(--ascii).

The audio is FILE (any sound file libsndfile reads: WAV, FLAC, ...), raw
samples with --raw (FILE, or - for standard input), or else the sound device
(ALSA). A recording (a sound file or raw samples) waits until the terminal
opens the port, then plays at its own pace, as a receiver would give it; it
pauses while the port is closed.)",
    .epilogue = R"(The status line (on standard error, when it is a terminal) shows the level, the
estimated SNR in 3 kHz, the tones' offset, whether a signal is locked, the rate
set, and what the signal shows: its element rate, shift and stop length, with
WRONG RATE when its rate is more than 3 % from the one set.

Examples:
  rtty-demod --link /tmp/com1                  then: baud --port /tmp/com1, F10
  rtty-demod --link /tmp/com1 recording.wav     at its pace (--fast: at once)
  rtl_fm -M usb -f 14.0835M -s 12000 | rtty-demod --raw 12000 -
  rtty-demod --stdout -q recording.wav > codes.bin
  rtty-demod --band --link /tmp/com1 rec.wav   every signal; 1-9 plays one
  rtty-demod --band --report rec.wav           the signals found, a line each
)",
    .maxOperands = 1,
};

struct Options {
    bool toStdout = false;
    std::optional<std::string> link;
    bool ascii = false;
    std::optional<double> baud;
    bool findRate = false;  // --baud auto
    double mark = 2125;
    double shift = 170;
    bool reverse = false;
    bool noAfc = false;
    std::string device = "default";
    double rate = 48000;
    std::optional<double> raw;
    int channel = 1;
    bool realtime = false;
    bool fast = false;
    bool quiet = false;
    std::optional<std::string> input;
    bool band = false;
    bool report = false;
    double spanLow = 200, spanHigh = 3000;
    bool unshiftOnSpace = false;
};

// "LO:HI" in hertz, LO below HI, within what any sound card gives.
bool readSpan(const char* text, Options& o) {
    const std::string s = text;
    const auto colon = s.find(':');
    if (colon == std::string::npos) return false;
    double low = 0, high = 0;
    if (!cli::parseNumber(s.substr(0, colon).c_str(), low) ||
        !cli::parseNumber(s.substr(colon + 1).c_str(), high))
        return false;
    if (low < 0 || high > 96000 || high - low < 100) return false;
    o.spanLow = low;
    o.spanHigh = high;
    return true;
}

// The options; an exit status when the program ends here.
std::optional<int> parse(int argc, char** argv, Options& o) {
    const cli::Option options[] = {
        {"stdout", 0, nullptr,
         "write the codes to standard output instead of a pseudo-terminal, at the --baud rate "
         "(else 45.45, or 110 with --ascii)",
         &o.toStdout},
        {"link", 0, "PATH", "also make PATH a symbolic link to the device, for a fixed COM1",
         &o.link},
        {"ascii", 0, nullptr, "8-bit frames for ia5term (110 baud 8N2, 300 baud 7E2)", &o.ascii},
        {"baud", 0, "RATE",
         "demodulate at RATE (45.45, 50, 56.88, 75; 110, 300), not the port's; auto: at the "
         "rate (45.45 to 100) and shift the signal has (ITA2)",
         cli::Reader([&o](const char* v) {
             o.findRate = std::string_view(v) == "auto";
             if (o.findRate) return true;
             double baud = 0;
             if (!cli::parseNumber(v, baud) || baud < 0 || baud > 1000) return false;
             o.baud = baud;
             return true;
         })},
        {"mark", 0, "HZ", "mark tone (default 2125)", &o.mark, {100, 20000}},
        {"shift",
         0,
         "HZ",
         "shift to the space tone (default 170; 425, 850 or any)",
         &o.shift,
         {20, 2000}},
        {"reverse", 0, nullptr, "mark and space swapped", &o.reverse},
        {"no-afc", 0, nullptr, "keep to the tones set: no search, no tracking", &o.noAfc},
        {"device", 'd', "NAME", "ALSA capture device (default \"default\")", &o.device},
        {"rate", 0, "HZ", "capture sample rate (default 48000)", &o.rate, {1, 1e6}},
        {"raw",
         0,
         "RATE",
         "the input is raw signed 16-bit little-endian mono at RATE Hz",
         &o.raw,
         {1, 1e6}},
        {"channel", 0, "N", "the channel of a sound file to use (default 1)", &o.channel, {1, 999}},
        {"realtime", 0, nullptr,
         "read a recording (a sound file or --raw) at the pace it plays, also with --stdout",
         &o.realtime},
        {"fast", 0, nullptr,
         "on a pseudo-terminal, read a recording as fast as it decodes, not at its pace", &o.fast},
        {"quiet", 'q', nullptr, "no status line", &o.quiet},
        {"band", 0, nullptr,
         "find every RTTY signal in the span and decode them all at once: a tuning display, "
         "the list of the signals, the one chosen played on the pseudo-terminal",
         &o.band},
        {"report", 0, nullptr,
         "with --band: no display, one line a signal on standard output at the end (every 10 "
         "s of live input)",
         &o.report},
        {"span", 0, "LO:HI", "with --band: the frequencies looked at (default 200:3000)",
         cli::Reader([&o](const char* text) { return readSpan(text, o); })},
        {"unshift-on-space", 0, nullptr,
         "with --band: a blank in the texts goes back to letters, for senders that send no "
         "letters shift after one",
         &o.unshiftOnSpace},
    };
    // Usage errors name the program as it was invoked, as the shared command line does.
    const char* invokedAs = argc > 0 ? argv[0] : kName;
    const cli::Parsed parsed = cli::parse(kProgram, options, argc, argv);
    if (parsed.status) return parsed.status;
    if (!parsed.operands.empty()) o.input = parsed.operands.front();
    if (o.raw && !o.input)
        return cli::usageError(invokedAs, "--raw needs a FILE or - for standard input");
    if (o.findRate && o.ascii)
        return cli::usageError(invokedAs, "--baud auto finds ITA2 rates only, not --ascii");
    if (o.findRate) o.baud.reset();
    if (o.baud && !demod::formatForBaud(*o.baud, o.ascii)) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "no %s line at %g baud", o.ascii ? "ASCII" : "ITA2",
                      *o.baud);
        return cli::usageError(invokedAs, reason);
    }
    if ((o.report || o.unshiftOnSpace) && !o.band)
        return cli::usageError(invokedAs, "--report and --unshift-on-space go with --band");
    return std::nullopt;
}

// Write all of bytes to fd, waiting while it is full; 0 when written, else the errno of
// the failed write (EINTR when a stop came first).
// Not retried after a signal, as the shared writers are: a stop ends a blocked write.
int writeUnlessStopped(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = 0;
        {
            const apps::stop::LetThrough stops;  // standard output may block
            n = ::write(fd, bytes.data() + done, bytes.size() - done);
        }
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (apps::stop::requested()) return EINTR;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return errno;
        if (!apps::stop::waitFor(fd, POLLOUT, 0.1)) return EINTR;
    }
    return 0;
}

// How far a paced recording is: the audio read since it last started playing, against
// the time gone by since then.
struct Pace {
    std::chrono::steady_clock::time_point from = std::chrono::steady_clock::now();
    double seconds = 0;
    void restart() { *this = Pace{}; }
    double ahead() const {
        return seconds -
               std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }
};

// The status line: state first, then one thin writer.
class StatusLine {
  public:
    explicit StatusLine(bool shown) : shown_(shown) {}
    void update(const demod::Status& s, const demod::LineFormat& f, bool portOpen,
                bool force = false) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (!force && now - last_ < std::chrono::milliseconds(500)) return;
        last_ = now;
        // One row, never wrapped: cut to the terminal's width.
        std::string row = demod::statusText(s, f, portOpen);
        winsize w{};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 1 && row.size() >= w.ws_col)
            row.resize(w.ws_col - 1u);
        if (!put("\r" + row + "\033[K")) return;
        drawn_ = true;
    }
    void end() {
        if (drawn_) put("\n");
        drawn_ = false;
    }

  private:
    // Written only when the terminal takes it now: a terminal stopped by Ctrl-S skips
    // the updates rather than holding the program (and its stop signals) in a write.
    static bool put(const std::string& text) {
        pollfd p{STDERR_FILENO, POLLOUT, 0};
        if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return false;
        const apps::stop::LetThrough stops;
        std::fputs(text.c_str(), stderr);
        return std::fflush(stderr) == 0;
    }

    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (auto status = parse(argc, argv, o)) return *status;
    apps::stop::catchSignals();

    // A file or standard input: its reads, blocked in libsndfile or on a stalled FIFO,
    // end at a stop; so does a write blocked on standard output.
    int input = -1;
    if (o.input) {
        input = *o.input == "-" ? STDIN_FILENO : apps::stop::openForReading(*o.input);
        if (input < 0) {
            std::fprintf(stderr, "%s: cannot open %s: %s\n", kName, o.input->c_str(),
                         std::strerror(errno));
            return 1;
        }
        apps::stop::cutOnStop(input);
    }
    const bool bandReport = o.band && o.report;
    if (o.toStdout || bandReport) apps::stop::cutOnStop(STDOUT_FILENO);

    // The line is there while a FIFO waits for its writer.
    std::unique_ptr<apps::PtyService> served;
    if (!o.toStdout && !bandReport) {
        served = apps::PtyService::open(kName, o.link);
        if (!served) return 1;
    }
    const sim::PtyLine* pty = served ? &served->line() : nullptr;

    std::string error;
    std::unique_ptr<demod::io::AudioSource> source;
    if (input >= 0 && !apps::stop::awaitInput(input)) return 0;
    {
        const apps::stop::LetThrough stops;  // a sound file's header is read here
        if (o.raw)
            source = demod::io::openRaw(input, *o.raw, error);
        else if (o.input)
            source = demod::io::openSoundFile(input, *o.input, o.channel, error);
        else
            source = demod::io::openCapture(o.device, o.rate, error);
    }
    if (!source) {
        if (apps::stop::requested()) return 0;
        std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
        return 1;
    }

    if (o.band) {
        demod::band::BandSettings band;
        band.sampleRate = source->sampleRate();
        band.lowHz = o.spanLow;
        band.highHz = std::min(o.spanHigh, source->sampleRate() / 2);
        band.unshiftOnSpace = o.unshiftOnSpace;
        if (bandReport) return apps::bandReport(kName, *source, band);
        // The keys come from the terminal: the audio cannot be standard input then.
        if (input == STDIN_FILENO || !::isatty(STDIN_FILENO)) {
            std::fprintf(stderr,
                         "%s: the band display reads its keys from the terminal on "
                         "standard input (--report for a pipe)\n",
                         kName);
            return 1;
        }
        return apps::bandDisplay(kName, *source, input, band, served.get(), o.fast);
    }

    demod::Settings settings;
    settings.sampleRate = source->sampleRate();
    const demod::LineFormat fallback = demod::formatOf(line::speeds(o.ascii).front());
    settings.format = o.baud ? *demod::formatForBaud(*o.baud, o.ascii) : fallback;
    settings.mark = o.mark;
    settings.shift = o.shift;
    settings.reverse = o.reverse;
    settings.afc = !o.noAfc;
    settings.findRate = o.findRate;
    demod::Demodulator demodulator(settings);

    StatusLine status(!o.quiet && ::isatty(STDERR_FILENO));
    const bool recording = source->isRecording();
    // On a pseudo-terminal a recording plays at its own pace, as a receiver gives it
    // (--fast: as fast as it decodes); on standard output only with --realtime.
    const bool paced = recording && (o.realtime || (served && !o.fast));
    const std::size_t block = static_cast<std::size_t>(std::max(256.0, source->sampleRate() / 20));
    std::vector<float> samples(block);
    std::vector<demod::Received> received;
    std::vector<std::uint8_t> bytes;
    Pace pace;
    int exitStatus = 0;

    while (!apps::stop::requested()) {
        bool open = true;
        if (pty) {
            pty->discardInput();
            open = pty->slaveOpen();
            // A recording waits for the terminal, so that none of it is lost.
            if (!open && recording) {
                if (!served->waitForTerminal()) break;
                pace.restart();  // it plays on from where it paused
                continue;
            }
            if (!o.baud && !o.findRate) {
                const auto f = demod::formatForPtyRate(pty->rate(), o.ascii);
                const demod::LineFormat want = f ? *f : fallback;
                if (!(want == demodulator.settings().format)) demodulator.setFormat(want);
            }
        }
        std::size_t got = 0;
        std::optional<std::string> failed;
        {
            const apps::stop::LetThrough stops;
            failed = source->read(samples, got);
        }
        if (failed) {
            if (apps::stop::requested()) break;
            status.end();
            std::fprintf(stderr, "%s: %s\n", kName, failed->c_str());
            exitStatus = 1;
            break;
        }
        if (got == 0) break;  // the end of the audio
        received.clear();
        demodulator.process(std::span(samples).first(got), received);
        pace.seconds += static_cast<double>(got) / source->sampleRate();
        if (!received.empty() && open) {
            bytes.clear();
            for (const auto& c : received) bytes.push_back(c.code);
            // On the line a failed write is a terminal that went away; on standard
            // output the end, told unless the reader went away (| head).
            const int unwritten = writeUnlessStopped(pty ? pty->master() : STDOUT_FILENO, bytes);
            if (unwritten != 0 && !pty) {
                if (unwritten != EPIPE && !apps::stop::requested()) {
                    status.end();
                    std::fprintf(stderr, "%s: cannot write the codes to standard output: %s\n",
                                 kName, std::strerror(unwritten));
                    exitStatus = 1;
                }
                break;
            }
        }
        status.update(demodulator.status(), demodulator.settings().format, open);
        if (const double ahead = pace.ahead(); paced && ahead > 0) apps::stop::pause(ahead);
    }
    status.update(demodulator.status(), demodulator.settings().format, true, true);
    status.end();
    // The end of a file or a pipe: the port stays, as the terminal may still read.
    if (served && exitStatus == 0 && !apps::stop::requested())
        served->holdUntilStop("end of the audio");
    return exitStatus;
}
