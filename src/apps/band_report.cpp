/*
 * Feeds audio block by block into a band decoder and prints a table of the channels found, sorted
 * by mark frequency. Live input is reported during the run, and both kinds get a last report once
 * reading ends by end of input or a stop request. Channels the band has dropped are kept aside
 * until a report has told them, so a signal that came and went between two reports still appears.
 */
#include "apps/band_report.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "apps/stop_signal.hpp"
#include "demod/band/report.hpp"

namespace apps {

namespace {
constexpr double kLiveEvery = 10;  // seconds of live input between two reports

// The header and a line for each channel worth one, in order of frequency.
void write(std::vector<const demod::band::Channel*> channels) {
    std::sort(channels.begin(), channels.end(),
              [](const auto* a, const auto* b) { return a->mark < b->mark; });
    std::string out = demod::band::reportHeader() + "\n";
    for (const auto* c : channels)
        if (demod::band::reported(*c)) out += demod::band::reportLine(*c) + "\n";
    const stop::LetThrough stops;
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
}
}  // namespace

int bandReport(const char* program, demod::io::AudioSource& source,
               const demod::band::BandSettings& settings) {
    demod::band::Band band(settings);
    const bool live = !source.isRecording();
    std::vector<float> samples(static_cast<std::size_t>(std::max(256.0, source.sampleRate() / 20)));
    std::vector<std::unique_ptr<demod::band::Channel>> gone;
    double next = kLiveEvery;
    auto everything = [&] {
        std::vector<const demod::band::Channel*> all;
        // Dropped channels move into gone before their pointers are taken, so those stay valid
        // until gone is cleared, which has to come after write. A recording never clears it before
        // the end.
        for (auto& c : band.takeDropped()) gone.push_back(std::move(c));
        for (const auto& c : gone) all.push_back(c.get());
        for (const auto& c : band.channels()) all.push_back(c.get());
        return all;
    };
    while (!stop::requested()) {
        std::size_t got = 0;
        std::optional<std::string> failed;
        {
            const stop::LetThrough stops;
            failed = source.read(samples, got);
        }
        if (failed) {
            // A read that fails after a stop request still leads to the final report; other
            // failures return 1 without one.
            if (stop::requested()) break;
            std::fprintf(stderr, "%s: %s\n", program, failed->c_str());
            return 1;
        }
        if (got == 0) break;
        band.push(std::span(samples).first(got));
        if (live && band.seconds() >= next) {
            next += kLiveEvery;
            write(everything());
            gone.clear();  // told once
        }
    }
    band.finish();
    write(everything());
    return 0;
}

}  // namespace apps
