// rtty-sim --audio OUT: phase-continuous FSK of a text, with noise of an exact Eb/N0,
// a tuning offset, a baud error, selective fading, any stop length, idle mark between
// characters, keying bias and a weaker space tone, written as a 16-bit WAV file
// through libsndfile, or as raw 16-bit little-endian samples to standard output ("-").
#include "apps/rtty_sim_audio.hpp"

#include <sndfile.h>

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

#include "cli/command_line.hpp"
#include "line/ita2.hpp"
#include "line/ita2_encoder.hpp"
#include "line/speed_table.hpp"
#include "platform/posix/fd_io.hpp"
#include "sim/fsk_audio.hpp"
#include "sim/plain_text.hpp"

namespace sim {

namespace {

// The texts are raw strings, so their line breaks and spaces print as they stand. The 18.2 dB
// comes from 10 log10(45.45 / 3000) = -18.2, so the example's --ebn0=12 is an SNR of about -6.2 dB
// in 3 kHz.
const cli::Program kAudioProgram{
    .name = "rtty-sim",
    .operands = "--audio=OUT [FILE | -]",
    .summary = R"(Make the audio of a text, as a receiver would give it: phase-continuous FSK of
the ITA2 codes (or ASCII frames with --ascii), as a 16-bit mono WAV file OUT,
or raw signed 16-bit little-endian samples on standard output when OUT is "-".
The text is FILE, standard input for "-", or the built-in sample. One second of
mark comes before and after it.)",
    .epilogue = R"(Eb/N0 is the energy of one element over the noise density; the SNR in 3 kHz is
Eb/N0 + 10 log10(baud / 3000), 18.2 dB lower at 45.45 baud.

Example, a noisy recording decoded into baud:
  rtty-sim --audio=/tmp/rtty.wav --ebn0=12
  rtty-demod --link /tmp/com1 /tmp/rtty.wav
)",
    .maxOperands = 1,
};

// The samples on standard output; false, told, when they cannot all be written.
bool writeRaw(const std::vector<float>& samples) {
    // Builds all the bytes in memory first, two for each sample, and hands them over in one call.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (float s : samples) {
        // The clamp comes before the scaling, because a sample of 1.2 would give 39320, more than
        // 16 bits hold. Full scale is the same both ways: 1.0 becomes 32767 and -1.0 becomes
        // -32767.
        const auto v =
            static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        // Low byte first, taken by shifts, so the output is little-endian whatever the byte order
        // of the machine.
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    // The result is 0 on success and otherwise the error number itself, which is why strerror gets
    // it and not errno.
    if (const int failed = platform::posix::writeAll(STDOUT_FILENO, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "rtty-sim: cannot write the samples to standard output: %s\n",
                     std::strerror(failed));
        return false;
    }
    return true;
}

// Writes the samples as a mono WAV file; false, told, when it cannot be opened or takes fewer
// samples than given, and false when closing fails.
bool writeWav(const std::string& path, const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // There is no handle after a failed open, so libsndfile is asked for its last general
        // error with a null one.
        std::fprintf(stderr, "rtty-sim: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // Without clipping, libsndfile lets a float beyond full scale wrap round to the other sign,
    // which would be heard as a loud click. It must be set before the write.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t n =
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    const bool ok = n == static_cast<sf_count_t>(samples.size());
    // Told before the close, since the handle that keeps the error is gone after it.
    if (!ok) std::fprintf(stderr, "rtty-sim: writing %s: %s\n", path.c_str(), sf_strerror(file));
    // The close stands first in the condition, so the file is closed after a short write too. Its
    // own result counts, because the last data and the header may be written only then.
    return sf_close(file) == 0 && ok;
}

}  // namespace

int runAudio(int argc, char** argv) {
    // The parser writes straight into these settings through the pointers in the table below; what
    // is not given keeps its FskSettings default.
    FskSettings s;
    std::string out;
    bool ascii = false;
    // Zero stands for "not given" here and in stopBits, and is replaced below by the default of
    // the line or of the speed.
    double baud = 0;
    double seed = 1;
    double stopBits = 0;
    const cli::Option options[] = {
        {"audio", 0, "OUT", "the sound file to write (\"-\": raw samples on standard output)",
         &out},
        {"ascii", 0, nullptr, "ASCII frames: 110 baud 8N2, or 300 baud 7E2 (--baud 300)", &ascii},
        {"baud", 0, "RATE", "45.45 (default), 50, 56.88, 75; 110 (default with --ascii), 300",
         &baud},
        {"rate", 0, "HZ", "sample rate (default 48000)", &s.sampleRate},
        {"mark", 0, "HZ", "mark tone (default 2125)", &s.mark},
        {"shift", 0, "HZ", "space = mark + shift (default 170)", &s.shift},
        {"ebn0", 0, "DB", "white noise of this Eb/N0", &s.ebn0Db},
        {"noise-only", 0, nullptr, "the noise alone (of --ebn0, or 10 dB), no tones", &s.noiseOnly},
        {"offset", 0, "HZ", "both tones moved by HZ", &s.offsetHz},
        {"baud-error", 0, "PCT", "sent PCT percent fast (or slow, negative)", &s.baudErrorPercent},
        {"fading", 0, "HZ", "mark and space fading independently (Rayleigh) at about HZ",
         &s.fadingHz},
        {"stop-bits", 0, "N", "stop elements: 1, 1.42, 1.5 (ITA2's default) or 2",
         cli::Reader([&stopBits](const char* v) {
             // The number is compared within 1e-6 and the listed constant is stored, not what was
             // typed. With 1.3 nothing matches, so stopBits is not set.
             double given = 0;
             if (!cli::parseNumber(v, given)) return false;
             for (double allowed : {1.0, 1.42, 1.5, 2.0})
                 if (std::fabs(given - allowed) < 1e-6) stopBits = allowed;
             return stopBits != 0;
         })},
        {"idle", 0, "MIN:MAX", "seconds of mark after each character, random in the range",
         cli::Reader([&s](const char* v) {
             const std::string text = v;
             // One number without a colon gives both ends: "2" is exactly 2 seconds after each
             // character, while "1:3" is anything from 1 to 3. A negative, reversed or
             // over-an-hour range is refused.
             const auto colon = text.find(':');
             const std::string low = text.substr(0, colon);
             const std::string high = colon == std::string::npos ? low : text.substr(colon + 1);
             return cli::parseNumber(low.c_str(), s.idleMin) &&
                    cli::parseNumber(high.c_str(), s.idleMax) && s.idleMin >= 0 &&
                    s.idleMax >= s.idleMin && s.idleMax <= 3600;
         })},
        {"bias",
         0,
         "PCT",
         "marks longer than spaces by PCT percent of an element (or shorter)",
         &s.biasPercent,
         {-50, 50}},
        {"tone-ratio", 0, "DB", "the space tone DB weaker than the mark", &s.toneRatioDb, {0, 120}},
        {"seed", 0, "N", "of the noise, the fading and the idle (default 1)", &seed},
    };
    const cli::Parsed parsed = cli::parse(kAudioProgram, options, argc, argv);
    if (parsed.status) return *parsed.status;
    // The seed is read as a double like the other numbers. A negative one becomes 0 before the
    // cast, since converting it to an unsigned type is undefined; 2.7 becomes 2.
    s.seed = static_cast<std::uint64_t>(std::max(0.0, seed));
    if (out.empty())
        return cli::usageError(argv[0], "--audio needs a file, or - for standard output");
    char reason[80];
    if (s.sampleRate < 8000 || s.sampleRate > 192000) {
        std::snprintf(reason, sizeof reason, "unsupported sample rate %g Hz (8000 to 192000)",
                      s.sampleRate);
        return cli::usageError(argv[0], reason);
    }
    // The first row of the speed table is the default, so the order of the rows matters here:
    // 45.45 baud, or 110 with --ascii.
    if (baud == 0) baud = line::speeds(ascii).front().baud;
    // Only a speed's own rate, not the whole rate a pty reports for it (45, 57).
    const auto speed = line::speedForBaud(baud, ascii);
    // For example 45 is 0.45 away from 45.45 and is refused, while 45.449 passes and is then used
    // as typed.
    if (!speed || std::fabs(speed->baud - baud) >= 0.01) {
        std::snprintf(reason, sizeof reason, "no %s line at %g baud", ascii ? "ASCII" : "ITA2",
                      baud);
        return cli::usageError(argv[0], reason);
    }
    const bool parity = speed->frame.parity != 'n';
    s.baud = baud;
    // So 7E2 is sent as 8 data bits and 8N2 stays at 8; the audio maker needs to know nothing of
    // parity.
    s.dataBits = speed->frame.dataBits + (parity ? 1 : 0);  // the parity bit sent as a data bit
    s.stopElements = stopBits != 0 ? stopBits : speed->frame.stopElements;

    const auto text =
        readText(parsed.operands.empty() ? std::nullopt
                                         : std::optional<std::string>(parsed.operands.front()));
    if (!text) return 1;
    // The line ends are made after the text has been reduced to plain characters, and both kinds
    // of line get the same string.
    const std::string lines = withCrLf(plainText(*text));
    std::vector<std::uint8_t> codes;
    if (ascii) {
        for (char ch : lines) {
            auto byte = static_cast<std::uint8_t>(ch);
            if (parity) {
                const int odd = speed->frame.parity == 'o' ? 1 : 0;
                // Bit 7 makes the count of ones even, or odd for 'o'. With even parity 'A' (0x41,
                // two ones) stays 0x41, and 'C' (0x43, three ones) becomes 0xC3. The mask first
                // clears any bit 7 of the text, which would spoil the count.
                byte = static_cast<std::uint8_t>((byte & 0x7F) |
                                                 (((std::popcount(byte & 0x7Fu) & 1) ^ odd) << 7));
            }
            codes.push_back(byte);
        }
    } else {
        // The whole text goes through one encoder in one call, so that the shift codes follow from
        // one character to the next.
        line::Ita2Encoder encoder;
        codes = encoder.encode(lines);
    }
    const FskAudio audio = makeFskAudio(codes, s);
    // Only the WAV header needs a whole number for the rate; the raw samples carry no rate, so
    // their reader must be told it.
    const bool ok = out == "-"
                        ? writeRaw(audio.samples)
                        : writeWav(out, audio.samples, static_cast<int>(std::lround(s.sampleRate)));
    return ok ? 0 : 1;
}

}  // namespace sim
