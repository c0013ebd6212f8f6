// rtty-demod --band --report on a mix of five signals from another program's
// transmitter (minimodem --tx; the simulator's when it is not installed): every text
// found, each with a text error rate at most 1 % above that of the same signal alone
// in the same noise; a noise-only input lists nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "line/ita2_encoder.hpp"
#include "sim/edit_distance.hpp"
#include "sim/fsk_audio.hpp"
#include "support/temp_dir.hpp"
#include "tmux_session.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;

const std::string kDemod = std::string(RTTY_BIN_DIR) + "/rtty-demod";
const std::string kBaud = std::string(RTTY_BIN_DIR) + "/baud";
constexpr double kRate = 8000;

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run(const std::string& command) {
    const int s = std::system(command.c_str());
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
}

bool haveMinimodem() { return run("command -v minimodem > /dev/null 2>&1") == 0; }

std::uint32_t word(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}

// The samples of a mono WAV file of 16-bit or float samples; empty when it is none.
std::vector<float> readWav(const std::string& path) {
    const std::string b = slurp(path);
    std::vector<float> out;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0) return out;
    int format = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = std::min<std::size_t>(word(b, at + 4, 4), b.size() - at - 8);
        if (id == "fmt ") {
            format = int(word(b, at + 8, 2));
            bits = int(word(b, at + 22, 2));
        } else if (id == "data") {
            for (std::size_t i = at + 8; i + std::size_t(bits / 8) <= at + 8 + size;
                 i += std::size_t(bits / 8)) {
                if (format == 1 && bits == 16)
                    out.push_back(float(std::int16_t(word(b, i, 2))) / 32768.0f);
                else if (format == 3 && bits == 32) {
                    const std::uint32_t u = word(b, i, 4);
                    float f = 0;
                    std::memcpy(&f, &u, sizeof f);
                    out.push_back(f);
                }
            }
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

void writeWav(const std::string& path, const std::vector<float>& samples) {
    auto put = [](std::string& o, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto size = static_cast<std::uint32_t>(samples.size() * 2);
    std::string o = "RIFF";
    put(o, 36 + size, 4);
    o += "WAVEfmt ";
    put(o, 16, 4);
    put(o, 1, 2);
    put(o, 1, 2);
    put(o, std::uint32_t(kRate), 4);
    put(o, std::uint32_t(kRate * 2), 4);
    put(o, 2, 2);
    put(o, 16, 2);
    o += "data";
    put(o, size, 4);
    for (float v : samples)
        put(o,
            std::uint32_t(
                std::uint16_t(std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)))),
            2);
    std::ofstream(path, std::ios::binary) << o;
}

using sim::editDistance;

struct Signal {
    double mark, shift;
    const char* baud;
    double levelDb;
    double startSeconds;
};

// Five signals: shifts 170, 425 and 850, rates 45.45, 50 and 75, at least 200 Hz apart,
// from 0 to -10 dB, each starting at its own time.
constexpr Signal kSignals[] = {
    {300, 170, "45.45", 0, 0.0},    {670, 425, "50", -3, 1.5},  {1295, 170, "75", -6, 0.7},
    {1665, 850, "45.45", -10, 2.2}, {2715, 170, "50", -8, 3.0},
};

// A stretch of the project's own notes as a teleprinter sends it: upper case, one line
// end as one blank in the report.
std::string textFor(int i) {
    const std::string notes =
        slurp(std::string(RTTY_TEST_DATA) + (i % 2 ? "/station_notes.txt" : "/teletype_notes.txt"));
    std::string t = notes.substr(std::size_t(200 + 450 * i), 400);
    std::string out;
    for (char c : t) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            std::string(" \n-?:().,'=/+").find(u) != std::string::npos)
            out.push_back(u);
    }
    return out;
}

// What the report shows of a text: line ends as blanks.
std::string shown(std::string t) {
    std::replace(t.begin(), t.end(), '\n', ' ');
    return t;
}

// One signal's audio at unit level: minimodem's, or the simulator's.
std::vector<float> signalAudio(const Signal& s, const std::string& text, int i) {
    if (haveMinimodem()) {
        const std::string txt = "t" + std::to_string(i) + ".txt",
                          wav = "t" + std::to_string(i) + ".wav";
        std::ofstream(txt) << text;
        char cmd[256];
        std::snprintf(cmd, sizeof cmd,
                      "minimodem --tx -q -f %s -R %.0f -M %.1f -S %.1f %s --baudot < %s",
                      wav.c_str(), kRate, s.mark, s.mark + s.shift, s.baud, txt.c_str());
        EXPECT_EQ(run(cmd), 0);
        return readWav(wav);
    }
    sim::FskSettings f;
    f.sampleRate = kRate;
    f.baud = std::atof(s.baud);
    f.mark = s.mark;
    f.shift = s.shift;
    f.seed = static_cast<std::uint64_t>(i + 1);
    line::Ita2Encoder encoder;
    auto audio = sim::makeFskAudio(encoder.encode(text), f).samples;
    for (float& v : audio) v *= 5;  // to minimodem's level
    return audio;
}

struct Line {
    double mark = 0;
    std::string text;
};

std::vector<Line> report(const std::string& wav) {
    const std::string out = "report.txt";
    EXPECT_EQ(run(kDemod + " --band --report" + (haveMinimodem() ? " --unshift-on-space " : " ") +
                  wav + " > " + out),
              0);
    std::vector<Line> lines;
    std::istringstream in(slurp(out));
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#') continue;
        std::size_t at = 0;
        for (int field = 0; field < 7 && at != std::string::npos; ++field) at = l.find(' ', at + 1);
        Line r;
        r.mark = std::atof(l.c_str());
        r.text = at == std::string::npos ? "" : l.substr(at + 1);
        lines.push_back(r);
    }
    return lines;
}

// The error rate of the text sent as the report line nearest its mark shows it; 1 when
// no line is there.
double errorRate(const std::vector<Line>& lines, const Signal& s, const std::string& sent) {
    for (const Line& l : lines)
        if (std::fabs(l.mark - s.mark) <= 10)
            return double(editDistance(shown(sent), l.text)) / double(sent.size());
    return 1;
}

// The five signals' audio, each placed at its start and level, and the noise; the mix of
// all written to mix.wav.
struct Mix {
    std::vector<std::vector<float>> tracks;
    std::vector<std::string> texts;
    std::vector<float> noise;
};

Mix makeMix() {
    Mix m;
    std::size_t length = 0;
    for (int i = 0; i < 5; ++i) {
        m.texts.push_back(textFor(i));
        auto audio = signalAudio(kSignals[i], m.texts.back(), i);
        EXPECT_FALSE(audio.empty());
        const float gain = 0.15f * static_cast<float>(std::pow(10, kSignals[i].levelDb / 20));
        std::vector<float> placed(static_cast<std::size_t>(kSignals[i].startSeconds * kRate), 0.0f);
        for (float v : audio) placed.push_back(gain * v);
        length = std::max(length, placed.size());
        m.tracks.push_back(std::move(placed));
    }
    length += static_cast<std::size_t>(2 * kRate);
    m.noise.resize(length);
    std::mt19937 random(11);
    std::normal_distribution<float> gauss(0, 0.03f);
    for (float& v : m.noise) v = gauss(random);
    std::vector<float> mix = m.noise;
    for (const auto& t : m.tracks)
        for (std::size_t k = 0; k < t.size(); ++k) mix[k] += t[k];
    writeWav("mix.wav", mix);
    return m;
}

TEST(RttyDemodBand, ReportsEverySignalOfAMixAsWellAsAlone) {
    TempDir dir;
    const Mix m = makeMix();
    const auto& tracks = m.tracks;
    const auto& texts = m.texts;
    const auto& noise = m.noise;
    const auto mixed = report("mix.wav");
    const std::string mixReport = slurp("report.txt");
    EXPECT_EQ(mixed.size(), 5u) << mixReport;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(kSignals[i].mark);
        std::vector<float> alone = noise;
        for (std::size_t k = 0; k < tracks[std::size_t(i)].size(); ++k)
            alone[k] += tracks[std::size_t(i)][k];
        writeWav("alone.wav", alone);
        const double aloneRate = errorRate(report("alone.wav"), kSignals[i], texts[std::size_t(i)]);
        const double mixRate = errorRate(mixed, kSignals[i], texts[std::size_t(i)]);
        std::printf("%.0f Hz: text error rate %.2f %% alone, %.2f %% in the mix\n",
                    kSignals[i].mark, 100 * aloneRate, 100 * mixRate);
        EXPECT_LT(aloneRate, 0.2) << slurp("report.txt");
        EXPECT_LE(mixRate, aloneRate + 0.01) << "alone:\n"
                                             << slurp("report.txt") << "in the mix:\n"
                                             << mixReport;
    }
}

TEST(RttyDemodBand, NoiseAloneListsNothing) {
    TempDir dir;
    std::vector<float> noise(static_cast<std::size_t>(30 * kRate));
    std::mt19937 random(12);
    std::normal_distribution<float> gauss(0, 0.1f);
    for (float& v : noise) v = gauss(random);
    writeWav("noise.wav", noise);
    EXPECT_TRUE(report("noise.wav").empty()) << slurp("report.txt");
    EXPECT_EQ(slurp("report.txt"), "# mark space shift baud stop snr flag text\n");
}

// Twelve characters of a text from `from` on that stay on one line.
std::string fragment(const std::string& text, std::size_t from) {
    while (from + 12 < text.size() && text.substr(from, 12).find('\n') != std::string::npos) ++from;
    return text.substr(from, 12);
}

// The display's column of a frequency in the default span (200 to 3000 Hz over 80).
int columnOf(double hz) { return 1 + static_cast<int>((hz - 200) / 2800 * 80); }

// The display on a terminal of 80x24 and of 132x43: the 80 columns and 24 rows drawn at
// its top left, nothing beyond them, a marker (the signal's number) above each mark and
// space, and each signal on its line of the list.
TEST(RttyDemodBand, TheDisplayFitsAndMarksEverySignal) {
    TempDir dir;
    makeMix();
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{80, 24}, Size{132, 43}}) {
        SCOPED_TRACE(size.width);
        SessionOptions o;
        o.workingDirectory = dir.path().string();
        o.width = size.width;
        o.height = size.height;
        TmuxSession s(
            "exec " + shellQuote(kDemod) + " --band --unshift-on-space --link com1 mix.wav", o);
        ASSERT_TRUE(s.started()) << s.error();
        const auto shown = s.waitFor(
            [](const Capture& c) { return c.row(1).find("5 signals") != std::string::npos; }, 20s);
        ASSERT_TRUE(shown) << s.capture().text();
        const Capture c = s.capture();
        EXPECT_NE(c.row(24).find("q Esc end"), std::string::npos) << c.text();
        for (int r = 1; r <= size.height && size.width > 80; ++r) {
            EXPECT_EQ(c.row(r, 81).find_first_not_of(' '), std::string::npos) << r;
        }
        for (int r = 25; r <= size.height; ++r) {
            EXPECT_EQ(c.row(r).find_first_not_of(' '), std::string::npos) << r;
        }
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(kSignals[i].mark);
            const std::string n = std::to_string(i + 1);
            EXPECT_EQ(c.cell(3, columnOf(kSignals[i].mark)).text, n) << c.row(3);
            EXPECT_EQ(c.cell(3, columnOf(kSignals[i].mark + kSignals[i].shift)).text, n)
                << c.row(3);
            char mark[16];
            std::snprintf(mark, sizeof mark, "%.0f", kSignals[i].mark);
            EXPECT_NE(c.row(14 + i).find(" " + n + " "), std::string::npos) << c.text();
            EXPECT_NEAR(std::atof(c.row(14 + i, 4, 10).c_str()), kSignals[i].mark, 5) << c.text();
        }
        ASSERT_TRUE(s.sendKeys({"q"}));
        const auto ended = s.waitExit();
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 0);
    }
}

// A signal chosen by its number is played on the line: baud, on the display's link,
// shows that signal's text and no other's.
TEST(RttyDemodBand, TheSignalChosenByNumberReachesBaud) {
    TempDir dir;
    const Mix m = makeMix();
    SessionOptions o;
    o.workingDirectory = dir.path().string();
    o.width = 80;
    o.height = 24;
    TmuxSession display(
        "exec " + shellQuote(kDemod) + " --band --unshift-on-space --link com1 mix.wav", o);
    ASSERT_TRUE(display.started()) << display.error();
    ASSERT_TRUE(display.waitForText("5 signals", 20s)) << display.capture().text();
    SessionOptions b;
    b.workingDirectory = dir.path().string();
    b.environment = {{"RTTY_COM1", (dir.path() / "com1").string()}};
    // minimodem --tx sends no letters shift after a blank in figures
    TmuxSession terminal(shellQuote(kBaud) + (haveMinimodem() ? " --unshift-on-space" : ""), b);
    ASSERT_TRUE(terminal.started()) << terminal.error();
    ASSERT_TRUE(terminal.waitForText("Chrx=>")) << terminal.capture().text();
    ASSERT_TRUE(terminal.sendKeys({"F10"}));
    // the fourth: 1665 Hz, 850 Hz shift, the weakest
    ASSERT_TRUE(display.sendKeys({"4"}));
    const std::string words = fragment(m.texts[3], 120);
    const auto got = terminal.waitFor([&](const Capture& c) { return c.contains(words); }, 30s);
    ASSERT_TRUE(got) << "waiting for " << words << "\n" << terminal.capture().text();
    for (int other : {0, 1, 2, 4})
        EXPECT_FALSE(got->contains(fragment(m.texts[std::size_t(other)], 100))) << got->text();
    // the list marks the one played
    EXPECT_EQ(display.capture().cell(17, 1).text, "\u25BA") << display.capture().text();
}

}  // namespace
}  // namespace e2e
