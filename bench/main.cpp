// rtty-bench: runs baud, ia5term and, beside them, picocom each in a pseudo-terminal of
// its own with another pty as its serial port, and prints start-up time, idle CPU,
// latency, throughput, CPU per MiB and peak memory. Not a test: it only measures.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "line/ita2.hpp"
#include "line/ita2_encoder.hpp"
#include "line/speed_table.hpp"
#include "pty_child.hpp"
#include "session.hpp"
#include "sim/pty_line.hpp"
#include "support/hostile_server.hpp"
#include "support/ser2net_server.hpp"

namespace {

using namespace std::chrono_literals;
using bench::Clock;
namespace fs = std::filesystem;

// Each program is measured the same way: a pty line stands for its port, a child runs in a
// terminal of its own, and a session reads what that child prints. Bytes go into the line's master
// end, or keys into the terminal, and the clock stops at the moment the session's scanner saw the
// expected text. So a watch has to be set before the bytes are sent, and the session must be
// pumped during each wait. The run functions return plain figures, the print functions turn them
// into rows and verdicts, and a failure anywhere ends the whole run through fail().
constexpr std::string_view kF10 = "\x1b[21~";  // kf10 of TERM=xterm
// Handed to the children as TERM. The function keys are typed as raw byte sequences of this
// terminal, so another value here would need other sequences for F9 and F10.
constexpr std::string_view kTerm = "xterm";
// The moment this label is seen gives the first start-up figure. The legend below is awaited as
// well, so that the second figure is not taken while the screen is still half drawn.
constexpr std::string_view kCounterLabel = "Chrx=>";
constexpr std::string_view kBaudLegend = "F1-F4=Speed";
// The start speeds as the pty reports them (baud's once the divisor is written).
constexpr unsigned kBaudOpenRate = line::kBaudotSpeeds[line::kBaudotStartSpeed].ptyRate;
// Also the rate awaited from picocom, so the "-b" value in runAscii has to agree with this table
// entry.
constexpr unsigned kAsciiOpenRate = line::kAsciiSpeeds[line::kAsciiStartSpeed].ptyRate;
constexpr std::size_t kMiB = 1024 * 1024;

// Printed by --help and behind the message for an unknown option. The defaults named here are
// copies of the initialisers in Options and have to be changed together with them.
constexpr std::string_view kUsage = R"(Usage: rtty-bench [options]

Measures baud and ia5term, and picocom beside ia5term, each in a pseudo-terminal of its
own (TERM=xterm, 80x25) with a second pty as COM1, and prints the figures.

Options:
  --bin DIR         where baud and ia5term are (default: this program's folder)
  --picocom PATH    the picocom to compare with (default: picocom on PATH; "" skips it)
  --idle SECONDS    length of each idle measurement (default 10)
  --codes N         ITA2 codes for the baud throughput run (default 200000)
  --ascii-mib N     MiB of ASCII text for ia5term and picocom (default 4)
  --probes N        latency probes (default 200)
  --starts N        start-ups timed (default 20)
  --runs N          throughput runs of each load, in turn between the programs; the
                    median is reported (default 5)
  --only NAME       run only the part of baud, ia5term, picocom, network (baud with
                    COM1 through a private ser2net on the loopback, RFC 2217) or
                    hostile (baud with COM1 on servers that flood it)
  --record DIR      keep what each program wrote to its terminal in DIR/NAME.out
  --run-under CMD   start each program under CMD (words split at blanks), e.g. a
                    profiler, and stop them with SIGINT (on which perf stat reports);
                    the figures are then the wrapper's, not the program's
)";

// parseOptions clamps the numbers, and later code leans on that: at least one run makes front() of
// a list of runs valid, at least one idle second keeps a divisor from being zero, and at least 100
// codes or one MiB leaves room for the end marks of the loads.
struct Options {
    std::string bin;
    std::string picocom = "picocom";
    int idleSeconds = 10;
    std::size_t codes = 200'000;
    std::size_t asciiBytes = 4 * kMiB;
    int probes = 200;
    int starts = 20;
    int runs = 5;
    std::string only;
    std::string record;  // folder for each program's output, when given
    // Goes in front of each program's command line when not empty, and also changes the signal the
    // programs are stopped with.
    std::vector<std::string> wrapper;
    // Without --only each part is selected, otherwise just the part whose name was given.
    bool part(std::string_view part) const { return only.empty() || only == part; }
};

// Kept as a fraction, since many of the times are around a millisecond or below: 1500 microseconds
// give 1.5.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Stays all zero when there was nothing to measure.
struct Spread {
    double median = 0, p90 = 0, p99 = 0, max = 0;
};

// Takes the values by copy because it sorts them; the caller's order is left alone.
Spread spreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    // Nearest rank, with no averaging between neighbours, so each figure is a value that was
    // really measured. Of 5 values the median is index ceil(2.5) - 1 = 2, the third; of 20 it is
    // index 9, the lower of the middle two.
    const auto at = [&](double q) {
        // The quantiles used are above zero and the list is not empty, so ceil gives at least 1
        // and the subtraction cannot wrap round.
        const auto i =
            static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size()))) - 1;
        return values[std::min(i, values.size() - 1)];
    };
    s.median = at(0.5);
    s.p90 = at(0.90);
    s.p99 = at(0.99);
    s.max = values.back();
    return s;
}

// The folder the programs run in, removed on every way out. The programs themselves end
// when the runner does: their terminals hang up.
fs::path workFolder;

// May be called at any depth. std::exit does not run the destructors of local objects, so the
// folder has to be removed here by hand. Before main has made it, workFolder is empty and nothing
// is removed; the error code keeps a failed removal from throwing on the way out.
[[noreturn]] void fail(const std::string& why) {
    std::cerr << "rtty-bench: " << why << "\n";
    std::error_code ec;
    if (!workFolder.empty()) fs::remove_all(workFolder, ec);
    std::exit(1);
}

// ---- what is sent ----

// Words of random letters (some capitalised), numbers and punctuation, in lines of at
// most 70 characters with CR LF: text as a demodulator would pass on. `letters` are
// the letters to draw from.
std::string sampleText(std::size_t atLeast, std::string_view letters, bool mixedCase) {
    // A fixed seed, and a plain modulo instead of a library distribution, whose results may differ
    // between standard libraries: the same arguments give the same text on each machine, so
    // figures can be compared.
    std::minstd_rand random(20240601);
    // A number from 0 to n - 1; n must not be zero, so `letters` must not be empty.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string text, line;
    while (text.size() < atLeast) {
        std::string word;
        // One draw in ten (0) makes a number of 1 to 4 digits, the other nine a word of 2 to 9
        // letters. The same draw later decides the capital and the punctuation mark.
        const std::size_t kind = pick(10);
        if (kind == 0) {
            for (std::size_t k = 0, n = 1 + pick(4); k < n; ++k)
                word += static_cast<char>('0' + pick(10));
        } else {
            for (std::size_t k = 0, n = 2 + pick(8); k < n; ++k) {
                char c = letters[pick(letters.size())];
                // In mixed case the first letter stays a capital for kinds 1 to 3 only; kinds 4 to
                // 9 are lower case throughout. Without mixedCase the letters stay as they were
                // given.
                if (mixedCase && (k > 0 || kind > 3)) c = static_cast<char>(std::tolower(c));
                word += c;
            }
            if (kind == 9) word += ",.?:"[pick(4)];
        }
        // The 1 is the blank before the word. A line of 64 characters still takes a word of 5 (64
        // + 1 + 5 = 70), while a word of 6 starts the next line.
        if (line.size() + 1 + word.size() > 70) {
            text += line + "\r\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    // Only whole lines reach `text`; the line begun last is dropped. The result therefore ends in
    // CR LF and has at least the length asked for, with at most 71 characters more.
    return text;
}

// Exactly `bytes` of ASCII text whose last byte, '~', appears nowhere before it.
std::string asciiLoad(std::size_t bytes) {
    // sampleText returns no less than it is asked for, so the resize only cuts and never pads with
    // null bytes. The cut may fall in the middle of a word or a line end, which does not matter
    // here.
    std::string text = sampleText(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true);
    text.resize(bytes - 1);
    // measureFeed takes the first sight of this character as the end of the load. sampleText makes
    // letters, digits, blanks, line ends and four punctuation marks, so no '~' can come early.
    return text + '~';
}

// The code of a letter in the letters case.
int letterCode(char letter) {
    // The search compares whole entries, kind and character, so a shift or a control code cannot
    // be taken for a letter.
    const line::Ita2Entry entry{line::Ita2Kind::Character, letter};
    for (int code = 0; code < 32; ++code)
        if (line::kLetters[static_cast<std::size_t>(code)] == entry) return code;
    // fail() does not return, which is why no value follows.
    fail("no ITA2 code for \"" + std::string(1, letter) + "\"");
}

// Exactly `count` ITA2 codes of text without Y and Z, the last one a Z in the letters case.
std::string ita2Load(std::size_t count) {
    line::Ita2Encoder encoder;
    // Asks for a quarter more characters than codes are wanted; the check below stops the run if
    // the encoding still comes out short. Z is left out because it marks the end, Y because
    // runBaud uses it as the mark shown before each run.
    const auto codes =
        encoder.encode(sampleText(count + count / 4, "ABCDEFGHIJKLMNOPQRSTUVWX", false));
    if (codes.size() < count) fail("sample text too short for the ITA2 load");
    // Leaves room for the two codes added below: for 200000 codes, 199998 come from the text.
    std::string out(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(count - 2));
    // The cut can fall inside a group of figures. Without this shift the last code would then be
    // shown as the figure that shares its code, and the wait for "Z" would run into its time
    // limit.
    out += static_cast<char>(line::kLettersShiftCode);
    out += static_cast<char>(letterCode('Z'));
    return out;
}

// ---- the programs ----

void writeAll(int fd, std::string_view bytes) {
    // A write may take only part of the bytes, so the rest is offered again until none is left; a
    // write broken off by a signal is simply repeated.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // Any other error ends the run. This function does not read the program's terminal
        // meanwhile, so it is meant for short pieces; the large loads go through bench::Feed.
        if (n <= 0) fail(std::string("write to the port: ") + std::strerror(errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// What differs between one start of a program and the next, apart from its command line.
struct Place {
    fs::path directory;  // the program's current folder: colour file, scratch file
    std::string com1;    // the device path it is given
};

// Never returns null, because a failed start ends the run. The stop signal and the quit keys are
// only handed on here; they matter when the child is stopped.
std::unique_ptr<bench::PtyChild> launch(const std::vector<std::string>& argv, const Place& place,
                                        int stopSignal = SIGTERM, std::string quitKeys = "") {
    bench::Launch l;
    l.stopSignal = stopSignal;
    l.quitKeys = std::move(quitKeys);
    l.argv = argv;
    l.directory = place.directory.string();
    // baud and ia5term are told their port by RTTY_COM1. picocom takes it as an argument, which
    // startContender appends.
    l.environment = {{"TERM", std::string(kTerm)}, {"RTTY_COM1", place.com1}};
    std::string error;
    auto child = bench::PtyChild::start(l, error);
    // Under a wrapper argv[0] is the wrapper, so the message names what could not be started.
    if (!child) fail(argv[0] + ": " + error);
    return child;
}

// Like launch, never returns null: callers use the line without a check.
std::unique_ptr<sim::PtyLine> newLine() {
    std::string error;
    auto line = sim::PtyLine::open(error);
    if (!line) fail(error);
    return line;
}

// Wait, reading the program's output, until it has the port open at `rate`.
bool waitPortOpen(bench::Session& s, const sim::PtyLine& line, unsigned rate) {
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
        // The rate is tested as well as the open slave, so that the wait goes on until the program
        // has set its speed and does not end at the bare open.
        if (line.slaveOpen() && line.rate() == rate) return true;
        // A program that has gone will not open its port any more; this saves the rest of the five
        // seconds.
        if (s.closed()) return false;
        // The condition is never true, so this reads the terminal for up to a millisecond and then
        // looks at the port again. A plain sleep would leave the output unread, and a program that
        // fills its terminal's buffer stops until someone reads it.
        s.pump(Clock::now() + 1ms, [] { return false; });
    }
    return false;
}

// F10, then wait until the port is open and the screen is still.
void receiveOn(bench::Session& s, const sim::PtyLine& line, unsigned rate,
               const std::string& name) {
    // The key is typed only once the first screen has come to rest, so that the program is ready
    // to take it.
    s.settle(50ms, 2s);
    s.child().type(kF10);
    if (!waitPortOpen(s, line, rate)) fail(name + " did not open its port after F10");
    // Lets the redraw that follows the opening pass, so that none of it is counted in the
    // measurement that comes next.
    s.settle(100ms, 2s);
}

// corePercent is relative to one core, so 100 means one core fully busy. wakeUps is the growth of
// the child's count of sleeps over the same period.
struct IdleFigures {
    double corePercent = 0;
    long wakeUps = 0;
    std::uint64_t outputShown = 0;
};

IdleFigures measureIdle(bench::Session& s, int idleSeconds) {
    auto& child = s.child();
    // The counters are read before the wait and again after it, with the processor time next to
    // the clock on both sides, so that the two intervals divided below cover nearly the same span.
    const auto shown0 = s.scanner().shown();
    const long sleeps0 = child.sleeps();
    const auto cpu0 = child.cpuTime();
    const auto t0 = Clock::now();
    // Goes on reading, so that any output of the idle program is taken from its terminal as usual.
    s.pumpFor(std::chrono::seconds(idleSeconds));
    const auto cpu1 = child.cpuTime();
    const auto t1 = Clock::now();
    IdleFigures f;
    // Processor time over the time really elapsed, not over the seconds asked for: 5 ms in 10 s
    // are 0.05 %.
    f.corePercent = 100.0 * seconds(cpu1 - cpu0) / seconds(t1 - t0);
    f.wakeUps = child.sleeps() - sleeps0;
    f.outputShown = s.scanner().shown() - shown0;
    return f;
}

// The two differ for baud, where the port takes an ITA2 code and the screen shows a letter; for
// ia5term they are the same character.
struct Probe {
    std::string bytes;  // written into the port
    std::string shows;  // what then appears
};

// Write one character at a time, each after the program has gone back to waiting,
// and time it from the write to the read of the output that shows it. After every
// `perLine` probes, `lineEnd` starts a new line (not timed).
std::vector<double> measureLatency(bench::Session& s, const sim::PtyLine& line,
                                   const std::vector<Probe>& alphabet, const std::string& lineEnd,
                                   int probes, int perLine) {
    std::vector<double> latencies;
    // The fixed seed gives each call the same series of pauses, so the programs compared are
    // probed at the same rhythm.
    std::minstd_rand random(7);
    for (int i = 0; i < probes; ++i) {
        // With 60 a line, the line end comes before probes 60, 120 and so on, counted from 0 in
        // each call. The settle keeps the scrolling it causes out of the next probe's time.
        if (i > 0 && i % perLine == 0) {
            writeAll(line.master(), lineEnd);
            s.settle(20ms, 1s);
        }
        // A pause of 5 to 15 ms, as between characters on the air: the program is idle again.
        s.pumpFor(std::chrono::milliseconds(5 + random() % 11));
        // Goes round the alphabet, so that neighbouring probes differ as long as it holds more
        // than one character.
        const Probe& p = alphabet[static_cast<std::size_t>(i) % alphabet.size()];
        // The watch is set before the byte is written, or a quick answer could pass unnoticed; the
        // clock is read after it, so the setting up is not counted.
        const int handle = s.scanner().watch(p.shows);
        const auto written = Clock::now();
        writeAll(line.master(), p.bytes);
        if (!s.pump(written + 2s, [&] { return s.scanner().seen(handle).has_value(); }))
            fail("a probe character was never shown");
        // The scanner keeps the time at which the text was seen, so what this loop does after that
        // is not part of the latency.
        latencies.push_back(ms(*s.scanner().seen(handle) - written));
    }
    return latencies;
}

struct FeedFigures {
    double wallSeconds = 0;   // first byte written to the last character shown
    double shownSeconds = 0;  // first character shown to the last one
    double cpuSeconds = 0;    // the program's, over the whole run
    double peakMiB = 0;       // VmHWM at the end
    // The size of the load in bytes, which is also its number of codes or characters, as each
    // takes one byte.
    std::size_t bytes = 0;
};

// Write `load` into the port as fast as it takes it; the run ends when `last` is shown.
FeedFigures measureFeed(bench::Session& s, const sim::PtyLine& line, std::string_view load,
                        std::string_view last, const std::string& name) {
    auto& child = s.child();
    const int handle = s.scanner().watch(last);
    // Starts the count of shown text afresh, so that firstShown() belongs to this load and not to
    // what an earlier run left behind.
    s.markShown();
    // pump writes the load and reads the terminal in one loop. Writing everything first would come
    // to a standstill: the program would block on its full terminal, stop reading its port, and
    // then the port would fill too.
    bench::Feed feed;
    feed.fd = line.master();
    feed.data = load;
    const auto cpu0 = child.cpuTime();
    if (!s.pump(
            Clock::now() + 300s, [&] { return s.scanner().seen(handle).has_value(); }, &feed))
        fail(name + ": the last character of the load was never shown");
    const auto lastShown = *s.scanner().seen(handle);
    // Output and work can continue after the last character is seen. Waiting for quiet counts that
    // processor time as well, while lastShown, taken before, keeps it out of the wall time.
    s.settle(50ms, 2s);
    const auto cpu1 = child.cpuTime();
    FeedFigures f;
    f.bytes = load.size();
    f.wallSeconds = seconds(lastShown - *feed.firstWrite);
    // If no first character was recorded, the span from the first write stands in for it.
    f.shownSeconds = s.firstShown() ? seconds(lastShown - *s.firstShown()) : f.wallSeconds;
    f.cpuSeconds = seconds(cpu1 - cpu0);
    // A high-water mark over the process's whole life: it includes start-up and earlier loads and
    // does not fall from one run to the next.
    f.peakMiB = static_cast<double>(child.peakResidentKiB()) / 1024.0;
    return f;
}

// The floor the machine sets for the latency: a byte through the two pty hops that a
// probe takes (into COM1, and the terminal output back out), with no program between.
std::vector<double> measurePtyFloor(int probes) {
    auto com = newLine();
    auto out = newLine();
    // O_NOCTTY keeps the pty from becoming this program's own controlling terminal.
    const int comSlave = ::open(com->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int outSlave = ::open(out->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (comSlave < 0 || outSlave < 0) fail("cannot open a pty slave for the latency floor");
    // Waits up to two seconds for one byte; a timeout, an error and a closed end all give false.
    // The probe has no line end, so it arrives only on a line that is not in canonical mode.
    const auto waitRead = [](int fd) {
        pollfd p{fd, POLLIN, 0};
        char byte = 0;
        return ::poll(&p, 1, 2000) == 1 && ::read(fd, &byte, 1) == 1;
    };
    std::vector<double> latencies;
    // The seed and the range of pauses, 5 to 15 ms, are those of measureLatency, so the floor is
    // taken at a similar rhythm.
    std::minstd_rand random(7);
    for (int i = 0; i < probes; ++i) {
        ::usleep(static_cast<useconds_t>(5000 + random() % 11 * 1000));
        const auto written = Clock::now();
        writeAll(com->master(), "x");
        if (!waitRead(comSlave)) fail("pty floor: nothing came through COM1");
        // The second hop runs the other way, from slave to master, as a program's output does. One
        // clock spans both hops.
        writeAll(outSlave, "x");
        if (!waitRead(out->master())) fail("pty floor: nothing came through the terminal");
        latencies.push_back(ms(Clock::now() - written));
    }
    ::close(comSlave);
    ::close(outSlave);
    return latencies;
}

struct StartFigures {
    Spread counter;     // until "Chrx=>" is out
    Spread fullScreen;  // until the whole first screen is out (the burst that holds it ends)
};

StartFigures measureStartUp(const std::vector<std::string>& program, const Place& place, int runs) {
    std::vector<double> counter, full;
    for (int run = -1; run < runs; ++run) {  // run -1 warms the caches and writes the colour file
        // A new pty for each start, so that no speed or unread byte of the run before can
        // influence it.
        auto line = newLine();
        // Only the folder is taken from the caller; the port is that of the new line, which is why
        // runBaud passes an empty one.
        const Place here{place.directory, line->slavePath()};
        // Read before the launch, so creating the process and loading the program are part of the
        // start-up time.
        const auto t0 = Clock::now();
        auto child = launch(program, here);
        bench::Session s(*child);
        const int label = s.scanner().watch(kCounterLabel);
        const int legend = s.scanner().watch(kBaudLegend);
        // Both texts must appear within five seconds of the start. The legend is only a condition
        // here; its own time is not reported.
        if (!s.pump(t0 + 5s, [&] { return s.scanner().seen(label) && s.scanner().seen(legend); }))
            fail(program.back() + " never showed its first screen");
        const auto seenLabel = *s.scanner().seen(label);
        // settle gives the time of the last byte read, so the 20 ms of silence needed to recognise
        // the end are not in the figure.
        const auto lastByte = s.settle(20ms, 2s);
        child->stop();
        // The warm-up run goes the whole way, stop included, and only its times are dropped: 20
        // starts asked for mean 21 launches.
        if (run < 0) continue;
        counter.push_back(ms(seenLabel - t0));
        full.push_back(ms(*lastByte - t0));
    }
    return {spreadOf(counter), spreadOf(full)};
}

// ---- the report ----

std::string machine() {
    utsname u{};
    ::uname(&u);
    std::string cpu;
    std::ifstream info("/proc/cpuinfo");
    for (std::string l; std::getline(info, l);)
        if (l.rfind("model name", 0) == 0) {
            // Skips the colon and the blank after it. The first entry is enough, as /proc/cpuinfo
            // repeats the model for each processor.
            cpu = l.substr(l.find(':') + 2);
            break;
        }
    // Where /proc/cpuinfo gives no model name, `cpu` is empty and its comma is left out too.
    return std::string(u.sysname) + " " + u.release + ", " +
           std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " cores" +
           (cpu.empty() ? "" : ", " + cpu);
}

std::string loadAverage() {
    // The first three fields are the averages over 1, 5 and 15 minutes. They are kept as text
    // because they are only printed again.
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

bool isExecutable(const std::string& name) {
    // As in a shell, a name with a slash is a path of its own and PATH is not searched.
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        // The last folder has no colon behind it; find then gives npos, which min cuts to the
        // length. For "/a:/b" the folders are 0 to 2 and 3 to 5, then start is 6 and the loop
        // ends.
        const auto end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    std::error_code ec;
    // The link leads to the running program itself, so the default folder depends neither on the
    // current directory nor on how the bench was called. main checks the programs in it before
    // they are used.
    o.bin = fs::read_symlink("/proc/self/exe", ec).parent_path().string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so an option must call it exactly once.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--bin")
            o.bin = fs::absolute(value()).string();  // the programs run in folders of their own
        else if (a == "--picocom")
            o.picocom = value();
        else if (a == "--idle")
            o.idleSeconds = std::max(1, std::atoi(value().c_str()));
        else if (a == "--codes")
            o.codes = std::max<std::size_t>(100, std::strtoul(value().c_str(), nullptr, 10));
        else if (a == "--ascii-mib")
            o.asciiBytes =
                std::max<std::size_t>(1, std::strtoul(value().c_str(), nullptr, 10)) * kMiB;
        else if (a == "--probes")
            o.probes = std::max(1, std::atoi(value().c_str()));
        else if (a == "--starts")
            o.starts = std::max(1, std::atoi(value().c_str()));
        else if (a == "--only")
            o.only = value();
        else if (a == "--record")
            o.record = value();
        else if (a == "--runs")
            o.runs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--run-under") {
            // Split at white space only; quotes are not interpreted, so one word of the wrapper
            // cannot contain a blank.
            std::istringstream words(value());
            for (std::string w; words >> w;) o.wrapper.push_back(w);
        } else if (a == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else {
            fail("unknown option " + a + "\n" + std::string(kUsage));
        }
    }
    // A relative path would no longer fit once picocom runs in its own folder. A bare name stays
    // as it is, to be looked up on PATH.
    if (o.picocom.find('/') != std::string::npos) o.picocom = fs::absolute(o.picocom).string();
    return o;
}

// The program's command line, under the wrapper when one is given.
std::vector<std::string> commandOf(const Options& o, const std::string& program) {
    // The program is always the last word, which measureStartUp relies on for its message: under
    // "perf stat" the list is perf, stat and then the program's path.
    std::vector<std::string> argv = o.wrapper;
    argv.push_back(program);
    return argv;
}

// The same with the receive log on, into `folder` (made here).
std::vector<std::string> withLog(std::vector<std::string> command, const fs::path& folder) {
    // The option is appended after the program's path, so it reaches the program even when a
    // wrapper stands in front.
    fs::create_directories(folder);
    command.push_back("--log");
    command.push_back(folder.string());
    return command;
}

// How much of the load the log holds: its bytes, for a check that it was written.
std::uintmax_t logBytes(const fs::path& folder) {
    // Counts the files directly in the folder. The callers stop the program before they ask, so
    // that what it writes at its end is included. A folder that cannot be opened gives 0.
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) total += entry.file_size(ec);
    return total;
}

// A program under test with its COM1 and the reading of its terminal.
struct Contender {
    // The session works on the child, and both are held by pointer, so they stay where they are
    // when a Contender is moved. Members are destroyed from last to first: the session goes before
    // the child, and the child before its port.
    std::string name;
    std::unique_ptr<sim::PtyLine> line;
    std::unique_ptr<bench::PtyChild> child;
    std::unique_ptr<bench::Session> session;
    std::string lineEnd;  // for a program with a screen: a line end in its code; else empty
    Probe mark;           // for a program with a screen: a character it shows, in no load or probe
};

// `com1` names the port when the program is not to open the pty itself (a server
// between them opens it).
Contender startContender(const std::string& name, const std::vector<std::string>& argv,
                         const fs::path& folder, const std::string& recordFolder, int stopSignal,
                         std::string lineEnd, bool comAsLastArgument = false,
                         std::string quitKeys = "", std::unique_ptr<sim::PtyLine> line = nullptr,
                         const std::string& com1 = "") {
    Contender c;
    c.name = name;
    // A line is passed in when something else is already connected to its far end, as ser2net is;
    // otherwise the program gets a new one.
    c.line = line ? std::move(line) : newLine();
    auto command = argv;
    if (comAsLastArgument) command.push_back(c.line->slavePath());
    // An address in `com1` takes the place of the device path in the environment, while `line`
    // stays the pty the probes are written into.
    c.child = launch(command, {folder, com1.empty() ? c.line->slavePath() : com1}, stopSignal,
                     std::move(quitKeys));
    c.session = std::make_unique<bench::Session>(*c.child);
    // Set before the session is first pumped, so the record starts with the program's first
    // output.
    if (!recordFolder.empty())
        c.session->recordTo((fs::path(recordFolder) / (name + ".out")).string());
    // `mark` is not set here: the caller has to fill it in before alternateFeeds is used on a
    // program with a line end.
    c.lineEnd = std::move(lineEnd);
    return c;
}

// The latency of each contender, measured in rounds that go round all of them (so
// that a change in the machine's load touches all alike); each round begins a line.
std::vector<Spread> alternateLatency(const std::vector<Contender*>& contenders,
                                     const std::vector<Probe>& alphabet, const std::string& lineEnd,
                                     int probes) {
    constexpr int kRounds = 10;
    std::vector<std::vector<double>> all(contenders.size());
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            Contender& c = *contenders[i];
            // measureLatency counts its line from zero in each call, so each round has to begin on
            // a fresh line.
            writeAll(c.line->master(), lineEnd);
            c.session->settle(20ms, 1s);
            // Spreads the remainder over the first rounds: 205 probes make five rounds of 21 and
            // five of 20. With fewer than ten probes the later rounds have none.
            const int count = probes / kRounds + (round < probes % kRounds ? 1 : 0);
            const auto some = measureLatency(*c.session, *c.line, alphabet, lineEnd, count, 60);
            // The single times are pooled and the percentiles taken at the end. An average of ten
            // p99 values would not be the p99 of all probes.
            all[i].insert(all[i].end(), some.begin(), some.end());
        }
    }
    std::vector<Spread> spreads;
    for (auto& values : all) spreads.push_back(spreadOf(values));
    return spreads;
}

// Feed the same load `runs` times into each contender in turn (so that a change in
// the machine's load touches all alike); the median of each figure, the highest peak.
std::vector<FeedFigures> alternateFeeds(std::vector<Contender*> contenders, std::string_view load,
                                        std::string_view last, int runs) {
    std::vector<std::vector<FeedFigures>> all(contenders.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            Contender& c = *contenders[i];
            if (!c.lineEnd.empty()) {
                // Scroll the last run's text (and its last character) off the window, and
                // wait until the window has been shown so: the same last screen again
                // would otherwise need no output at all.
                std::string blank;
                // An empty lineEnd skips this for picocom, whose output is just the text itself,
                // with no window to clear.
                for (int k = 0; k < 21; ++k) blank += c.lineEnd;
                // The mark follows the line ends, so once it is seen they have all been handled.
                // It must occur in no load or probe, or text from elsewhere could satisfy the
                // watch.
                const int shown = c.session->scanner().watch(c.mark.shows);
                writeAll(c.line->master(), blank + c.mark.bytes);
                if (!c.session->pump(Clock::now() + 5s,
                                     [&] { return c.session->scanner().seen(shown).has_value(); }))
                    fail(c.name + " did not show the text before a run");
            }
            // Keeps the end of this clearing out of the processor time and the first character
            // shown of the run that follows.
            c.session->settle(50ms, 2s);
            all[i].push_back(measureFeed(*c.session, *c.line, load, last, c.name));
        }
    }
    std::vector<FeedFigures> result;
    for (auto& runsOf : all) {
        // Each figure gets its own median, so the wall time reported may come from one run and the
        // processor time from another.
        const auto median = [&](double FeedFigures::*field) {
            std::vector<double> v;
            for (const auto& f : runsOf) v.push_back(f.*field);
            return spreadOf(v).median;
        };
        FeedFigures m;
        // The load is the same in each run, so the first one's size serves; there is at least one
        // run.
        m.bytes = runsOf.front().bytes;
        m.wallSeconds = median(&FeedFigures::wallSeconds);
        m.shownSeconds = median(&FeedFigures::shownSeconds);
        m.cpuSeconds = median(&FeedFigures::cpuSeconds);
        // The peak belongs to the process and not to the run, so a median would report less memory
        // than the program really reached.
        for (const auto& f : runsOf) m.peakMiB = std::max(m.peakMiB, f.peakMiB);
        result.push_back(m);
    }
    return result;
}

int stopSignalOf(const Options& o) { return o.wrapper.empty() ? SIGTERM : SIGINT; }

struct BaudFigures {
    StartFigures start;
    IdleFigures idle;
    Spread latency;
    Spread floor;
    FeedFigures feed;
    // The same with the receive log on.
    Spread latencyLogged;
    FeedFigures feedLogged;
    std::uintmax_t logBytes = 0;
};

std::string baudLineEnd() {
    // Two ITA2 codes with the same meaning in the letters and the figures case, so no shift is
    // needed before them and none is changed.
    return {static_cast<char>(line::kCarriageReturnCode), static_cast<char>(line::kLineFeedCode)};
}

// The latency probes of baud: letters, one at a time.
std::vector<Probe> baudLetters() {
    std::vector<Probe> letters;
    // Y and Z are missing on purpose: Y is the mark shown before a run and Z ends the load. No
    // letter comes twice, so a probe always differs from the one before.
    for (const char l : std::string_view("QWERTAUIOPKJNV"))
        letters.push_back({std::string(1, static_cast<char>(letterCode(l))), std::string(1, l)});
    return letters;
}

// The latency of one baud, after a letters shift.
Spread baudLatency(const Options& o, Contender& c) {
    // The probes are codes of the letters case. The shift makes sure they are read as letters,
    // whatever case the program was in.
    const char lettersShift = static_cast<char>(line::kLettersShiftCode);
    writeAll(c.line->master(), std::string_view(&lettersShift, 1));
    c.session->settle(20ms, 1s);
    return spreadOf(
        measureLatency(*c.session, *c.line, baudLetters(), baudLineEnd(), o.probes, 60));
}

BaudFigures runBaud(const Options& o, const fs::path& folder) {
    const auto command = commandOf(o, (fs::path(o.bin) / "baud").string());
    BaudFigures f;
    // Done first, with children and ptys of its own, so neither of the programs started below is
    // running meanwhile.
    f.start = measureStartUp(command, {folder, ""}, o.starts);

    const std::string lineEnd = baudLineEnd();
    const auto start = [&](const std::string& name, const std::vector<std::string>& argv) {
        Contender c = startContender(name, argv, folder, o.record, stopSignalOf(o), lineEnd);
        // The letter that sampleText's alphabet in ita2Load and baudLetters both leave out.
        c.mark = {std::string(1, static_cast<char>(letterCode('Y'))), "Y"};
        receiveOn(*c.session, *c.line, kBaudOpenRate, name);
        return c;
    };
    Contender c = start("baud", command);
    // Measured before the logging baud is started, so the second program cannot disturb it.
    f.idle = measureIdle(*c.session, o.idleSeconds);
    const fs::path logFolder = folder / "log";
    Contender logged = start("baud-log", withLog(command, logFolder));
    const char lettersShift = static_cast<char>(line::kLettersShiftCode);
    // Sent once to each, since alternateLatency does not shift. The case then stays on letters:
    // neither the probes nor the line ends change it, and the load ends with a letters shift, so
    // the Y before the next run is read as a letter too.
    for (Contender* each : {&c, &logged})
        writeAll(each->line->master(), std::string_view(&lettersShift, 1));
    // The results come in the order of the list: the plain baud first, then the one with the log.
    const auto latencies = alternateLatency({&c, &logged}, baudLetters(), lineEnd, o.probes);
    f.latency = latencies[0];
    f.latencyLogged = latencies[1];
    f.floor = spreadOf(measurePtyFloor(o.probes));

    const auto feeds = alternateFeeds({&c, &logged}, ita2Load(o.codes), "Z", o.runs);
    f.feed = feeds[0];
    f.feedLogged = feeds[1];
    c.child->stop();
    logged.child->stop();
    f.logBytes = logBytes(logFolder);
    return f;
}

// latency stays empty for picocom, which is not probed.
struct AsciiFigures {
    IdleFigures idle;
    FeedFigures feed;
    std::optional<Spread> latency;
    std::uintmax_t logBytes = 0;  // with the receive log on
};

// A program that was not run leaves its entry empty, and printAscii then shows a dash.
struct AsciiRun {
    std::optional<AsciiFigures> ia5, ia5Logged, pico;
};

// ia5term and picocom (with ia5term's start settings, 110 8N2, its output read and
// thrown away): each idle on its own, then the load into each in turn.
AsciiRun runAscii(const Options& o, const fs::path& work, bool withIa5term, bool withPicocom) {
    std::optional<AsciiFigures> ia5, ia5Logged, pico;
    // Declared out here because `feeds` keeps pointers into them; they must stay in place until
    // the last stop below.
    std::optional<Contender> ia5c, ia5LoggedC, picoc;
    std::vector<Contender*> feeds;
    const fs::path logFolder = work / "ia5term" / "log";
    if (withIa5term) {
        const auto command = commandOf(o, (fs::path(o.bin) / "ia5term").string());
        std::vector<Probe> letters;
        for (const char* l : {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"})
            letters.push_back({l, l});
        const auto start = [&](std::optional<Contender>& c, std::optional<AsciiFigures>& f,
                               const std::string& name, const std::vector<std::string>& argv) {
            c = startContender(name, argv, work / "ia5term", o.record, stopSignalOf(o), "\r\n");
            // A character that neither sampleText nor the probes produce.
            c->mark = {"#", "#"};
            auto& s = *c->session;
            receiveOn(s, *c->line, kAsciiOpenRate, name);
            f.emplace();
            // Taken before the next program is started, so only programs already idle run beside
            // it.
            f->idle = measureIdle(s, o.idleSeconds);
            feeds.push_back(&*c);
        };
        start(ia5c, ia5, "ia5term", command);
        start(ia5LoggedC, ia5Logged, "ia5term-log", withLog(command, logFolder));
        // `feeds` holds just the two ia5term at this point. picocom must not be added before this,
        // or it would be probed as well.
        const auto latencies = alternateLatency(feeds, letters, "\r\n", o.probes);
        ia5->latency = latencies[0];
        ia5Logged->latency = latencies[1];
    }
    if (withPicocom) {
        auto command = commandOf(o, o.picocom);
        // The speed, 110, is what waitPortOpen waits for below. The device path has to come last,
        // and startContender adds it after these.
        for (const char* a : {"--quiet", "-b", "110", "-d", "8", "-y", "n", "-p", "2", "-f", "n"})
            command.push_back(a);
        // Ended as its user would: C-a C-x.
        picoc = startContender("picocom", command, work / "picocom", o.record, stopSignalOf(o), "",
                               true, "\x01\x18");
        auto& s = *picoc->session;
        // picocom opens its port by itself, so it gets no F10.
        if (!waitPortOpen(s, *picoc->line, kAsciiOpenRate)) fail("picocom did not open its port");
        s.settle(100ms, 2s);
        pico.emplace();
        pico->idle = measureIdle(s, o.idleSeconds);
        feeds.push_back(&*picoc);
    }
    const auto figures = alternateFeeds(feeds, asciiLoad(o.asciiBytes), "~", o.runs);
    // The figures come in the order in which the programs were put into `feeds`, so these three
    // lines must keep that order and pass over whichever was not run.
    std::size_t next = 0;
    if (ia5) ia5->feed = figures[next++];
    if (ia5Logged) ia5Logged->feed = figures[next++];
    if (pico) pico->feed = figures[next++];
    // Before the log is counted, so that the logging program has finished writing.
    for (auto* c : feeds) c->child->stop();
    if (ia5Logged) ia5Logged->logBytes = logBytes(logFolder);
    return {ia5, ia5Logged, pico};
}

struct NetworkFigures {
    IdleFigures idle;
    Spread latency;              // ser2net's default chardelay
    Spread latencyWithoutDelay;  // chardelay: false
};

// The latency probes of baud with COM1 through ser2net (RFC 2217 on the loopback, the
// pty behind it), with ser2net's `options` lines.
Spread networkLatency(const Options& o, const fs::path& folder, const std::string& options,
                      IdleFigures* idle) {
    auto line = newLine();
    // The server opens the slave end, so the line has to exist first and is only moved into the
    // contender afterwards. Being declared before the contender, the server also outlives it.
    testing_support::Ser2netServer server("telnet(rfc2217),tcp(nodelay)", line->slavePath(),
                                          options);
    if (!server.ok()) fail("ser2net did not start: " + server.log());
    Contender c = startContender("baud-network", commandOf(o, (fs::path(o.bin) / "baud").string()),
                                 folder, o.record, stopSignalOf(o), baudLineEnd(), false, "",
                                 std::move(line), "rfc2217://" + server.address());
    // What is watched is the pty behind ser2net. Its reaching baud's start speed shows that the
    // speed request has come through the network connection as well.
    receiveOn(*c.session, *c.line, kBaudOpenRate, "baud through ser2net");
    // Left out when no place for the figures is given, so that the idle time is not spent twice.
    if (idle) *idle = measureIdle(*c.session, o.idleSeconds);
    const Spread latency = baudLatency(o, c);
    c.child->stop();
    return latency;
}

NetworkFigures runNetwork(const Options& o, const fs::path& folder) {
    NetworkFigures f;
    f.latency = networkLatency(o, folder, "", &f.idle);
    // The leading blanks are part of the option: it becomes an indented line in ser2net's YAML
    // configuration.
    f.latencyWithoutDelay = networkLatency(o, folder, "    chardelay: false\n", nullptr);
    return f;
}

void printNetwork(const Options& o, const NetworkFigures& f) {
    const auto row = [](const char* what, const std::string& measured) {
        std::printf("  %-44s %s\n", what, measured.c_str());
    };
    const auto spread = [&](const Spread& l) {
        char out[128];
        std::snprintf(out, sizeof out, "median %.2f, p90 %.2f, p99 %.2f, max %.2f ms (%d)",
                      l.median, l.p90, l.p99, l.max, o.probes);
        return std::string(out);
    };
    std::printf("baud, COM1 through ser2net (rfc2217:// on 127.0.0.1, the pty behind it)\n");
    char idle[96];
    std::snprintf(idle, sizeof idle, "%.4f %% of a core, %ld wake-ups", f.idle.corePercent,
                  f.idle.wakeUps);
    row("idle CPU, receive ON, nothing arriving", idle);
    row("latency, ser2net's default chardelay", spread(f.latency));
    row("latency, chardelay: false", spread(f.latencyWithoutDelay));
}

// baud with COM1 on a hostile server (tests/support/hostile_server.hpp) for `runSeconds`:
// its peak memory, its CPU, and how long a key takes to show its effect meanwhile (F9,
// until the legend shows the other shift).
struct HostileFigures {
    double peakMiB = 0;
    double corePercent = 0;
    // Measured while the server floods, so it shows whether the program still answers its user.
    Spread keyLatency;
    int keys = 0;
    int connections = 0;
    double sentMiB = 0;
};

HostileFigures runHostile(const Options& o, const fs::path& folder,
                          testing_support::HostileServer::Kind kind, int runSeconds) {
    constexpr std::string_view kF9 = "\x1b[20~";
    // F9 swaps the legend's "F9=NUM/LET" and "F9=LET/NUM": either way "LET" is written
    // anew (curses skips the "/" that stays, and the scanner the cursor moves).
    constexpr std::string_view kSwapped = "LET";
    // The line baud opens: 150 baud 5N1.
    testing_support::HostileServer server(kind, {150, 5, 1, 1});
    if (!server.ok()) fail("the hostile server did not start");
    auto child = launch(commandOf(o, (fs::path(o.bin) / "baud").string()),
                        {folder, "rfc2217://" + server.address()}, stopSignalOf(o));
    bench::Session s(*child);
    if (!o.record.empty())
        s.recordTo(
            (fs::path(o.record) / ("hostile-" + std::to_string(static_cast<int>(kind)) + ".out"))
                .string());
    s.settle(50ms, 2s);
    // Read before F10, so the connecting and the whole set-up count towards the processor time.
    const auto cpu0 = child->cpuTime();
    const auto t0 = Clock::now();
    child->type(kF10);
    std::vector<double> latencies;
    // Tested only before a key, and a key may take up to a minute, so the run can last longer than
    // runSeconds. That is why the share below is divided by the time really elapsed.
    while (Clock::now() - t0 < std::chrono::seconds(runSeconds)) {
        s.pumpFor(250ms);
        // A new watch for each key, because the same text has been on the screen before and an old
        // watch would already be satisfied.
        const int handle = s.scanner().watch(kSwapped);
        const auto typed = Clock::now();
        child->type(kF9);
        if (!s.pump(typed + 60s, [&] { return s.scanner().seen(handle).has_value(); }))
            fail("baud on a hostile server never showed the effect of a key (" +
                 std::to_string(s.scanner().shown()) + " characters shown)");
        latencies.push_back(ms(*s.scanner().seen(handle) - typed));
    }
    HostileFigures f;
    // Processor time and peak memory are read from the live process, so both must come before the
    // stop.
    f.corePercent = 100.0 * seconds(child->cpuTime() - cpu0) / seconds(Clock::now() - t0);
    f.peakMiB = static_cast<double>(child->peakResidentKiB()) / 1024.0;
    f.keys = static_cast<int>(latencies.size());
    f.keyLatency = spreadOf(latencies);
    f.connections = server.connections();
    f.sentMiB = static_cast<double>(server.sent()) / kMiB;
    child->stop();
    return f;
}

void printHostile(const Options& o, const fs::path& folder) {
    using Kind = testing_support::HostileServer::Kind;
    constexpr int kSeconds = 20;
    std::printf("baud, COM1 on a hostile server for %d s (rfc2217:// on 127.0.0.1)\n", kSeconds);
    struct Flood {
        Kind kind;
        const char* what;
    };
    // One server and one baud for each kind of flood, one after the other, so a peak belongs to
    // that flood alone.
    for (const auto& flood : {Flood{Kind::FloodNegotiations, "negotiations, nothing read"},
                              Flood{Kind::StreamOnReconnection, "text before the set-up"}}) {
        const HostileFigures f = runHostile(o, folder, flood.kind, kSeconds);
        std::printf(
            "  %-28s peak memory %.2f MiB, CPU %.1f %% of a core, %d connections, "
            "%.1f MiB sent\n",
            flood.what, f.peakMiB, f.corePercent, f.connections, f.sentMiB);
        std::printf("  %-28s key (F9) to the legend: median %.2f, p90 %.2f, max %.2f ms (%d)\n", "",
                    f.keyLatency.median, f.keyLatency.p90, f.keyLatency.max, f.keys);
        // Shows this row before the next flood begins, even when the output goes to a file or a
        // pipe.
        std::fflush(stdout);
    }
}

void printBaud(const Options& o, const BaudFigures& f) {
    const auto row = [](const char* what, const std::string& measured, const std::string& goal) {
        std::printf("  %-44s %-52s %s\n", what, measured.c_str(), goal.c_str());
    };
    // Formats into a fixed buffer; a text longer than 127 characters is cut off.
    const auto text = [](const char* format, auto... values) {
        char out[128];
        std::snprintf(out, sizeof out, format, values...);
        return std::string(out);
    };
    std::printf("baud, ITA2 codes\n");
    row("start-up to the first full screen",
        text("median %.1f ms, max %.1f ms (%d runs)", f.start.fullScreen.median,
             f.start.fullScreen.max, o.starts),
        std::string("< 50 ms: ") + verdict(f.start.fullScreen.median < 50));
    row("  until \"Chrx=>\" is out",
        text("median %.1f ms, max %.1f ms", f.start.counter.median, f.start.counter.max), "");
    row("idle CPU, receive ON, nothing arriving",
        text("%.4f %% of a core, %ld wake-ups", f.idle.corePercent, f.idle.wakeUps),
        std::string("< 0.1 %: ") + verdict(f.idle.corePercent < 0.1));
    row("latency, code written -> shown",
        text("median %.2f, p90 %.2f, p99 %.2f, max %.2f ms (%d)", f.latency.median, f.latency.p90,
             f.latency.p99, f.latency.max, o.probes),
        std::string("< 5 ms at p99: ") + verdict(f.latency.p99 < 5));
    row("  the two pty hops alone, no program",
        text("median %.2f, p90 %.2f, p99 %.2f, max %.2f ms", f.floor.median, f.floor.p90,
             f.floor.p99, f.floor.max),
        "");
    const double bytes = static_cast<double>(f.feed.bytes);
    // From the first character shown to the last, so the delay before the first one is not
    // counted: 200000 codes in 4 s are 50000 a second. The row further down counts from the first
    // write.
    const double rate = bytes / f.feed.shownSeconds;
    row(text("throughput, %zu codes, first to last shown", f.feed.bytes).c_str(),
        text("%.0f codes/s (%.3f s)", rate, f.feed.shownSeconds),
        std::string(">= 20000/s: ") + verdict(rate >= 20000));
    row("  from the first code written",
        text("%.0f codes/s (%.3f s)", bytes / f.feed.wallSeconds, f.feed.wallSeconds), "");
    row("  CPU, peak memory (VmHWM)", text("%.3f s, %.2f MiB", f.feed.cpuSeconds, f.feed.peakMiB),
        "");
    std::printf("baud with the receive log on (--log; %ju bytes of log written)\n", f.logBytes);
    // Both bauds got the same load, so `bytes` holds for this one too. Against 50000 codes a
    // second without the log, 46000 with it are -8.0 % and within the goal, which is a tenth less
    // at most.
    const double loggedRate = bytes / f.feedLogged.shownSeconds;
    row("latency, code written -> shown",
        text("median %.2f, p90 %.2f, p99 %.2f, max %.2f ms", f.latencyLogged.median,
             f.latencyLogged.p90, f.latencyLogged.p99, f.latencyLogged.max),
        text("%+.1f %% against off, within +10 %%: %s",
             100.0 * (f.latencyLogged.median / f.latency.median - 1),
             verdict(f.latencyLogged.median <= 1.1 * f.latency.median)));
    row(text("throughput, %zu codes, first to last shown", f.feed.bytes).c_str(),
        text("%.0f codes/s (%.3f s)", loggedRate, f.feedLogged.shownSeconds),
        text("%+.1f %% against off, within -10 %%: %s", 100.0 * (loggedRate / rate - 1),
             verdict(loggedRate >= 0.9 * rate)));
    row("  CPU, peak memory (VmHWM)",
        text("%.3f s, %.2f MiB", f.feedLogged.cpuSeconds, f.feedLogged.peakMiB), "");
}

void printAscii(const Options& o, const AsciiRun& run) {
    const auto& ia5 = run.ia5;
    const auto& logged = run.ia5Logged;
    const auto& pico = run.pico;
    const double mib = static_cast<double>(o.asciiBytes) / static_cast<double>(kMiB);
    std::printf(
        "%.0f MiB of ASCII text, as fast as the port takes it (medians of %d runs each, in turn)\n",
        mib, o.runs);
    std::printf("  %-42s %12s %12s %12s   goal for ia5term\n", "", "ia5term", "log on", "picocom");
    using Get = double (*)(const AsciiFigures&, double);
    // The getter is a plain function pointer, so the lambdas given to it cannot capture anything;
    // the size in MiB is therefore passed as an argument.
    const auto row = [&](const char* what, Get get, const char* format, const std::string& goal) {
        // The dash stays in the column of a program that was not run.
        char left[32] = "-", middle[32] = "-", right[32] = "-";
        if (ia5) std::snprintf(left, sizeof left, format, get(*ia5, mib));
        if (logged) std::snprintf(middle, sizeof middle, format, get(*logged, mib));
        if (pico) std::snprintf(right, sizeof right, format, get(*pico, mib));
        std::printf("  %-42s %12s %12s %12s   %s\n", what, left, middle, right,
                    ia5 ? goal.c_str() : "");
    };
    const auto perMiB = [](const AsciiFigures& f, double m) { return f.feed.cpuSeconds / m; };
    std::string cpuGoal;
    // A comparison needs both programs; with one alone the goal stays blank.
    if (ia5 && pico)
        cpuGoal = std::string("<= picocom's: ") + verdict(perMiB(*ia5, mib) <= perMiB(*pico, mib));
    row("CPU seconds per MiB", perMiB, "%.4f", cpuGoal);
    row(
        "wall time, first write to last shown, s",
        [](const AsciiFigures& f, double) { return f.feed.wallSeconds; }, "%.3f", "");
    row(
        "characters per second",
        [](const AsciiFigures& f, double) {
            return static_cast<double>(f.feed.bytes) / f.feed.wallSeconds;
        },
        "%.0f", "");
    row(
        "peak memory (VmHWM), MiB", [](const AsciiFigures& f, double) { return f.feed.peakMiB; },
        "%.2f", ia5 ? std::string("< 10 MiB: ") + verdict(ia5->feed.peakMiB < 10) : "");
    row(
        "idle CPU, port open, % of a core",
        [](const AsciiFigures& f, double) { return f.idle.corePercent; }, "%.4f",
        ia5 ? std::string("< 0.1 %: ") + verdict(ia5->idle.corePercent < 0.1) : "");
    row(
        "wake-ups while idle",
        [](const AsciiFigures& f, double) { return static_cast<double>(f.idle.wakeUps); }, "%.0f",
        "");
    if (ia5 && ia5->latency)
        std::printf("  %-42s median %.2f, p90 %.2f, p99 %.2f, max %.2f ms (%d)\n",
                    "ia5term latency, byte written -> shown", ia5->latency->median,
                    ia5->latency->p90, ia5->latency->p99, ia5->latency->max, o.probes);
    if (logged && logged->latency)
        std::printf("  %-42s median %.2f, p90 %.2f, p99 %.2f, max %.2f ms (%d)\n",
                    "  with the receive log on", logged->latency->median, logged->latency->p90,
                    logged->latency->p99, logged->latency->max, o.probes);
    // The two are started together in runAscii and both have been probed, so their latencies can
    // be read here without a further check.
    if (ia5 && logged) {
        // By wall time, like the rows above it, while printBaud judges its rate by the span from
        // the first to the last character shown.
        const double rate = static_cast<double>(ia5->feed.bytes) / ia5->feed.wallSeconds;
        const double loggedRate =
            static_cast<double>(logged->feed.bytes) / logged->feed.wallSeconds;
        const double latencyRatio = logged->latency->median / ia5->latency->median;
        std::printf(
            "  log on against off: characters per second %+.1f %% (within -10 %%: %s),"
            " latency median %+.1f %% (within +10 %%: %s); %ju bytes of log written\n",
            100.0 * (loggedRate / rate - 1), verdict(loggedRate >= 0.9 * rate),
            100.0 * (latencyRatio - 1), verdict(latencyRatio <= 1.1), logged->logBytes);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    // Looked at before anything is created or started, so a missing program is reported at once
    // and not after minutes of measuring.
    for (const char* name : {"baud", "ia5term"}) {
        const auto p = fs::path(o.bin) / name;
        if (o.part(name) && ::access(p.c_str(), X_OK) != 0)
            fail(p.string() + " not found (build it, or give --bin)");
    }
    // A missing picocom is no error, unlike the two programs above: the rest is still measured,
    // and its column shows dashes. An empty --picocom leaves it out without the note below.
    const bool withPicocom = o.part("picocom") && !o.picocom.empty() && isExecutable(o.picocom);
    if (o.part("picocom") && !withPicocom && !o.picocom.empty())
        std::fprintf(stderr, "rtty-bench: %s not found: the comparison is left out\n",
                     o.picocom.c_str());

    // An array and not a literal, because mkdtemp writes the name it chose over the X's.
    char folderTemplate[] = "/tmp/rtty-bench.XXXXXX";
    if (!::mkdtemp(folderTemplate)) fail(std::string("mkdtemp: ") + std::strerror(errno));
    const fs::path work = folderTemplate;
    // From here on fail() removes the folder as well.
    workFolder = work;
    for (const char* sub : {"baud", "ia5term", "picocom"}) fs::create_directories(work / sub);

    std::printf("rtty-bench on %s\n", machine().c_str());
    std::printf("load average at the start: %s (the figures are of a machine as busy as this)\n",
                loadAverage().c_str());
    std::printf(
        "each program in its own pty (TERM=%s, 80x25), COM1 a second pty; idle time %d s\n\n",
        std::string(kTerm).c_str(), o.idleSeconds);
    // The measurements take a while, and output to a file or a pipe would otherwise stay in the
    // buffer until much later.
    std::fflush(stdout);

    if (o.part("baud")) {
        printBaud(o, runBaud(o, work / "baud"));
        std::printf("\n");
        std::fflush(stdout);
    }
    if (o.part("network")) {
        fs::create_directories(work / "network");
        printNetwork(o, runNetwork(o, work / "network"));
        std::printf("\n");
        std::fflush(stdout);
    }
    if (o.part("hostile")) {
        fs::create_directories(work / "hostile");
        printHostile(o, work / "hostile");
        std::printf("\n");
        std::fflush(stdout);
    }
    // One call for both programs, as their loads are fed in turn. The run goes ahead if either is
    // wanted, and alternateFeeds then has at least one contender.
    if (o.part("ia5term") || withPicocom) {
        printAscii(o, runAscii(o, work, o.part("ia5term"), withPicocom));
    }
    std::error_code ec;
    // The run functions have stopped their programs by now, so none of them is still writing here.
    // A failed removal is ignored, as the figures are already complete.
    fs::remove_all(work, ec);
    std::printf(
        "\nCPU time from /proc/<pid>/schedstat, peak memory from /proc/<pid>/status (VmHWM)\n");
    return 0;
}
