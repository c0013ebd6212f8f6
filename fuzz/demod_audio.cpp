// The demodulator core on any audio: the first bytes choose the sample rate, the line
// and the tones, whether the rate is sought and whether the loudest samples are taken
// as NaN and infinities, the rest are 16-bit samples. Every code must fit its frame and
// every status figure must be a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "demod/demodulator.hpp"
#include "line/speed_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static constexpr double kRates[] = {8000, 11025, 12000, 48000};
    static constexpr double kShifts[] = {170, 425, 850, 200};
    demod::Settings s;
    s.sampleRate = kRates[data[0] % 4];
    // Each speed of both terminals, baud's first.
    const std::size_t speed = data[1] % (line::kBaudotSpeeds.size() + line::kAsciiSpeeds.size());
    const bool ascii = speed >= line::kBaudotSpeeds.size();
    s.format = demod::formatOf(ascii ? line::kAsciiSpeeds[speed - line::kBaudotSpeeds.size()]
                                     : line::kBaudotSpeeds[speed]);
    s.shift = kShifts[data[2] % 4];
    s.reverse = (data[3] & 1) != 0;
    s.afc = (data[3] & 2) == 0;
    s.findRate = !ascii && (data[3] & 4) != 0;
    const bool nonFinite = (data[3] & 8) != 0;
    demod::Demodulator d(s);
    std::vector<float> samples;
    for (std::size_t i = 4; i + 1 < size; i += 2) {
        const auto v = static_cast<std::int16_t>(data[i] | (data[i + 1] << 8));
        float x = static_cast<float>(v) / 32768.0f;
        if (nonFinite && v == INT16_MAX) x = std::nanf("");
        if (nonFinite && v == INT16_MIN) x = -INFINITY;
        samples.push_back(x);
    }
    std::vector<demod::Received> out;
    // Twice over, in blocks of odd sizes, and a change of line half way.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t at = 0; at < samples.size(); at += 333)
            d.process(
                std::span(samples).subspan(at, std::min<std::size_t>(333, samples.size() - at)),
                out);
        if (pass == 0) d.setFormat(demod::formatOf(line::speeds(ascii).back()));
    }
    for (const demod::Received& r : out)
        if (!ascii && r.code > 31) std::abort();
    const demod::Status st = d.status();
    if (!std::isfinite(st.levelDb) || !std::isfinite(st.snrDb) || !std::isfinite(st.offsetHz) ||
        !std::isfinite(st.signalBaud) || !std::isfinite(st.signalShiftHz) ||
        !std::isfinite(st.signalStop))
        std::abort();
    if (std::fabs(st.offsetHz) > s.afcRange + 1e-6) std::abort();
    return 0;
}
