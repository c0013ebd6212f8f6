// The channels on mixes of the simulator's signals: every signal of a mix found where it
// is, at its own rate and shift, and its text decoded whole; noise or silence alone
// finds nothing; two signals closer than their shift are told as such.
#include "demod/band/band.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "demod/band/report.hpp"
#include "line/ita2_encoder.hpp"
#include "sim/fsk_audio.hpp"

namespace {

struct Signal {
    double mark, shift, baud, levelDb;
    std::string text;
};

// The signals summed, each ahead of the next by a second, white noise of sigma over all.
std::vector<float> mix(const std::vector<Signal>& signals, double rate, double sigma) {
    std::vector<float> out;
    double lead = 0.5;
    for (const Signal& s : signals) {
        line::Ita2Encoder encoder;
        sim::FskSettings f;
        f.sampleRate = rate;
        f.baud = s.baud;
        f.mark = s.mark;
        f.shift = s.shift;
        f.leadSeconds = lead;
        f.seed = static_cast<std::uint64_t>(s.mark);
        const auto audio = sim::makeFskAudio(encoder.encode(s.text), f);
        if (out.size() < audio.samples.size()) out.resize(audio.samples.size());
        const float gain = static_cast<float>(std::pow(10, s.levelDb / 20));
        for (std::size_t i = 0; i < audio.samples.size(); ++i) out[i] += gain * audio.samples[i];
        lead += 1;
    }
    out.resize(out.size() + static_cast<std::size_t>(rate));
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0, static_cast<float>(sigma));
    for (float& v : out) v += noise(random);
    return out;
}

std::vector<const demod::band::Channel*> decode(
    demod::band::Band& band, const std::vector<float>& audio,
    std::vector<std::unique_ptr<demod::band::Channel>>& gone) {
    for (std::size_t i = 0; i < audio.size(); i += 1000) {
        band.push(std::span(audio).subspan(i, std::min<std::size_t>(1000, audio.size() - i)));
        for (auto& c : band.takeDropped()) gone.push_back(std::move(c));
    }
    band.finish();
    std::vector<const demod::band::Channel*> all;
    for (const auto& c : gone) all.push_back(c.get());
    for (const auto& c : band.channels())
        if (demod::band::reported(*c)) all.push_back(c.get());
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->mark < b->mark; });
    return all;
}

const std::string kTexts[] = {
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 ",
    "CQ CQ CQ DE IZ1ABC IZ1ABC PSE K 599 73 ",
    "NOW IS THE TIME FOR ALL GOOD MEN TO COME TO THE AID ",
    "RYRYRYRY WEATHER 1015 HPA WINDS NORTH 25 KT ",
};

// The report's lines, for a readable failure.
std::string lines(const std::vector<const demod::band::Channel*>& found) {
    std::string out;
    for (const auto* c : found) out += demod::band::reportLine(*c) + "\n";
    return out;
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Band, FindsAndDecodesEverySignalOfAMix) {
    struct Case {
        const char* name;
        double rate;
        std::vector<Signal> signals;
    };
    const Case cases[] = {
        {"three rates and shifts at 8 kHz",
         8000,
         {{400, 170, 45.45, 0, repeated(kTexts[0], 3)},
          {900, 425, 50, -3, repeated(kTexts[1], 3)},
          {1600, 850, 75, -6, repeated(kTexts[2], 4)}}},
        {"four at 48 kHz, one at 56.88 baud",
         48000,
         {{300, 170, 45.45, 0, repeated(kTexts[3], 3)},
          {700, 425, 56.88, -2, repeated(kTexts[0], 3)},
          {1400, 170, 75, -4, repeated(kTexts[1], 4)},
          {1800, 850, 50, -6, repeated(kTexts[2], 3)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        demod::band::BandSettings s;
        s.sampleRate = c.rate;
        demod::band::Band band(s);
        std::vector<std::unique_ptr<demod::band::Channel>> gone;
        const auto found = decode(band, mix(c.signals, c.rate, 0.02), gone);
        ASSERT_EQ(found.size(), c.signals.size()) << lines(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Signal& want = c.signals[i];
            SCOPED_TRACE(want.mark);
            EXPECT_NEAR(found[i]->mark, want.mark, 5) << demod::band::reportLine(*found[i]);
            EXPECT_EQ(found[i]->shift, want.shift);
            EXPECT_EQ(found[i]->baud(), want.baud);
            EXPECT_FALSE(found[i]->crowded);
            // The whole text, from its first character: the channel starts on the audio
            // the finder needed to see it.
            EXPECT_NE(found[i]->text.find(want.text.substr(0, want.text.size() - 1)),
                      std::string::npos)
                << found[i]->text;
            EXPECT_EQ(found[i]->text.find(want.text.substr(0, 12)), 0u) << found[i]->text;
        }
    }
}

TEST(Band, NoiseOrSilenceAloneFindsNothing) {
    struct Case {
        const char* name;
        double rate, sigma;
    };
    for (const Case c : {Case{"noise at 8 kHz", 8000, 0.1}, Case{"noise at 48 kHz", 48000, 0.3},
                         Case{"silence", 8000, 0}}) {
        SCOPED_TRACE(c.name);
        demod::band::BandSettings s;
        s.sampleRate = c.rate;
        demod::band::Band band(s);
        std::vector<std::unique_ptr<demod::band::Channel>> gone;
        std::vector<float> audio(static_cast<std::size_t>(30 * c.rate));
        std::mt19937 random(3);
        std::normal_distribution<float> noise(0, static_cast<float>(c.sigma));
        if (c.sigma > 0)
            for (float& v : audio) v = noise(random);
        const auto found = decode(band, audio, gone);
        EXPECT_TRUE(found.empty()) << demod::band::reportLine(*found.front());
    }
}

// Two 170 Hz signals 100 Hz apart: both found, both told crowded, neither taken for one
// signal at some other shift.
TEST(Band, SignalsCloserThanTheirShiftAreCrowded) {
    demod::band::BandSettings s;
    s.sampleRate = 8000;
    demod::band::Band band(s);
    std::vector<std::unique_ptr<demod::band::Channel>> gone;
    const auto found = decode(band,
                              mix({{1000, 170, 45.45, 0, repeated(kTexts[0], 2)},
                                   {1100, 170, 45.45, 0, repeated(kTexts[1], 2)}},
                                  8000, 0.01),
                              gone);
    ASSERT_EQ(found.size(), 2u);
    for (const auto* c : found) {
        EXPECT_TRUE(c->crowded);
        EXPECT_EQ(c->shift, 170);
        EXPECT_NE(demod::band::reportLine(*c).find(" crowded "), std::string::npos);
    }
}

// A signal that stops is dropped after a while (its tones gone from the spectrum's
// average, then the time to drop), with the text it decoded.
TEST(Band, DropsASignalThatStops) {
    demod::band::BandSettings s;
    s.sampleRate = 8000;
    demod::band::Band band(s);
    auto audio = mix({{1000, 170, 45.45, 0, repeated(kTexts[0], 2)}}, 8000, 0.01);
    // the receiver's noise goes on, then the audio is cut off
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0, 0.01f);
    for (int i = 0; i < 40 * 8000; ++i) audio.push_back(noise(random));
    audio.resize(audio.size() + 10 * 8000);
    std::vector<std::unique_ptr<demod::band::Channel>> gone;
    for (std::size_t i = 0; i < audio.size(); i += 800) {
        band.push(std::span(audio).subspan(i, std::min<std::size_t>(800, audio.size() - i)));
        for (auto& c : band.takeDropped()) gone.push_back(std::move(c));
    }
    EXPECT_TRUE(band.channels().empty()) << lines({band.channels().front().get()});
    ASSERT_EQ(gone.size(), 1u) << lines({gone.begin()->get()});
    EXPECT_NE(gone[0]->text.find(kTexts[0]), std::string::npos);
}

}  // namespace
