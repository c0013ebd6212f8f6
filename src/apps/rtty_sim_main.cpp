// rtty-sim: plays the outboard demodulator on a pseudo-terminal, so that baud and
// ia5term can be tried without a radio. Single-threaded; every wait is a ppoll with
// the stop signals let through, so Ctrl-C ends it at once and cleanly.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "apps/pty_service.hpp"
#include "apps/rtty_sim_audio.hpp"
#include "apps/stop_signal.hpp"
#include "cli/command_line.hpp"
#include "line/ita2.hpp"
#include "line/ita2_encoder.hpp"
#include "line/speed_table.hpp"
#include "sim/plain_text.hpp"

namespace {

// The 6 characters a second follow from the ITA2 frame: 1 start, 5 data and 1.5 stop elements make
// 7.5, and 45.45 / 7.5 is about 6.06.
const cli::Program kProgram{
    .name = "rtty-sim",
    .operands = "[FILE | -]",
    .summary = R"(Play the outboard RTTY demodulator for baud and ia5term, so that you can try
them (or test your set-up) without a radio. It opens a pseudo-terminal, prints
the device to use as COM1 on its first line of output, as RTTY_COM1=<device>,
and sends a text on it: as ITA2 (Baudot) codes for baud, or as ASCII for
ia5term, paced at the speed the terminal has set on the port (about 6
characters a second at 45.45 baud).

The text is FILE, standard input for "-", or a built-in sample. In ITA2 it is
sent in upper case, with letters and figures shifts where the case changes and
CR LF at each line end; characters that ITA2 has no code for are left out.
Accented vowels are sent as the vowel and an apostrophe (perche').

Sending starts when the terminal opens the port, pauses while it is closed
(receive mode OFF), and goes on when it opens it again. At the end of the text
the simulator keeps the port until Ctrl-C (or SIGTERM) ends it.)",
    .epilogue = R"(Example, in two terminal windows:
  rtty-sim --link /tmp/com1
  baud --port /tmp/com1                     then F10 to receive

  rtty-sim --ascii --link /tmp/com1
  ia5term --port /tmp/com1                  F10 to receive, F1/F2 for the speed

With a real demodulator, give the terminal its serial port (/dev/ttyS0, the
default, or a USB adapter such as /dev/ttyUSB0); your user must be in the
dialout group.
)",
    .maxOperands = 1,
};

using Clock = std::chrono::steady_clock;

// What the command line asks for. An empty link means that no symbolic link is wanted, and an
// empty file means the built-in sample.
struct Options {
    bool ascii = false;
    bool repeat = false;
    bool fast = false;
    std::optional<std::string> link;
    std::optional<std::string> file;  // "-" for standard input
    std::string audio;                // never set here: --audio is taken before
};

// The options, or the status to end with at once (help, version, a usage error).
std::optional<int> readCommand(int argc, char** argv, Options& o) {
    // The rows point into o, so the parser fills it directly and nothing is copied afterwards but
    // the operand.
    const cli::Option options[] = {
        {"ascii", 0, nullptr, "send ASCII bytes with CR LF line ends, case kept (for ia5term)",
         &o.ascii},
        {"repeat", 0, nullptr, "send the text again and again", &o.repeat},
        {"fast", 0, nullptr, "send as fast as the port takes it, not at the line's speed", &o.fast},
        {"link", 0, "PATH", "also make PATH a symbolic link to the device, for a fixed COM1",
         &o.link},
        // Only for the help: --audio is a mode of its own, taken before these options.
        {"audio", 0, "OUT", "write the text as FSK audio instead (rtty-sim --audio=- --help)",
         &o.audio},
    };
    const cli::Parsed parsed = cli::parse(kProgram, options, argc, argv);
    if (parsed.status) return parsed.status;
    // The program takes one operand at most, so the first is the only one.
    if (!parsed.operands.empty()) o.file = parsed.operands.front();
    return std::nullopt;
}

// Sends bytes on the pseudo-terminal at the speed of a real line, or as fast as the port takes
// them. It keeps references to the service and its line, so the service must outlive it.
class Sender {
  public:
    Sender(const apps::PtyService& served, bool ascii, bool fast)
        : served_(served), line_(served.line()), ascii_(ascii), fast_(fast) {}

    // Send all of bytes; false when a stop signal came first.
    bool send(std::span<const std::uint8_t> bytes) {
        // Counts what the port has taken. It is kept while the terminal is closed, so the text
        // goes on where it stopped.
        std::size_t sent = 0;
        // The moment the next character is due; the first goes at once.
        auto next = Clock::now();
        while (sent < bytes.size()) {
            if (apps::stop::requested()) return false;
            // Nothing here reads what the terminal sends, so it is thrown away on each turn
            // instead of piling up.
            line_.discardInput();
            if (!line_.slaveOpen()) {
                if (!served_.waitForTerminal()) return false;
                std::fprintf(stderr, "rtty-sim: port opened, sending\n");
                // The old due time belongs to the line before the pause; the first character after
                // the reopening goes at once.
                next = Clock::now();
                continue;
            }
            // Paced sending writes one byte at a time, so that each has its own due time. Fast
            // sending offers up to 4096: 10000 bytes go as 4096, 4096 and 1808 if the port takes
            // them whole.
            const std::size_t chunk = fast_ ? std::min<std::size_t>(bytes.size() - sent, 4096) : 1;
            if (!fast_) {
                const auto now = Clock::now();
                if (now < next) {
                    if (!apps::stop::pause(std::chrono::duration<double>(next - now).count()))
                        return false;
                    continue;  // look at the line again: the terminal may have changed it
                }
            }
            const ssize_t n = ::write(line_.master(), bytes.data() + sent, chunk);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                if (!fast_) {
                    // Rate and frame are asked again after each character, so a speed changed in
                    // the terminal counts from the next one.
                    const double seconds = line::characterSeconds(rate(), frame());
                    // Counts from the due time, not from the write, so small delays do not add up,
                    // but lets the line be at most one character behind. With 165 ms a character,
                    // one due at 1000 and written at 1003 puts the next at 1165. Written at 1400,
                    // it puts the next at 1400, at once, with no burst to catch up the lost time.
                    next = std::max(next, Clock::now() - characterTime(seconds)) +
                           characterTime(seconds);
                }
                continue;
            }
            // A full port, an interrupted call and a slave closed meanwhile (EIO) are no failures:
            // they lead to the short wait below and another turn. Any other error ends the
            // sending.
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                std::fprintf(stderr, "rtty-sim: writing to the line: %s\n", std::strerror(errno));
                return false;
            }
            // Full (or the slave just closed).
            if (!apps::stop::waitFor(line_.master(), POLLOUT, 0.1)) return false;
        }
        return true;
    }

  private:
    static Clock::duration characterTime(double seconds) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    // ITA2 has one fixed frame whatever the port is set to; for ASCII the terminal's own setting
    // counts.
    line::Frame frame() const { return ascii_ ? line_.characterFrame() : line::kIta2Frame; }

    // The rate to pace at; the slowest of the terminal's until it has set one.
    unsigned rate() const {
        const unsigned set = line_.rate();
        return set ? set : line::speeds(ascii_).front().ptyRate;
    }

    const apps::PtyService& served_;
    const sim::PtyLine& line_;
    bool ascii_;
    bool fast_;
};

}  // namespace

int main(int argc, char** argv) {
    // The test is on the start of the word, so "--audio=OUT" and "--audio OUT" both match,
    // wherever they stand. The audio mode then reads the whole command line anew with its own
    // table.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--audio")) return sim::runAudio(argc, argv);
    Options options;
    // Tests whether there is a status, not its value: a status of 0 also ends the program here.
    if (const auto status = readCommand(argc, argv, options)) return *status;
    // Read before the signals are caught, so Ctrl-C still ends the program in the ordinary way
    // while it waits for standard input.
    const auto text = sim::readText(options.file);
    if (!text) return 1;

    const std::string lines = sim::withCrLf(sim::plainText(*text));
    std::vector<std::uint8_t> bytes;
    if (options.ascii) {
        bytes.assign(lines.begin(), lines.end());
    } else {
        line::Ita2Encoder encoder;
        bytes = encoder.encode(lines);
    }
    // This also protects the loop below: with --repeat, sending nothing would succeed at once for
    // ever, without ever looking for a stop signal.
    if (bytes.empty()) {
        std::fprintf(stderr, "rtty-sim: the text has nothing to send\n");
        return 1;
    }

    // Must come before the port is opened and waited on, so that a stop finds the program in one
    // of its waits and the service is still closed in order.
    apps::stop::catchSignals();
    const auto served = apps::PtyService::open("rtty-sim", options.link);
    if (!served) return 1;
    std::fprintf(stderr,
                 "rtty-sim: demodulator on %s; start the terminal with\n  RTTY_COM1=%s %s\n",
                 served->line().slavePath().c_str(), served->device().c_str(),
                 options.ascii ? "ia5term" : "baud");

    Sender sender(*served, options.ascii, options.fast);
    bool going = true;
    // Without --repeat this runs once; with it, only a stop signal or a failed write ends it.
    do {
        going = sender.send(bytes);
    } while (going && options.repeat);
    // Once the text is sent in full, the port stays open for the terminal until a stop. After a
    // stop or a failure there is nothing to hold.
    if (going) served->holdUntilStop("text sent");
    return 0;
}
