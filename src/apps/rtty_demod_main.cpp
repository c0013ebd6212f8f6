// rtty-demod: a software RTTY demodulator that plays the outboard demodulator on a
// pseudo-terminal (or writes the codes to standard output), from a sound device, a
// sound file or raw samples. The demodulator core is pure; this is the thin program
// around it: the command line, the audio source, the line and the status line.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "demod/demodulator.hpp"
#include "demod/io/audio_source.hpp"
#include "demod/line_format.hpp"
#include "line/speed_table.hpp"
#include "sim/pty_line.hpp"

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
(ALSA).)",
    .epilogue = R"(The status line (on standard error, when it is a terminal) shows the level, the
estimated SNR in 3 kHz, the tones' offset and whether a signal is locked.

Examples:
  rtty-demod --link /tmp/com1                  then: baud --port /tmp/com1, F10
  rtty-demod --link /tmp/com1 recording.wav
  rtl_fm -M usb -f 14.0835M -s 12000 | rtty-demod --raw 12000 -
  rtty-demod --stdout -q recording.wav > codes.bin
)",
    .maxOperands = 1,
};

volatile std::sig_atomic_t stopSignal = 0;
void onStopSignal(int signal) { stopSignal = signal; }

void setUpSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);  // no SA_RESTART
    std::signal(SIGPIPE, SIG_IGN);
}

struct Options {
    bool toStdout = false;
    std::optional<std::string> link;
    bool ascii = false;
    std::optional<double> baud;
    double mark = 2125;
    double shift = 170;
    bool reverse = false;
    bool afc = true;
    std::string device = "default";
    double rate = 48000;
    std::optional<double> raw;
    int channel = 1;
    bool realtime = false;
    bool quiet = false;
    std::optional<std::string> input;
};

// Usage errors name the program as it was invoked, as the shared command line does.
const char* invokedAs = kName;

int usageError() { return cli::usageError(invokedAs); }

// The options; an exit status when the program ends here.
std::optional<int> parse(int argc, char** argv, Options& o) {
    // The numbers are checked once all are read: each with the option it came with.
    std::vector<std::pair<const char*, std::string>> numbers;
    auto keep = [&numbers](const char* name) {
        return [&numbers, name](const char* value) { numbers.emplace_back(name, value); };
    };
    const cli::Option options[] = {
        {"stdout", 0, nullptr,
         "write the codes to standard output instead of a pseudo-terminal, at the --baud rate "
         "(else 45.45, or 110 with --ascii)",
         [&o](const char*) { o.toStdout = true; }},
        {"link", 0, "PATH", "also make PATH a symbolic link to the device, for a fixed COM1",
         [&o](const char* v) { o.link = v; }},
        {"ascii", 0, nullptr, "8-bit frames for ia5term (110 baud 8N2, 300 baud 7E2)",
         [&o](const char*) { o.ascii = true; }},
        {"baud", 0, "RATE", "demodulate at RATE (45.45, 50, 56.88, 75; 110, 300), not the port's",
         keep("baud")},
        {"mark", 0, "HZ", "mark tone (default 2125)", keep("mark")},
        {"shift", 0, "HZ", "shift to the space tone (default 170; 425, 850 or any)", keep("shift")},
        {"reverse", 0, nullptr, "mark and space swapped", [&o](const char*) { o.reverse = true; }},
        {"no-afc", 0, nullptr, "keep to the tones set: no search, no tracking",
         [&o](const char*) { o.afc = false; }},
        {"device", 'd', "NAME", "ALSA capture device (default \"default\")",
         [&o](const char* v) { o.device = v; }},
        {"rate", 0, "HZ", "capture sample rate (default 48000)", keep("rate")},
        {"raw", 0, "RATE", "the input is raw signed 16-bit little-endian mono at RATE Hz",
         keep("raw")},
        {"channel", 0, "N", "the channel of a sound file to use (default 1)", keep("channel")},
        {"realtime", 0, nullptr,
         "read a sound file at the pace it plays, not as fast as it decodes",
         [&o](const char*) { o.realtime = true; }},
        {"quiet", 'q', nullptr, "no status line", [&o](const char*) { o.quiet = true; }},
    };
    if (argc > 0) invokedAs = argv[0];
    const cli::Parsed parsed = cli::parse(kProgram, options, argc, argv);
    if (parsed.status) return parsed.status;
    if (!parsed.operands.empty()) o.input = parsed.operands.front();
    // Each number option: where it goes and the values it may take.
    struct Range {
        const char* name;
        double low, high;
        bool whole;
    };
    static constexpr Range kRanges[] = {
        {"baud", 0, 1000, false}, {"mark", 100, 20000, false}, {"shift", 20, 2000, false},
        {"rate", 1, 1e6, false},  {"raw", 1, 1e6, false},      {"channel", 1, 999, true},
    };
    for (const auto& [name, text] : numbers) {
        double v = 0;
        const std::string_view n = name;
        bool ok = cli::parseNumber(text.c_str(), v);
        for (const Range& r : kRanges)
            if (n == r.name)
                ok = ok && v >= r.low && v <= r.high && (!r.whole || v == std::floor(v));
        if (!ok) {
            std::fprintf(stderr, "%s: invalid argument '%s' for '--%s'\n", invokedAs, text.c_str(),
                         name);
            return usageError();
        }
        if (n == "baud") o.baud = v;
        if (n == "mark") o.mark = v;
        if (n == "shift") o.shift = v;
        if (n == "rate") o.rate = v;
        if (n == "raw") o.raw = v;
        if (n == "channel") o.channel = static_cast<int>(v);
    }
    if (o.raw && !o.input) {
        std::fprintf(stderr, "%s: --raw needs a FILE or - for standard input\n", invokedAs);
        return usageError();
    }
    if (o.baud && !demod::formatForBaud(*o.baud, o.ascii)) {
        std::fprintf(stderr, "%s: no %s line at %g baud\n", invokedAs, o.ascii ? "ASCII" : "ITA2",
                     *o.baud);
        return usageError();
    }
    return std::nullopt;
}

void pause(double seconds) {
    timespec t{static_cast<time_t>(seconds),
               static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
    ::nanosleep(&t, nullptr);
}

// Write all of bytes to fd, waiting while it is full; false when it failed or a stop came.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (stopSignal) return false;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return true;
}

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
        char text[160];
        std::snprintf(text, sizeof text,
                      "level %.1f dBFS%s  SNR %.1f dB  offset %+.1f Hz  %s  %g Bd%s", s.levelDb,
                      s.clipping ? " CLIP" : "", s.snrDb, s.offsetHz,
                      s.locked ? "LOCKED" : "no lock", f.baud, portOpen ? "" : "  closed");
        // One row, never wrapped: cut to the terminal's width.
        std::string row = text;
        winsize w{};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 1 && row.size() >= w.ws_col)
            row.resize(w.ws_col - 1u);
        std::fprintf(stderr, "\r%s\033[K", row.c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    void end() {
        if (drawn_) std::fputc('\n', stderr);
        drawn_ = false;
    }

  private:
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (auto status = parse(argc, argv, o)) return *status;
    setUpSignals();

    std::string error;
    std::unique_ptr<demod::io::AudioSource> source;
    if (o.raw)
        source = demod::io::openRaw(*o.input, *o.raw, error);
    else if (o.input)
        source = demod::io::openSoundFile(*o.input, o.channel, error);
    else
        source = demod::io::openCapture(o.device, o.rate, error);
    if (!source) {
        std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
        return 1;
    }

    demod::Settings settings;
    settings.sampleRate = source->sampleRate();
    const demod::LineFormat fallback = demod::formatOf(line::speeds(o.ascii).front());
    settings.format = o.baud ? *demod::formatForBaud(*o.baud, o.ascii) : fallback;
    settings.mark = o.mark;
    settings.shift = o.shift;
    settings.reverse = o.reverse;
    settings.afc = o.afc;
    demod::Demodulator demodulator(settings);

    std::unique_ptr<sim::PtyLine> line;
    if (!o.toStdout) {
        line = sim::PtyLine::open(error);
        if (!line) {
            std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
            return 1;
        }
        if (std::string linkError; o.link && !line->linkAt(*o.link, linkError)) {
            std::fprintf(stderr, "%s: %s\n", kName, linkError.c_str());
            return 1;
        }
        std::printf("RTTY_COM1=%s\n", o.link ? o.link->c_str() : line->slavePath().c_str());
        std::fflush(stdout);
    }

    StatusLine status(!o.quiet && ::isatty(STDERR_FILENO));
    const bool recording = source->isRecording();
    const std::size_t block = static_cast<std::size_t>(std::max(256.0, source->sampleRate() / 20));
    std::vector<float> samples(block);
    std::vector<demod::Received> received;
    std::vector<std::uint8_t> bytes;
    const auto started = std::chrono::steady_clock::now();
    double seconds = 0;  // of audio read
    int exitStatus = 0;
    bool announced = false;

    while (!stopSignal) {
        bool open = true;
        if (line) {
            line->discardInput();
            open = line->slaveOpen();
            if (!open && recording) {
                // A recording waits for the terminal, so that none of it is lost.
                if (!announced) {
                    std::fprintf(stderr, "%s: waiting for the terminal to open %s\n", kName,
                                 line->slavePath().c_str());
                    announced = true;
                }
                pause(0.05);
                continue;
            }
            if (!o.baud) {
                const auto f = demod::formatForPtyRate(line->rate(), o.ascii);
                const demod::LineFormat want = f ? *f : fallback;
                if (!(want == demodulator.settings().format)) demodulator.setFormat(want);
            }
        }
        std::size_t got = 0;
        const platform::Result r = source->read(samples, got);
        if (!r) {
            if (stopSignal) break;
            status.end();
            std::fprintf(stderr, "%s: %s\n", kName, r.reason.c_str());
            exitStatus = 1;
            break;
        }
        if (got == 0) break;  // the end of the audio
        received.clear();
        demodulator.process(std::span(samples).first(got), received);
        seconds += static_cast<double>(got) / source->sampleRate();
        if (!received.empty() && open) {
            bytes.clear();
            for (const auto& c : received) bytes.push_back(c.code);
            if (!writeAll(line ? line->master() : STDOUT_FILENO, bytes)) {
                if (!line) break;  // the reader went away
            }
        }
        status.update(demodulator.status(), demodulator.settings().format, open);
        if (o.realtime && recording) {
            const double ahead =
                seconds -
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (ahead > 0) pause(ahead);
        }
    }
    status.update(demodulator.status(), demodulator.settings().format, true, true);
    status.end();
    if (line && exitStatus == 0 && !stopSignal) {
        // The end of a file or a pipe: the port stays, as the terminal may still read.
        std::fprintf(stderr, "%s: end of the audio; Ctrl-C ends\n", kName);
        // Wait for the stop signal, blocked between the test and the wait so as not to miss it.
        sigset_t stops, old;
        sigemptyset(&stops);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, sig);
        sigprocmask(SIG_BLOCK, &stops, &old);
        while (!stopSignal) sigsuspend(&old);
        sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    if (line && o.link) line->unlinkAt(*o.link);
    return exitStatus;
}
