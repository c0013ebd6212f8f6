// rtty-demod as a program: the three inputs give the text, every bad input gets its
// one-line reason, and end to end the simulator's audio reaches baud's screen through
// the pseudo-terminal, following the rate the terminal sets (F1 to F4).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "line/ita2.hpp"
#include "line/ita2_decoder.hpp"
#include "line/ita2_encoder.hpp"
#include "sim/fsk_audio.hpp"
#include "support/pty_pair.hpp"
#include "support/temp_dir.hpp"
#include "tmux_session.hpp"

namespace e2e {
namespace {

using testing_support::pollUntil;
using testing_support::TempDir;

const std::string kDemod = std::string(RTTY_BIN_DIR) + "/rtty-demod";
const std::string kSim = std::string(RTTY_BIN_DIR) + "/rtty-sim";
const std::string kBaud = std::string(RTTY_BIN_DIR) + "/baud";

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// A /bin/sh command line run in the current directory, its output kept.
Outcome run(const std::string& command) {
    Outcome r;
    const int s = std::system((command + " > out.bin 2> err.txt").c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = slurp("out.bin");
    r.err = slurp("err.txt");
    return r;
}

std::string ita2(std::string_view text) {
    line::Ita2Encoder encoder;
    const auto codes = encoder.encode(text);
    return {codes.begin(), codes.end()};
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The simulator's audio as raw 16-bit little-endian samples at 8 kHz, with `lead`
// seconds of mark before and after the text.
std::string rawAudio(std::string_view text, double baud, double lead = 0.5) {
    line::Ita2Encoder encoder;
    const auto codes = encoder.encode(text);
    sim::FskSettings s;
    s.sampleRate = 8000;
    s.baud = baud;
    s.ebn0Db = 25;
    s.leadSeconds = lead;
    const auto audio = sim::makeFskAudio(codes, s);
    std::string bytes;
    for (float v : audio.samples) {
        const auto i = static_cast<std::int16_t>(std::lround(v * 32767));
        bytes.push_back(static_cast<char>(i & 0xFF));
        bytes.push_back(static_cast<char>((i >> 8) & 0xFF));
    }
    return bytes;
}

constexpr std::string_view kText = "CQ CQ DE IZ1ABC 599 TNX\n";

TEST(RttyDemod, EachInputGivesTheText) {
    TempDir dir;
    const std::string text = "text.txt";
    writeFile(text, std::string(kText));
    ASSERT_EQ(run(kSim + " --audio in.wav --ebn0 20 " + text).status, 0);
    ASSERT_EQ(run("{ " + kSim + " --audio - --rate 8000 --ebn0 20 " + text + " > in.raw; }").status,
              0);
    // ALSA's file plugin reads the samples over a null device: no sound card needed.
    writeFile(".asoundrc",
              "pcm.rttytest {\n type file\n slave.pcm \"null\"\n file \"/dev/null\"\n infile \"" +
                  (dir.path() / "in.raw").string() + "\"\n format \"raw\"\n}\n");
    struct Case {
        const char* name;
        std::string command;
    };
    const Case cases[] = {
        {"sound file", kDemod + " --stdout -q in.wav"},
        {"raw standard input", "cat in.raw | " + kDemod + " --stdout -q --raw 8000 -"},
        // The capture has no end: the program is stopped once the text is in.
        {"ALSA capture",
         "HOME=. timeout -s INT 4 " + kDemod + " --stdout -q --device rttytest --rate 8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.command);
        EXPECT_EQ(r.out, ita2("CQ CQ DE IZ1ABC 599 TNX\r\n")) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

// Audio from another program's transmitter, at each stop length it sends: minimodem
// --tx does not send the letters shift after a blank in figures, so its text is read
// with unshift on space.
TEST(RttyDemod, DecodesAnotherTransmitterAtEveryStopLength) {
    if (std::system("command -v minimodem > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "minimodem is not installed (bench/demod/run.sh installs it): audio "
                        "from another program's transmitter not tried";
    TempDir dir;
    const std::string text = "RYRYRY THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 END";
    writeFile("text.txt", text);
    struct Case {
        const char* stop;
        const char* baud;
        const char* shift;
        const char* space;
        const char* sampleRate;
    };
    constexpr Case kCases[] = {
        {"1", "45.45", "170", "2295", "8000"},
        {"1.5", "50", "425", "2550", "11025"},
        {"2", "75", "850", "2975", "48000"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.stop) + " stop, " + c.baud + " baud");
        ASSERT_EQ(
            run(std::string("minimodem --tx -q -f in.wav -R ") + c.sampleRate + " -M 2125 -S " +
                c.space + " " + c.baud + " --baudot --stopbits " + c.stop + " < text.txt")
                .status,
            0);
        const Outcome r =
            run(kDemod + " --stdout -q --baud " + c.baud + " --shift " + c.shift + " in.wav");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::uint8_t> codes(r.out.begin(), r.out.end());
        EXPECT_EQ(line::ita2Text(codes, true), text);
        // Left to find the rate and the shift, it loses about the first second.
        const Outcome found = run(kDemod + " --stdout -q --baud auto in.wav");
        const std::vector<std::uint8_t> all(found.out.begin(), found.out.end());
        const std::string tail = "QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 END";
        const std::string got = line::ita2Text(all, true);
        EXPECT_TRUE(got.ends_with(tail)) << got;
    }
}

// A WAV file of IEEE float samples, 32 or 64 bits, mono at 8 kHz.
template <typename Sample>
std::string floatWav(const std::vector<float>& samples) {
    auto word = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const std::uint32_t size = static_cast<std::uint32_t>(samples.size() * sizeof(Sample));
    std::string out = "RIFF";
    word(out, 36 + size, 4);
    out += "WAVEfmt ";
    word(out, 16, 4);
    word(out, 3, 2);  // IEEE float
    word(out, 1, 2);
    word(out, 8000, 4);
    word(out, 8000 * sizeof(Sample), 4);
    word(out, sizeof(Sample), 2);
    word(out, 8 * sizeof(Sample), 2);
    out += "data";
    word(out, size, 4);
    for (float v : samples) {
        const Sample x = v;
        out.append(reinterpret_cast<const char*>(&x), sizeof x);
    }
    return out;
}

// One NaN or infinite sample in a float or double sound file is silence for that
// sample: the text after it comes out.
TEST(RttyDemod, NonFiniteSamplesInAFileAreSilence) {
    TempDir dir;
    sim::FskSettings s;
    s.sampleRate = 8000;
    s.ebn0Db = 25;
    auto audio = sim::makeFskAudio(line::Ita2Encoder().encode(kText), s);
    audio.samples[2000] = std::numeric_limits<float>::quiet_NaN();
    audio.samples[4000] = std::numeric_limits<float>::infinity();
    writeFile("float.wav", floatWav<float>(audio.samples));
    writeFile("double.wav", floatWav<double>(audio.samples));
    for (const char* file : {"float.wav", "double.wav"}) {
        SCOPED_TRACE(file);
        const Outcome r = run(kDemod + " --stdout -q " + file);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, ita2(kText));
    }
}

TEST(RttyDemod, BadInputsAreToldInOneLine) {
    TempDir dir;
    writeFile("notes.wav", "these are words, not audio\n");
    // A valid WAV header for 4000 Hz mono 16-bit, with no samples.
    std::string wav = "RIFF";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        for (int i = 0; i < 2; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u32(36);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(4000);
    u32(8000);
    u16(2);
    u16(16);
    wav += "data";
    u32(0);
    writeFile("slow.wav", wav);
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::string message;  // the start of the one line on standard error
    };
    const Case cases[] = {
        {"not audio", "--stdout notes.wav", 1, "rtty-demod: notes.wav: not a sound file"},
        {"missing file", "--stdout nothing.wav", 1,
         "rtty-demod: cannot open nothing.wav: No such file or directory\n"},
        {"missing raw file", "--stdout --raw 8000 nothing.raw", 1,
         "rtty-demod: cannot open nothing.raw: No such file or directory\n"},
        {"rate of the file", "--stdout slow.wav", 1,
         "rtty-demod: slow.wav: unsupported sample rate 4000 Hz"},
        {"raw rate", "--stdout --raw 4000 -", 1, "rtty-demod: unsupported sample rate 4000 Hz"},
        {"missing device", "--stdout --device nosuchdevice", 1,
         "rtty-demod: cannot open the sound device nosuchdevice"},
        {"channel", "--stdout --channel 2 slow.wav", 1,
         "rtty-demod: slow.wav: unsupported sample rate"},
        // Usage errors name the program as it was invoked, in the GNU form.
        {"unknown option", "--x", 2,
         kDemod + ": unrecognized option '--x'\nTry '" + kDemod + " --help' for more information."},
        {"missing argument", "--baud", 2,
         kDemod + ": option '--baud' requires an argument\nTry '" + kDemod + " --help'"},
        {"unknown rate", "--baud 66", 2,
         kDemod + ": no ITA2 line at 66 baud\nTry '" + kDemod + " --help'"},
        {"bad number", "--shift 5", 2,
         kDemod + ": invalid argument '5' for '--shift'\nTry '" + kDemod + " --help'"},
        {"a rate that is no word", "--baud fast", 2,
         kDemod + ": invalid argument 'fast' for '--baud'\nTry '" + kDemod + " --help'"},
        {"auto for ASCII", "--baud auto --ascii", 2,
         kDemod + ": --baud auto finds ITA2 rates only, not --ascii\nTry '" + kDemod + " --help'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(kDemod + " " + c.arguments + " < /dev/null");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 2 ? 2 : 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(RttyDemod, HelpAndVersionNeedNoTerminal) {
    TempDir dir;
    Outcome r = run(kDemod + " --help < /dev/null");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: rtty-demod [OPTION]... [FILE | -]\n", 0), 0u);
    r = run(kDemod + " --version < /dev/null");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.out.rfind(std::string("rtty-demod (rtty) ") + RTTY_VERSION + "\nLicense GPL-3.0-or-later",
                    0),
        0u);
}

// On a terminal, the status line: the level, the SNR, the offset, the lock, in one line.
TEST(RttyDemod, StatusLineShowsTheLock) {
    TempDir dir;
    ASSERT_EQ(run(kSim + " --audio in.wav --ebn0 20 --offset 40").status, 0);
    SessionOptions wide;
    wide.width = 120;
    TmuxSession s("exec " + shellQuote(kDemod) + " --stdout --realtime " +
                      shellQuote((dir.path() / "in.wav").string()) + " > /dev/null",
                  wide);
    ASSERT_TRUE(s.started()) << s.error();
    // Locked, and what the signal shows measured (it takes a few characters).
    const auto c = s.waitFor(
        [](const Capture& seen) { return seen.contains("LOCKED") && seen.contains(" stop 1.5"); });
    ASSERT_TRUE(c) << s.capture().text();
    const std::string line = c->row(1);
    EXPECT_EQ(line.rfind("level -", 0), 0u) << line;
    EXPECT_NE(line.find(" dBFS  SNR "), std::string::npos) << line;
    const auto offset = line.find("offset +");
    ASSERT_NE(offset, std::string::npos) << line;
    EXPECT_NEAR(std::stod(line.substr(offset + 8)), 40, 1.5) << line;  // 40 Hz, found
    EXPECT_NE(line.find("LOCKED  45.45 Bd  signal "), std::string::npos) << line;
    double baud = 0, shift = 0;
    ASSERT_EQ(
        std::sscanf(line.c_str() + line.find("signal "), "signal %lf Bd %lf Hz", &baud, &shift), 2)
        << line;
    EXPECT_NEAR(baud, 45.45, 0.5) << line;
    EXPECT_NEAR(shift, 170, 5) << line;
    EXPECT_EQ(c->row(2).find_first_not_of(' '), std::string::npos);  // one line only
}

// What the process is blocked in, from /proc: the number of the system call, or -1
// while it runs.
long blockedIn(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string first;
    in >> first;
    return !first.empty() && std::isdigit(static_cast<unsigned char>(first[0])) != 0
               ? std::stol(first)
               : -1;
}

// Whether the process runs one of our programs (not the shell before its exec).
bool isOurs(pid_t pid) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return !ec && exe.filename().string().starts_with("rtty-");
}

// Whether the process has a handler for `signal` in place.
bool catches(pid_t pid, int signal) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string field, mask;
    while (in >> field) {
        if (field == "SigCgt:") {
            in >> mask;
            return ((std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1) != 0;
        }
    }
    return false;
}

bool isAWait(long call) {
#ifdef SYS_poll
    if (call == SYS_poll) return true;
#endif
    return call == SYS_read || call == SYS_openat || call == SYS_ppoll;
}

// A terminal stopped with Ctrl-S holds no write of the status line, and so not the
// stop signal that follows either.
TEST(RttyDemod, ATerminalStoppedByCtrlSDoesNotHoldTheStop) {
    TempDir dir;
    ASSERT_EQ(run(kSim + " --audio in.wav --ebn0 20").status, 0);
    TmuxSession s("exec " + shellQuote(kDemod) + " --stdout --realtime " +
                  shellQuote((dir.path() / "in.wav").string()) + " > /dev/null");
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitForText("level")) << s.capture().text();
    const pid_t pid = s.pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(s.sendKeys({"C-s"}));
    // Long enough for two updates of the status line, which a write would block in.
    (void)pollUntil([&] { return blockedIn(pid) == SYS_write; }, 1500ms);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    const auto ended = s.waitExit();
    ASSERT_TRUE(s.sendKeys({"C-q"}));
    ASSERT_TRUE(ended) << "still running " << kWaitLimit.count() << " ms after SIGINT";
    EXPECT_EQ(ended->status, std::optional<int>(0));
}

// A program started in the background, stopped (SIGINT) at the end of the test; its
// standard error goes to errPath.
class Background {
  public:
    explicit Background(std::vector<std::string> argv, const std::string& errPath = "/dev/null") {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
    }
    ~Background() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGINT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

  private:
    pid_t pid_ = -1;
};

bool exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

TEST(RttyDemod, SimulatorAudioReachesTheTerminal) {
    struct Case {
        const char* terminal;
        const char* simOptions;
        const char* demodOptions;
        const char* speedKey;  // the recording's rate
        const char* speedLabel;
        const char* text;
    };
    const Case cases[] = {
        {"baud", "", "", "F1", "45.45 Baudot", "THE QUICK BROWN FOX 1234"},
        {"ia5term", " --ascii --baud 300", " --ascii", "F2", "Ascii 300-E-7-2",
         "The quick brown fox, 1234!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        TempDir dir;
        writeFile("text.txt", std::string(c.text) + "\n");
        ASSERT_EQ(run(kSim + " --audio in.wav --ebn0 20" + c.simOptions + " text.txt").status, 0);
        const std::string link = (dir.path() / "com1").string();
        std::vector<std::string> argv{kDemod, "-q", "--link", link, "in.wav"};
        if (*c.demodOptions) argv.insert(argv.begin() + 1, std::string(c.demodOptions).substr(1));
        Background demod(argv);
        ASSERT_TRUE(pollUntil([&] { return exists(link); }));
        SessionOptions o;
        o.environment = {{"RTTY_COM1", link}};
        TmuxSession s(shellQuote(std::string(RTTY_BIN_DIR) + "/" + c.terminal), o);
        ASSERT_TRUE(s.started()) << s.error();
        ASSERT_TRUE(s.waitForText("Chrx=>")) << s.capture().text();
        ASSERT_TRUE(s.sendKeys({c.speedKey}));
        ASSERT_TRUE(s.waitForText(c.speedLabel)) << s.capture().text();
        ASSERT_TRUE(s.sendKeys({"F10"}));
        ASSERT_TRUE(s.waitForText(c.text)) << s.capture().text();
    }
}

// Live audio from a pipe: the line's rate is read back from the port as baud changes it.
TEST(RttyDemod, FollowsTheRateTheTerminalSets) {
    TempDir dir;
    const std::string fifo = (dir.path() / "audio").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (dir.path() / "com1").string();
    Background demod({kDemod, "-q", "--link", link, "--raw", "8000", fifo});
    const int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    ASSERT_TRUE(pollUntil([&] { return exists(link); }));
    SessionOptions o;
    o.environment = {{"RTTY_COM1", link}};
    TmuxSession s(shellQuote(kBaud), o);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitForText("Chrx=>")) << s.capture().text();
    struct Step {
        const char* key;
        const char* label;
        double baud;
        const char* text;
    };
    const Step steps[] = {
        {"F1", "45.45 Baudot", 45.45, "AT SIXTY"},
        {"F4", "75.00 Baudot", 75, "AT ONE HUNDRED"},
    };
    bool receiving = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        ASSERT_TRUE(s.sendKeys({step.key}));
        ASSERT_TRUE(s.waitForText(step.label)) << s.capture().text();
        if (!receiving) {
            ASSERT_TRUE(s.sendKeys({"F10"}));
            ASSERT_TRUE(s.waitForText("RX mode = ON")) << s.capture().text();
            receiving = true;
        }
        // Fed at the pace it plays, as a receiver's audio comes.
        const std::string audio = rawAudio(std::string(step.text) + "\n", step.baud);
        constexpr std::size_t kTwentieth = 800;  // bytes in 50 ms
        for (std::size_t at = 0; at < audio.size(); at += kTwentieth) {
            const std::size_t n = std::min(kTwentieth, audio.size() - at);
            ASSERT_EQ(::write(feed, audio.data() + at, n), static_cast<ssize_t>(n));
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(s.waitForText(step.text)) << s.capture().text();
    }
    ::close(feed);
}

// The terminal's side of rtty-demod's line, opened as a terminal opens COM1: what
// arrives on it is read as it comes.
class PortReader {
  public:
    explicit PortReader(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        termios t{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
            ::cfmakeraw(&t);
            ::cfsetspeed(&t, B50);  // the program runs at --baud: the rate is only the port's
            ::tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~PortReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;
    bool opened() const { return fd_ >= 0; }

    // Reads until `enough` bytes have come in all, or for `limit`; all that came so far.
    const std::string& readFor(std::size_t enough, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (got_.size() < enough) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[256];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) got_.append(chunk, static_cast<std::size_t>(n));
        }
        return got_;
    }

  private:
    int fd_;
    std::string got_;
};

constexpr std::string_view kLongText = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890\n";

// A recording on the line plays at the pace it was recorded: ten seconds of text are
// not all there two seconds after the terminal opened the port; then all of it comes.
TEST(RttyDemod, ARecordingOnTheLinePlaysAtItsPace) {
    TempDir dir;
    writeFile("text.txt", std::string(kLongText));
    ASSERT_EQ(run(kSim + " --audio in.wav --ebn0 20 text.txt").status, 0);
    const std::string link = (dir.path() / "com1").string();
    Background demod({kDemod, "-q", "--baud", "45.45", "--link", link, "in.wav"});
    ASSERT_TRUE(pollUntil([&] { return exists(link); }));
    PortReader port(link);
    ASSERT_TRUE(port.opened());
    const std::string expected = ita2("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890\r\n");
    EXPECT_LT(port.readFor(expected.size(), 2s).size(), expected.size() / 2);
    // The rest comes as it plays (7.5 elements a character at 45.45 baud): the limit
    // is its length and then the suite's.
    const auto playing = std::chrono::milliseconds(
        static_cast<long>(static_cast<double>(expected.size()) * 7.5 / 45.45 * 1000));
    EXPECT_EQ(port.readFor(expected.size(), playing + kWaitLimit), expected);
}

// The inputs that wait for the terminal, and --fast: all of the text, at once, though it
// starts fifteen seconds into the recording.
TEST(RttyDemod, ARecordingWaitsForTheTerminalAndFastPlaysItAtOnce) {
    TempDir dir;
    constexpr double kLead = 15;
    writeFile("in.raw", rawAudio(kText, 45.45, kLead));
    const std::string fifo = (dir.path() / "audio").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::vector<std::string> input;
        bool fromSimulator;  // rtty-sim --audio - writes the FIFO
    };
    const Case cases[] = {
        {"raw file", {"--raw", "8000", "in.raw"}, false},
        {"raw samples from rtty-sim through a pipe", {"--raw", "8000", fifo}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("text.txt", std::string(kText));
        std::filesystem::remove("err.txt");  // the last case's
        const std::string link = (dir.path() / "com1").string();
        std::vector<std::string> argv{kDemod, "-q", "--fast", "--baud", "45.45", "--link", link};
        argv.insert(argv.end(), c.input.begin(), c.input.end());
        // The case before left its words there: gone, so that the wait below is for these.
        std::filesystem::remove("err.txt");
        Background demod(argv, "err.txt");
        std::optional<Background> sim;
        if (c.fromSimulator)
            sim.emplace(std::vector<std::string>{
                "/bin/sh", "-c",
                "exec " + kSim + " --audio - --rate 8000 --ebn0 25 text.txt > " + fifo});
        ASSERT_TRUE(pollUntil([&] {
            return slurp("err.txt").find("waiting for the terminal") != std::string::npos;
        })) << slurp("err.txt");
        PortReader port(link);
        ASSERT_TRUE(port.opened());
        const std::string expected = ita2("CQ CQ DE IZ1ABC 599 TNX\r\n");
        EXPECT_EQ(port.readFor(expected.size(), std::chrono::seconds(static_cast<int>(kLead))),
                  expected)
            << slurp("err.txt");
    }
}

// --realtime paces a recording on standard output too, raw samples as well as a sound
// file: the run lasts as long as the audio.
TEST(RttyDemod, RealtimePacesEveryRecording) {
    TempDir dir;
    writeFile("text.txt", "CQ CQ\n");
    ASSERT_EQ(run(kSim + " --audio in.wav --rate 8000 --ebn0 20 text.txt").status, 0);
    ASSERT_EQ(run(kSim + " --audio - --rate 8000 --ebn0 20 text.txt > in.raw; true").status, 0);
    const double seconds = static_cast<double>(slurp("in.raw").size()) / 2 / 8000;
    struct Case {
        const char* name;
        const char* input;
    };
    const Case cases[] = {{"sound file", "in.wav"}, {"raw samples", "--raw 8000 - < in.raw"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const Outcome r = run(kDemod + " --stdout -q --realtime " + c.input);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.out, ita2("CQ CQ\r\n")) << r.err;
        EXPECT_GE(took.count(), seconds - 0.2);
    }
}

// A /bin/sh command started with its standard output on `out` and its standard error in
// err.txt; its pid.
pid_t startWithOutput(const std::string& command, int out) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

// The shell's form of how a process ended: its exit code, or 128 + the signal.
int shellStatus(int wstatus) {
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// A failed write on standard output ends the program with the reason and status 1; a
// reader that went away (| head) is a quiet end, as a pipe's writer expects.
TEST(RttyDemod, AFailedWriteIsToldAndAGoneReaderIsAQuietEnd) {
    TempDir dir;
    writeFile("text.txt", "CQ CQ DE IZ1ABC\n");
    ASSERT_EQ(run(kSim + " --audio in.wav --rate 8000 --ebn0 20 text.txt").status, 0);
    enum class Output { full, closedPipe };
    struct Case {
        const char* name;
        std::string command;
        Output output;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"rtty-demod on a full disk", kDemod + " --stdout -q in.wav", Output::full, 1,
         "rtty-demod: cannot write the codes to standard output: No space left on device\n"},
        {"rtty-demod, its reader gone", kDemod + " --stdout -q in.wav", Output::closedPipe, 0, ""},
        {"rtty-sim --audio on a full disk", kSim + " --audio - text.txt", Output::full, 1,
         "rtty-sim: cannot write the samples to standard output: No space left on device\n"},
        {"rtty-sim --audio, its reader gone", kSim + " --audio - text.txt", Output::closedPipe,
         128 + SIGPIPE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int out = -1;
        if (c.output == Output::full) {
            out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        } else {
            int ends[2];
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            ::close(ends[0]);  // nobody will read
            out = ends[1];
        }
        ASSERT_GE(out, 0);
        const pid_t pid = startWithOutput(c.command, out);
        ::close(out);
        int wstatus = 0;
        ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
        EXPECT_EQ(shellStatus(wstatus), c.status);
        EXPECT_EQ(slurp("err.txt"), c.err);
    }
}

// A stop signal ends every wait within a fraction of a second, reads included: a sound
// file or raw samples on a FIFO whose writer stalls (libsndfile retries a read after
// EINTR), a FIFO nobody opened yet, the wait for the terminal.
TEST(RttyDemod, AStopSignalEndsEveryWait) {
    TempDir dir;
    writeFile("text.txt", std::string(kText));
    ASSERT_EQ(run(kSim + " --audio in.wav --rate 8000 --ebn0 20 text.txt").status, 0);
    writeFile("in.raw", rawAudio(kText, 45.45));
    const std::string wav = slurp("in.wav");
    const std::string raw = slurp("in.raw");
    const std::string fifo = (dir.path() / "audio").string();
    const std::string link = (dir.path() / "com1").string();
    struct Case {
        const char* name;
        std::string command;
        std::optional<std::string> fed;  // what the stalled writer wrote; none: no writer
        int signal;
        int status;  // how it ends, in the shell's form
    };
    const Case cases[] = {
        {"sound file, its writer stalled in the header", kDemod + " --stdout -q " + fifo,
         wav.substr(0, 20), SIGTERM, 0},
        {"sound file, its writer stalled after a second", kDemod + " --stdout -q " + fifo,
         wav.substr(0, 20000), SIGINT, 0},
        {"sound file on standard input, stalled", kDemod + " --stdout -q - < " + fifo,
         wav.substr(0, 20000), SIGHUP, 0},
        {"sound file, no writer yet", kDemod + " --stdout -q " + fifo, std::nullopt, SIGTERM, 0},
        {"raw samples, stalled", kDemod + " --stdout -q --raw 8000 " + fifo, raw.substr(0, 5000),
         SIGINT, 0},
        {"a recording waiting for the terminal", kDemod + " -q --link " + link + " in.wav",
         std::nullopt, SIGTERM, 0},
        {"rtty-sim waiting for the terminal", kSim + " --link " + link, std::nullopt, SIGINT, 0},
        {"rtty-sim reading its text, stalled", kSim + " --link " + link + " " + fifo,
         std::string("CQ CQ"), SIGTERM, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        int writer = -1;  // read and write: opening it does not wait for the reader
        if (c.fed) {
            writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(::write(writer, c.fed->data(), c.fed->size()),
                      static_cast<ssize_t>(c.fed->size()));
        }
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t pid = startWithOutput(c.command, null);
        ::close(null);
        // Blocked where it waits, the writer's bytes taken in. A read or an open seen
        // earlier may be the shell's, or the loader's before the handlers are set (a
        // case that ends in the shell's form of the signal waits before they are).
        const bool handled = c.status == 0;
        int unread = 0;
        EXPECT_TRUE(pollUntil([&] {
            return (writer < 0 || (::ioctl(writer, FIONREAD, &unread) == 0 && unread == 0)) &&
                   isOurs(pid) && (!handled || catches(pid, c.signal)) && isAWait(blockedIn(pid));
        })) << unread
            << " bytes unread; " << slurp("err.txt");
        ::kill(pid, c.signal);
        int wstatus = 0;
        const bool ended = pollUntil([&] { return ::waitpid(pid, &wstatus, WNOHANG) == pid; });
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
        }
        EXPECT_TRUE(ended) << "still running " << kWaitLimit.count() << " ms after the signal";
        if (ended) {
            EXPECT_EQ(shellStatus(wstatus), c.status) << slurp("err.txt");
        }
        EXPECT_FALSE(exists(link));
        if (writer >= 0) ::close(writer);
        ::unlink(fifo.c_str());
    }
}

}  // namespace
}  // namespace e2e
