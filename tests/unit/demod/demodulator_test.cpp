// The demodulator core against the simulator's audio: exact copy at high SNR at every
// rate, the tone pair found from an offset, reversed tones, and the noise that the
// simulator adds measured against the theory of non-coherent FSK.
#include "demod/demodulator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "line/ita2.hpp"
#include "line/ita2_encoder.hpp"
#include "sim/fsk_audio.hpp"

namespace {

std::vector<std::uint8_t> ita2(std::string_view text) {
    line::Ita2Encoder encoder;
    return encoder.encode(text);
}

std::vector<std::uint8_t> demodulate(const sim::FskAudio& audio, const demod::Settings& settings) {
    demod::Demodulator d(settings);
    std::vector<demod::Received> out;
    // In blocks of odd sizes, as a sound card or a pipe delivers them.
    std::size_t i = 0;
    for (std::size_t block = 997; i < audio.samples.size(); i += block)
        d.process(std::span(audio.samples).subspan(i, std::min(block, audio.samples.size() - i)),
                  out);
    std::vector<std::uint8_t> codes;
    for (const auto& r : out) codes.push_back(r.code);
    return codes;
}

// Where two code lists first differ, for a readable failure; "same" when they do not.
std::string firstDifference(const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    if (i == got.size() && i == want.size()) return "same";
    return "at " + std::to_string(i) + " of " + std::to_string(want.size()) + " (got " +
           std::to_string(got.size()) + ")";
}

constexpr std::string_view kText =
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\n"
    "RYRYRYRY CQ CQ DE IZ1ABC K\n";

struct RateCase {
    const char* name;
    double baud;
    bool ascii;
    double sampleRate;
};

constexpr RateCase kRateCases[] = {
    {"45.45 baud ITA2", 45.45, false, 8000},  {"50 baud ITA2", 50, false, 11025},
    {"56.88 baud ITA2", 56.88, false, 48000}, {"75 baud ITA2", 75, false, 44100},
    {"110 baud 8N2", 110, true, 8000},        {"300 baud 7E2", 300, true, 48000},
};

TEST(Demodulator, CopiesExactlyAtHighSnrAtEveryRate) {
    for (const RateCase& c : kRateCases) {
        SCOPED_TRACE(c.name);
        const auto format = *demod::formatForBaud(c.baud, c.ascii);
        std::vector<std::uint8_t> codes;
        if (c.ascii) {
            for (char ch : kText) {
                auto byte = static_cast<std::uint8_t>(ch);
                if (c.baud == 300) {  // 7 bits and even parity
                    const int ones = std::popcount(static_cast<unsigned>(byte));
                    byte = static_cast<std::uint8_t>(byte | ((ones & 1) << 7));
                }
                codes.push_back(byte);
            }
        } else {
            codes = ita2(kText);
        }
        sim::FskSettings s;
        s.sampleRate = c.sampleRate;
        s.baud = format.baud;
        s.dataBits = format.dataBits;
        s.stopElements = format.stopElements;
        s.ebn0Db = 20;
        const auto audio = sim::makeFskAudio(codes, s);
        demod::Settings d;
        d.sampleRate = c.sampleRate;
        d.format = format;
        EXPECT_EQ(firstDifference(demodulate(audio, d), codes), "same");
    }
}

TEST(Demodulator, FindsTheTonesFromAnOffset) {
    const auto codes = ita2(std::string(kText) + std::string(kText));
    for (double offset : {150.0, -150.0}) {
        SCOPED_TRACE(offset);
        sim::FskSettings s;
        s.sampleRate = 8000;
        s.ebn0Db = 20;
        s.offsetHz = offset;
        const auto audio = sim::makeFskAudio(codes, s);
        demod::Settings d;
        d.sampleRate = 8000;
        const auto got = demodulate(audio, d);
        // The search needs about a second: what comes after is exact.
        ASSERT_GT(got.size(), codes.size() / 2);
        const std::vector<std::uint8_t> tail(codes.end() - 60, codes.end());
        const std::vector<std::uint8_t> gotTail(got.end() - 60, got.end());
        EXPECT_EQ(gotTail, tail);
        demod::Demodulator probe(d);
        std::vector<demod::Received> out;
        probe.process(audio.samples, out);
        EXPECT_NEAR(probe.status().offsetHz, offset, 3);
        EXPECT_TRUE(probe.status().locked);
    }
}

TEST(Demodulator, ReverseSwapsMarkAndSpace) {
    const auto codes = ita2(kText);
    sim::FskSettings s;
    s.sampleRate = 8000;
    s.ebn0Db = 25;
    s.mark = 2295;
    s.shift = -170;  // mark above space
    const auto audio = sim::makeFskAudio(codes, s);
    demod::Settings d;
    d.sampleRate = 8000;
    d.reverse = true;
    EXPECT_EQ(demodulate(audio, d), codes);
    d.reverse = false;
    EXPECT_NE(demodulate(audio, d), codes);
}

TEST(Demodulator, NoiseAlonePrintsNothing) {
    sim::FskSettings s;
    s.sampleRate = 8000;
    s.noiseOnly = true;
    s.leadSeconds = 10;
    const auto audio = sim::makeFskAudio({}, s);
    demod::Settings d;
    d.sampleRate = 8000;
    EXPECT_LE(demodulate(audio, d).size(), 1u);
}

// Senders frame their characters in many ways: every stop length, idle mark of any
// length between characters, marks longer or shorter than spaces, one tone weaker.
// Each comes out exactly as sent.
TEST(Demodulator, FramesEverySender) {
    struct Case {
        const char* name;
        double stop, biasPercent, toneRatioDb, idleMax, baud, sampleRate;
        double ebn0Db = 20;  // of the mark
    };
    constexpr Case kCases[] = {
        {"1 stop", 1, 0, 0, 0, 45.45, 8000},
        {"1.42 stop", 1.42, 0, 0, 0, 45.45, 11025},
        {"1.5 stop", 1.5, 0, 0, 0, 50, 44100},
        {"2 stop", 2, 0, 0, 0, 75, 48000},
        {"marks 10 % longer", 1.5, 10, 0, 0, 45.45, 8000},
        {"marks 10 % shorter, 1 stop", 1, -10, 0, 0, 45.45, 8000},
        {"space 10 dB weaker", 1.5, 0, 10, 0, 45.45, 8000, 28},
        {"one at a time, up to 2 s apart", 1.5, 0, 0, 2, 45.45, 8000},
        {"1 stop, up to 0.1 s apart", 1, 0, 0, 0.1, 50, 8000},
    };
    const auto codes = ita2(kText);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        sim::FskSettings s;
        s.sampleRate = c.sampleRate;
        s.baud = c.baud;
        s.stopElements = c.stop;
        s.biasPercent = c.biasPercent;
        s.toneRatioDb = c.toneRatioDb;
        s.idleMax = c.idleMax;
        s.ebn0Db = c.ebn0Db;
        demod::Settings d;
        d.sampleRate = c.sampleRate;
        d.format = *demod::formatForBaud(c.baud, false);
        EXPECT_EQ(firstDifference(demodulate(sim::makeFskAudio(codes, s), d), codes), "same");
    }
}

// The first character after an idle carrier, however long, is printed: a lone one
// after a minute, and the first of a text; a signal found 150 Hz off loses at most
// its first two.
TEST(Demodulator, PrintsTheFirstCharacterAfterIdle) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> codes;
        double leadSeconds, offsetHz;
        std::size_t mayLose;
    };
    const Case kCases[] = {
        {"one character after 60 s", {24}, 60, 0, 0},
        {"a text after 1 s", ita2(kText), 1, 0, 0},
        {"a text 150 Hz high", ita2(kText), 1, 150, 2},
        {"a text 150 Hz low", ita2(kText), 1, -150, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        sim::FskSettings s;
        s.sampleRate = 8000;
        s.ebn0Db = 16;
        s.leadSeconds = c.leadSeconds;
        s.offsetHz = c.offsetHz;
        demod::Settings d;
        d.sampleRate = 8000;
        const auto got = demodulate(sim::makeFskAudio(c.codes, s), d);
        ASSERT_GE(got.size() + c.mayLose, c.codes.size());
        ASSERT_LE(got.size(), c.codes.size());
        const std::vector<std::uint8_t> tail(c.codes.end() - long(got.size()), c.codes.end());
        EXPECT_EQ(got, tail);
    }
}

// What the signal shows, measured: its element rate, shift and stop length; and
// whether the rate set is the wrong one (the user pressed the wrong F-key).
TEST(Demodulator, MeasuresTheSignalsRateShiftAndStop) {
    struct Case {
        const char* name;
        double sentBaud, stop, shift, setBaud;
        bool wrong;
    };
    constexpr Case kCases[] = {
        {"45.45 baud, 1.5 stop", 45.45, 1.5, 170, 45.45, false},
        {"50 baud, 1 stop, 425 Hz", 50, 1, 425, 50, false},
        {"75 baud, 2 stop", 75, 2, 170, 75, false},
        {"50 baud read at 45.45", 50, 1.5, 170, 45.45, true},
        {"45.45 baud read at 50", 45.45, 1.5, 170, 50, true},
    };
    const auto codes = ita2(std::string(kText) + std::string(kText));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        sim::FskSettings s;
        s.sampleRate = 8000;
        s.baud = c.sentBaud;
        s.stopElements = c.stop;
        s.shift = c.shift;
        s.ebn0Db = 20;
        const auto audio = sim::makeFskAudio(codes, s);
        demod::Settings d;
        d.sampleRate = 8000;
        d.shift = c.shift;
        d.format = *demod::formatForBaud(c.setBaud, false);
        demod::Demodulator probe(d);
        std::vector<demod::Received> out;
        probe.process(audio.samples, out);
        const demod::Status st = probe.status();
        EXPECT_NEAR(st.signalBaud, c.sentBaud, 0.01 * c.sentBaud);
        EXPECT_NEAR(st.signalShiftHz, c.shift, 5);
        if (!c.wrong) {
            EXPECT_NEAR(st.signalStop, c.stop, 0.05);
        }
        EXPECT_EQ(st.wrongRate, c.wrong);
    }
}

// Told to find the rate, the demodulator takes the one the signal has, among the
// terminals' rates and 100 baud, and its shift among the usual ones, and decodes the
// text at them.
TEST(Demodulator, FindsTheRateAndTheShift) {
    const auto codes = ita2(std::string(kText) + std::string(kText) + std::string(kText));
    struct Case {
        double baud, shift;
    };
    for (const Case c :
         {Case{45.45, 170}, Case{50, 425}, Case{56.88, 170}, Case{75, 850}, Case{100, 170}}) {
        const double baud = c.baud;
        SCOPED_TRACE(std::to_string(baud) + " baud, " + std::to_string(c.shift) + " Hz");
        sim::FskSettings s;
        s.sampleRate = 8000;
        s.baud = baud;
        s.shift = c.shift;
        s.ebn0Db = 18;
        demod::Settings d;
        d.sampleRate = 8000;
        d.findRate = true;
        demod::Demodulator probe(d);
        std::vector<demod::Received> out;
        probe.process(sim::makeFskAudio(codes, s).samples, out);
        EXPECT_EQ(probe.settings().format.baud, baud);
        EXPECT_EQ(probe.settings().shift, c.shift);
        EXPECT_NEAR(probe.status().signalBaud, baud, 0.01 * baud);
        // Found within a few characters: the rest is exact.
        ASSERT_GT(out.size(), codes.size() - 20);
        std::vector<std::uint8_t> got;
        for (const auto& r : out) got.push_back(r.code);
        EXPECT_EQ(std::vector<std::uint8_t>(got.end() - 60, got.end()),
                  std::vector<std::uint8_t>(codes.end() - 60, codes.end()));
    }
}

// A NaN or an infinite sample (a float sound file can hold them) is silence for that
// sample: what follows decodes, and nothing the status tells is ever non-finite.
TEST(Demodulator, NonFiniteSamplesAreSilence) {
    const auto codes = ita2(kText);
    sim::FskSettings s;
    s.sampleRate = 8000;
    s.ebn0Db = 20;
    auto audio = sim::makeFskAudio(codes, s);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // In the idle mark before the text, one of each, and a run of them.
    for (std::size_t i = 0; i < 3; ++i) audio.samples[1000 + 500 * i] = bad[i];
    for (std::size_t i = 4000; i < 4100; ++i) audio.samples[i] = bad[i % 3];
    demod::Settings d;
    d.sampleRate = 8000;
    EXPECT_EQ(firstDifference(demodulate(audio, d), codes), "same");
    demod::Demodulator probe(d);
    std::vector<demod::Received> out;
    for (std::size_t i = 0; i < audio.samples.size(); i += 400) {
        probe.process(std::span(audio.samples)
                          .subspan(i, std::min<std::size_t>(400, audio.samples.size() - i)),
                      out);
        const demod::Status st = probe.status();
        ASSERT_TRUE(std::isfinite(st.levelDb) && std::isfinite(st.snrDb) &&
                    std::isfinite(st.offsetHz))
            << "after sample " << i;
    }
}

// A detector told the bit timing, energy of mark against energy of space over each
// element, must see the bit error rate of non-coherent FSK, 0.5 exp(-Eb / 2 N0): the
// simulator's noise is then the Eb/N0 it says.
TEST(FskAudio, NoiseGivesTheTheoreticalBitErrorRate) {
    for (double db : {4.0, 8.0}) {
        SCOPED_TRACE(db);
        std::mt19937 random(7);
        std::vector<std::uint8_t> codes(4000);
        for (auto& c : codes) c = static_cast<std::uint8_t>(random() & 31);
        sim::FskSettings s;
        s.sampleRate = 8000;
        s.baud = 50;  // 160 samples per element, exactly
        s.stopElements = 1;
        s.ebn0Db = db;
        s.leadSeconds = 0;
        const auto audio = sim::makeFskAudio(codes, s);
        const int perElement = 160;
        long errors = 0, bits = 0;
        for (std::size_t c = 0; c < codes.size(); ++c)
            for (int b = 0; b < 5; ++b) {
                const std::size_t first = (c * 7 + 1 + static_cast<std::size_t>(b)) * perElement;
                std::complex<double> zm{}, zs{};
                for (int i = 0; i < perElement; ++i) {
                    const double t =
                        static_cast<double>(first + static_cast<std::size_t>(i)) / s.sampleRate;
                    const double x = audio.samples[first + static_cast<std::size_t>(i)];
                    zm += x * std::polar(1.0, -2 * M_PI * s.mark * t);
                    zs += x * std::polar(1.0, -2 * M_PI * (s.mark + s.shift) * t);
                }
                const bool mark = std::norm(zm) > std::norm(zs);
                errors += mark != (((codes[c] >> b) & 1) != 0);
                ++bits;
            }
        const double theory = 0.5 * std::exp(-std::pow(10.0, db / 10) / 2);
        const double measured = static_cast<double>(errors) / static_cast<double>(bits);
        // 20000 bits: within 15 % of the theory (several standard deviations).
        EXPECT_NEAR(measured, theory, 0.15 * theory);
    }
}

}  // namespace
