// rtty-demod-bench: the benchmark's helper. Subcommands:
//   text N SEED              a random text of N characters (words, figures, line ends)
//   score TEXT CODES [bits] [unshift]
//                            code and text error rates of received codes against TEXT;
//                            "bits" reads minimodem's --binary-output ('0'/'1', 5 a code),
//                            "unshift" shows them with unshift on space (for a sender
//                            that relies on it, such as minimodem --tx)
//   latency                  how late characters leave the demodulator core after the
//                            end of their stop element, audio fed in 10 ms blocks
//   band                     the cost of ten signals decoded at once (--band's core) on
//                            a minute of 48 kHz audio, and how many it found
//   noisy IN OUT EBN0 BAUD SEED
//                            another program's recording (minimodem --tx) with white
//                            noise of that Eb/N0 added, Eb from the file's own power
// The text error rate is the edit distance between the text sent and the text baud
// shows from the codes (letters and figures shifts, no unshift on space), over the
// length of the text sent; the code error rate the same over the codes.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "demod/band/band.hpp"
#include "demod/demodulator.hpp"
#include "line/ita2_decoder.hpp"
#include "line/ita2_encoder.hpp"
#include "sim/edit_distance.hpp"
#include "sim/fsk_audio.hpp"
#include "sim/plain_text.hpp"

namespace {

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using sim::editDistance;

// What baud shows from the codes: the decoder's text, a line end counted once (its LF)
// and the bell, which shows nothing, left out; with unshift, as baud --unshift-on-space.
std::string shown(const std::vector<std::uint8_t>& codes, bool unshift) {
    std::string out = line::ita2Text(codes, unshift);
    std::erase_if(out, [](char c) { return c == '\r' || c == '\a'; });
    return out;
}

std::string makeText(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::string out;
    int column = 0;
    while (static_cast<int>(out.size()) < n) {
        std::string word;
        if (random() % 6 == 0) {
            const int len = 2 + static_cast<int>(random() % 4);
            for (int i = 0; i < len; ++i) word += static_cast<char>('0' + random() % 10);
        } else {
            const int len = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < len; ++i) word += static_cast<char>('A' + random() % 26);
        }
        if (column + static_cast<int>(word.size()) > 64) {
            out += '\n';
            column = 0;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out += word;
        column += static_cast<int>(word.size());
    }
    out.resize(static_cast<std::size_t>(n));
    out += '\n';
    return out;
}

int text(int n, unsigned seed) {
    const std::string out = makeText(n, seed);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int score(const char* textPath, const char* codesPath, bool bits, bool unshift) {
    line::Ita2Encoder encoder;
    const std::string lines = sim::withCrLf(sim::plainText(slurp(textPath)));
    const std::vector<std::uint8_t> sent = encoder.encode(lines);
    const std::string raw = slurp(codesPath);
    std::vector<std::uint8_t> got;
    if (bits) {
        int value = 0, count = 0;
        for (char ch : raw) {
            if (ch != '0' && ch != '1') continue;
            value |= (ch - '0') << count;
            if (++count == 5) {
                got.push_back(static_cast<std::uint8_t>(value));
                value = count = 0;
            }
        }
    } else {
        got.assign(raw.begin(), raw.end());
    }
    const std::string want = shown(sent, false), have = shown(got, unshift);
    std::printf("%zu %zu %zu %zu %zu\n", sent.size(), editDistance(sent, got), want.size(),
                editDistance(want, have), got.size());
    return 0;
}

// How late each character leaves the core after the end of its stop element, over the
// benchmark's signals, weak ones included: each condition at each Eb/N0, one text of
// 1000 characters at 48 kHz, fed in 10 ms blocks. A character is timed from the end of
// the sent stop element nearest to where the core says its stop ended (a character
// the noise made up, from where the core says it ended).
struct Condition {
    const char* name;
    double offsetHz, baudErrorPercent, fadingHz;
    int highestDb;
};

void timeOne(const Condition& c, int ebn0, std::vector<double>& lateness) {
    line::Ita2Encoder encoder;
    const auto codes =
        encoder.encode(sim::withCrLf(sim::plainText(makeText(1000, static_cast<unsigned>(ebn0)))));
    sim::FskSettings s;
    s.sampleRate = 48000;
    s.ebn0Db = ebn0;
    s.offsetHz = c.offsetHz;
    s.baudErrorPercent = c.baudErrorPercent;
    s.fadingHz = c.fadingHz;
    s.seed = static_cast<std::uint64_t>(ebn0) * 7 + 3;
    const auto audio = sim::makeFskAudio(codes, s);
    demod::Settings d;
    d.sampleRate = s.sampleRate;
    demod::Demodulator dm(d);
    std::vector<demod::Received> out;
    const std::size_t block = 480;
    for (std::size_t at = 0; at < audio.samples.size(); at += block) {
        const std::size_t n = std::min(block, audio.samples.size() - at);
        const std::size_t before = out.size();
        dm.process(std::span(audio.samples).subspan(at, n), out);
        for (std::size_t i = before; i < out.size(); ++i) {
            std::int64_t end = out[i].stopEnd;
            auto near = std::lower_bound(audio.stopEnds.begin(), audio.stopEnds.end(), end);
            const std::int64_t half = static_cast<std::int64_t>(s.sampleRate * 0.08);
            if (near != audio.stopEnds.end() && *near - end < half) end = *near;
            if (near != audio.stopEnds.begin() && end - *(near - 1) < half) end = *(near - 1);
            lateness.push_back(static_cast<double>(static_cast<std::int64_t>(at + n) - end) /
                               s.sampleRate);
        }
    }
}

void printLateness(const char* what, std::vector<double>& lateness) {
    std::sort(lateness.begin(), lateness.end());
    if (lateness.empty()) return;
    std::printf("%-22s %6zu characters: median %.3f s, 99 %% %.3f s, worst %.3f s\n", what,
                lateness.size(), lateness[lateness.size() / 2],
                lateness[lateness.size() * 99 / 100], lateness.back());
}

int latency() {
    constexpr Condition kConditions[] = {
        {"white", 0, 0, 0, 16},  {"offset+30", 30, 0, 0, 16}, {"offset-50", -50, 0, 0, 16},
        {"baud+2", 0, 2, 0, 16}, {"baud-2", 0, -2, 0, 16},    {"fading", 0, 0, 1, 30},
    };
    // One thread a condition.
    std::vector<std::future<std::vector<double>>> runs;
    for (const Condition& c : kConditions)
        for (int ebn0 = 4; ebn0 <= c.highestDb; ebn0 += 2)
            runs.push_back(std::async(std::launch::async, [&c, ebn0] {
                std::vector<double> one;
                timeOne(c, ebn0, one);
                return one;
            }));
    std::vector<double> all, weak;
    std::size_t run = 0;
    for (const Condition& c : kConditions)
        for (int ebn0 = 4; ebn0 <= c.highestDb; ebn0 += 2) {
            const std::vector<double> one = runs[run++].get();
            all.insert(all.end(), one.begin(), one.end());
            if (ebn0 <= 10) weak.insert(weak.end(), one.begin(), one.end());
        }
    printLateness("all signals", all);
    printLateness("Eb/N0 4 to 10 dB", weak);
    return all.empty() || all.back() > 0.3 ? 1 : 0;
}

}  // namespace

// Ten signals 270 Hz apart across 200 to 3000 Hz (170 Hz shift, rates 45.45 to 75, 0 to
// -9 dB) in white noise, a minute at 48 kHz, through the band's core in 20 ms blocks:
// the processor time it takes over the audio's length, and the texts it found whole.
int band() {
    struct Signal {
        double mark, shift, baud, levelDb;
    };
    constexpr Signal kSignals[] = {
        {250, 170, 45.45, 0},   {520, 170, 50, -1},     {790, 170, 75, -2},  {1060, 170, 45.45, -3},
        {1330, 170, 56.88, -4}, {1600, 170, 45.45, -5}, {1870, 170, 50, -6}, {2140, 170, 75, -7},
        {2410, 170, 45.45, -8}, {2680, 170, 50, -9},
    };
    constexpr double kRate = 48000, kSeconds = 60;
    std::vector<float> mix(static_cast<std::size_t>(kRate * kSeconds));
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        const Signal& g = kSignals[i];
        line::Ita2Encoder encoder;
        texts.push_back(makeText(static_cast<int>(g.baud * kSeconds / 8), unsigned(i + 1)));
        sim::FskSettings f;
        f.sampleRate = kRate;
        f.baud = g.baud;
        f.mark = g.mark;
        f.shift = g.shift;
        f.leadSeconds = 0.2 * double(i);
        f.seed = i + 1;
        const auto audio = sim::makeFskAudio(encoder.encode(texts.back()), f);
        const float gain = static_cast<float>(std::pow(10, g.levelDb / 20));
        for (std::size_t k = 0; k < std::min(audio.samples.size(), mix.size()); ++k)
            mix[k] += gain * audio.samples[k];
    }
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 0.01f);
    for (float& v : mix) v += noise(random);

    demod::band::BandSettings settings;
    settings.sampleRate = kRate;
    demod::band::Band b(settings);
    const std::size_t block = static_cast<std::size_t>(kRate / 50);
    const std::clock_t start = std::clock();
    for (std::size_t i = 0; i < mix.size(); i += block)
        b.push(std::span(mix).subspan(i, std::min(block, mix.size() - i)));
    const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    b.finish();
    std::size_t decoding = 0, errors = 0, sent = 0;
    std::string where;
    for (const auto& c : b.channels()) {
        decoding += c->settled ? 1 : 0;
        where += " " + std::to_string(std::lround(c->mark)) + "/" +
                 std::to_string(std::lround(c->baud()));
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            if (std::fabs(kSignals[i].mark - c->mark) > 10) continue;
            // what was sent within the minute, against what the channel shows
            std::string got = c->text;
            std::erase(got, '\r');
            const std::string want = texts[i].substr(0, std::min(texts[i].size(), got.size()));
            errors += editDistance(want, got);
            sent += want.size();
        }
    }
    std::printf(
        "Ten signals at once at 48 kHz (--band), %.0f s of audio: %.2f s CPU = %.1f %% of one "
        "core; %zu channels held, %zu decoding (mark/baud:%s), text error rate %.2f %%\n",
        kSeconds, cpu, 100 * cpu / kSeconds, b.channels().size(), decoding, where.c_str(),
        sent > 0 ? 100.0 * double(errors) / double(sent) : 100.0);
    return 0;
}

// White Gaussian noise of an exact Eb/N0 added to a recording of tones: its mean power
// (the tones' A^2 / 2) over the baud is Eb; the noise's variance N0 fs / 2. Written as
// a 16-bit WAV, scaled down together so that nothing clips.
int noisy(const char* in, const char* out, double ebn0Db, double baud, unsigned seed) {
    SF_INFO info{};
    SNDFILE* file = sf_open(in, SFM_READ, &info);
    if (!file || info.channels != 1) {
        std::fprintf(stderr, "rtty-demod-bench: cannot read %s as mono\n", in);
        return 1;
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    double power = 0;
    for (float v : samples) power += double(v) * v;
    power /= double(std::max<std::size_t>(samples.size(), 1));
    const double n0 = power / baud / std::pow(10.0, ebn0Db / 10);
    const double sigma = std::sqrt(n0 * info.samplerate / 2);
    const double scale = 0.1 / std::sqrt(power + sigma * sigma);
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal;
    for (float& v : samples) v = static_cast<float>((v + sigma * normal(random)) * scale);
    SF_INFO outInfo{};
    outInfo.samplerate = info.samplerate;
    outInfo.channels = 1;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* written = sf_open(out, SFM_WRITE, &outInfo);
    if (!written) return 1;
    sf_writef_float(written, samples.data(), static_cast<sf_count_t>(samples.size()));
    return sf_close(written) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "text" && argc == 4)
        return text(std::atoi(argv[2]), static_cast<unsigned>(std::atoi(argv[3])));
    if (what == "score" && argc >= 4) {
        bool bits = false, unshift = false;
        for (int i = 4; i < argc; ++i) {
            bits = bits || std::string(argv[i]) == "bits";
            unshift = unshift || std::string(argv[i]) == "unshift";
        }
        return score(argv[2], argv[3], bits, unshift);
    }
    if (what == "latency") return latency();
    if (what == "band") return band();
    if (what == "noisy" && argc == 7)
        return noisy(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]),
                     static_cast<unsigned>(std::atoi(argv[6])));
    std::fprintf(
        stderr,
        "usage: rtty-demod-bench text N SEED | score TEXT CODES [bits] [unshift] | latency | "
        "noisy IN OUT EBN0 BAUD SEED | band\n");
    return 2;
}
