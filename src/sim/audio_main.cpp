// rtty-sim --audio OUT: phase-continuous FSK of a text, with noise of an exact Eb/N0,
// a tuning offset, a baud error and selective fading, written as a 16-bit WAV file
// through libsndfile, or as raw 16-bit little-endian samples to standard output ("-").
#include "sim/audio_main.hpp"

#include <getopt.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "baudot/ita2.hpp"
#include "sim/fsk_audio.hpp"
#include "sim/ita2_encoder.hpp"
#include "sim/plain_text.hpp"
#include "sim/sample_text.hpp"

namespace sim {

namespace {

constexpr const char* kAudioUsage = R"(Usage: rtty-sim --audio=OUT [OPTION]... [FILE | -]
Makes the audio of a text, as a receiver would give it: phase-continuous FSK of the
ITA2 codes (or ASCII frames with --ascii), as a 16-bit mono WAV file OUT, or raw
signed 16-bit little-endian samples on standard output when OUT is "-". The text is
FILE, standard input for "-", or the built-in sample. One second of mark comes before
and after it.

Options:
      --audio=OUT        the sound file to write ("-": raw samples on standard output)
      --ascii            ASCII frames: 110 baud 8N2, or 300 baud 7E2 (--baud 300)
      --baud=RATE        45.45 (default), 50, 56.88, 75; 110 (default with --ascii), 300
      --rate=HZ          sample rate (default 48000)
      --mark=HZ          mark tone (default 2125)
      --shift=HZ         space = mark + shift (default 170)
      --ebn0=DB          white noise of this Eb/N0 (the energy of one element over the
                         noise density); the SNR in 3 kHz is Eb/N0 + 10 log10(baud/3000)
      --noise-only       the noise alone (of --ebn0, or 10 dB), no tones
      --offset=HZ        both tones moved by HZ
      --baud-error=PCT   sent PCT percent fast (or slow, negative)
      --fading=HZ        mark and space fading independently (Rayleigh) at about HZ
      --seed=N           of the noise and the fading (default 1)
  -h, --help             show this help and exit
)";

// Accepts the text only when strtod uses all of it: "" and "12x" fail, "1e999" fails through
// errno, and "inf" or "nan" through isfinite. errno is cleared first because strtod leaves it
// alone on success. out is written even when the result is false.
bool number(const char* text, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && std::isfinite(out);
}

// Gives exit status 2, for mistakes on the command line; runAudio returns 1 when a file cannot be
// read or written.
int usageError() {
    std::fprintf(stderr, "Try 'rtty-sim --help' for more information.\n");
    return 2;
}

// Converts all the samples first, then writes the bytes in as many calls as standard output needs.
// No samples means no write and a true result.
bool writeRaw(const std::vector<float>& samples) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (float s : samples) {
        // Clamping comes before scaling, so the result stays within -32767 to 32767 and fits 16
        // bits. For example 0.5 gives 16383.5, which lround takes to 16384.
        const auto v =
            static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        // The low byte goes first whatever the host's own byte order: 16384 (0x4000) becomes 00
        // 40.
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A pipe may take only part of the bytes, so done marks where the next call goes on.
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        // A signal that interrupts the call before anything is written is no failure; the same
        // bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, otherwise the loop could repeat without getting further.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // There is no handle after a failed open, so the reason is asked for with a null one.
        std::fprintf(stderr, "rtty-sim: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // Makes libsndfile limit values beyond full scale when it converts floats to 16 bits, instead
    // of letting them wrap to the opposite sign.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t n =
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // With one channel a frame is one sample, so the two counts compare directly.
    const bool ok = n == static_cast<sf_count_t>(samples.size());
    if (!ok) std::fprintf(stderr, "rtty-sim: writing %s: %s\n", path.c_str(), sf_strerror(file));
    // sf_close stands first in the test so that the file is closed after a short write as well; an
    // error on closing also makes the result false.
    return sf_close(file) == 0 && ok;
}

}  // namespace

int runAudio(int argc, char** argv) {
    enum : int {
        // The values start above the range of a character, so none can be mistaken for 'h' or for
        // the '?' that getopt_long returns on an error.
        kAudio = 256,
        kAscii,
        kBaud,
        kRate,
        kMark,
        kShift,
        kEbn0,
        kNoise,
        kOffset,
        kBaudError,
        kFading,
        kSeed
    };
    static const option table[] = {
        {"audio", required_argument, nullptr, kAudio},
        {"ascii", no_argument, nullptr, kAscii},
        {"baud", required_argument, nullptr, kBaud},
        {"rate", required_argument, nullptr, kRate},
        {"mark", required_argument, nullptr, kMark},
        {"shift", required_argument, nullptr, kShift},
        {"ebn0", required_argument, nullptr, kEbn0},
        {"noise-only", no_argument, nullptr, kNoise},
        {"offset", required_argument, nullptr, kOffset},
        {"baud-error", required_argument, nullptr, kBaudError},
        {"fading", required_argument, nullptr, kFading},
        {"seed", required_argument, nullptr, kSeed},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    FskSettings s;
    std::string out;
    bool ascii = false;
    double baud = 0;
    int c;
    // getopt_long keeps its position in this global; setting it to 1 scans argv from its first
    // argument even if it was scanned before.
    optind = 1;
    while ((c = getopt_long(argc, argv, "h", table, nullptr)) != -1) {
        double v = 0;
        // Options without an argument leave optarg null, so they must not reach number(). The
        // comparison leaves out --audio, --ascii, 'h' and '?', which lie below kBaud; --noise-only
        // lies above it and is excluded by name.
        const bool needsNumber = c >= kBaud && c != kNoise && c != kAscii;
        if (needsNumber && !number(optarg, v)) {
            std::fprintf(stderr, "rtty-sim: invalid number '%s'\n", optarg);
            return usageError();
        }
        switch (c) {
            case kAudio:
                out = optarg;
                break;
            case kAscii:
                ascii = true;
                break;
            case kBaud:
                baud = v;
                break;
            case kRate:
                s.sampleRate = v;
                break;
            case kMark:
                s.mark = v;
                break;
            case kShift:
                s.shift = v;
                break;
            case kEbn0:
                s.ebn0Db = v;
                break;
            case kNoise:
                s.noiseOnly = true;
                break;
            case kOffset:
                s.offsetHz = v;
                break;
            case kBaudError:
                s.baudErrorPercent = v;
                break;
            case kFading:
                s.fadingHz = v;
                break;
            case kSeed:
                s.seed = static_cast<std::uint64_t>(v);
                break;
            case 'h':
                std::fputs(kAudioUsage, stdout);
                return 0;
            // getopt_long has already printed what was wrong with the option, so only the hint
            // follows.
            default:
                return usageError();
        }
    }
    if (s.sampleRate < 8000 || s.sampleRate > 192000) {
        std::fprintf(stderr, "rtty-sim: unsupported sample rate %g Hz (8000 to 192000)\n",
                     s.sampleRate);
        return usageError();
    }
    // Zero stands for a rate not given. The default is chosen after the loop because --ascii may
    // come before or after the other options.
    if (baud == 0) baud = ascii ? 110 : 45.45;
    // The ASCII rate alone decides the format: 300 baud carries seven bits and even parity, 110
    // baud carries eight bits without it.
    const bool parity = ascii && std::fabs(baud - 300) < 0.01;
    // Rates with a fraction have no exact binary value, so they match within 0.01: 45.455 passes
    // as 45.45. The rate as typed, not the nominal one, goes into the settings.
    if (ascii ? !(std::fabs(baud - 110) < 0.01 || parity)
              : !(std::fabs(baud - 45.45) < 0.01 || baud == 50 || std::fabs(baud - 56.88) < 0.01 ||
                  baud == 75)) {
        std::fprintf(stderr, "rtty-sim: no %s line at %g baud\n", ascii ? "ASCII" : "ITA2", baud);
        return usageError();
    }
    s.baud = baud;
    // ASCII has 8 data bits with parity too, since the parity bit is put into bit 7 of each code.
    // With the start element a frame is 1 + 8 + 2 = 11 elements, or 0.1 s at 110 baud; an ITA2
    // frame is 1 + 5 + 1.5 = 7.5.
    s.dataBits = ascii ? 8 : 5;
    s.stopElements = ascii ? 2 : 1.5;

    std::string text(kSampleText);
    // optind now points at the first argument that is not an option. It replaces the sample text;
    // arguments after it are not read.
    if (optind < argc) {
        const std::string file = argv[optind];
        std::ostringstream all;
        if (file == "-") {
            all << std::cin.rdbuf();
        } else {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "rtty-sim: cannot read %s: %s\n", file.c_str(),
                             std::strerror(errno));
                return 1;
            }
            all << in.rdbuf();
        }
        text = all.str();
    }
    const std::string lines = withCrLf(plainText(text));
    std::vector<std::uint8_t> codes;
    if (ascii) {
        for (char ch : lines) {
            auto byte = static_cast<std::uint8_t>(ch);
            // Even parity: bit 7 is set when the low seven bits hold an odd number of ones. 'C'
            // (0x43) has three and becomes 0xC3; 'A' (0x41) has two and stays 0x41. makeFskAudio
            // sends bit 0 first, so the parity bit goes last, just before the stop elements.
            if (parity)
                byte = static_cast<std::uint8_t>((byte & 0x7F) |
                                                 ((std::popcount(byte & 0x7Fu) & 1) << 7));
            codes.push_back(byte);
        }
    } else {
        Ita2Encoder encoder;
        codes = encoder.encode(lines);
    }
    const FskAudio audio = makeFskAudio(codes, s);
    // The WAV header takes a whole number of hertz, so the rate is rounded there, while the audio
    // was made with the rate as given.
    const bool ok = out == "-"
                        ? writeRaw(audio.samples)
                        : writeWav(out, audio.samples, static_cast<int>(std::lround(s.sampleRate)));
    return ok ? 0 : 1;
}

}  // namespace sim
