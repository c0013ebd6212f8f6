// The band display's screen from a band fed the simulator's signal: the marker over its
// mark and space and nowhere else, a dark shade in the waterfall where the tones are and
// none far from them, its line in the list with its text, the one the arrows are on
// highlighted with its tuning bars.
#include "apps/band_screen.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "line/ita2_encoder.hpp"
#include "sim/fsk_audio.hpp"

namespace {

TEST(BandScreen, ColumnsOfTheSpan) {
    struct Case {
        double hz;
        int column;
    };
    for (const Case c : {Case{200, 1}, Case{234.9, 1}, Case{235, 2}, Case{1600, 41}, Case{3000, 80},
                         Case{199, 0}, Case{3001, 0}}) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(apps::band::columnOf(c.hz, 200, 3000), c.column);
    }
}

TEST(BandScreen, ShowsTheSignalWhereItIs) {
    line::Ita2Encoder encoder;
    sim::FskSettings f;
    f.sampleRate = 8000;
    f.mark = 1000;
    f.shift = 170;
    f.ebn0Db = 25;
    const std::string text =
        "CQ CQ DE IZ1ABC IZ1ABC K THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG ";
    const auto audio = sim::makeFskAudio(encoder.encode(text + text), f);
    demod::band::BandSettings s;
    s.sampleRate = 8000;
    demod::band::Band band(s);
    apps::band::Waterfall waterfall;
    std::size_t frames = 0;
    for (std::size_t i = 0; i + 400 <= audio.samples.size(); i += 400) {
        band.push(std::span(audio.samples).subspan(i, 400));
        if (band.spectrum().frames() != frames) {
            frames = band.spectrum().frames();
            waterfall.add(band.spectrum(), 200, 3000);
        }
    }
    ASSERT_EQ(band.channels().size(), 1u);
    const int id = band.channels().front()->id;
    apps::band::View view;
    view.cursor = id;
    view.playing = id;
    platform::Screen screen;
    apps::band::draw(screen, band, waterfall, view);

    const int mark = apps::band::columnOf(1000, 200, 3000);
    const int space = apps::band::columnOf(1170, 200, 3000);
    std::string markers(80, ' ');
    markers[std::size_t(mark - 1)] = markers[std::size_t(space - 1)] = '1';
    EXPECT_EQ(screen.rowText(apps::band::kMarkerRow), markers);

    ASSERT_EQ(waterfall.rows.size(), std::size_t(apps::band::kWaterfallRows));
    const auto newest = screen.rowText(apps::band::kWaterfallTop);
    EXPECT_TRUE(newest[std::size_t(mark - 1)] == char(0xDB) ||
                newest[std::size_t(mark - 1)] == char(0xB2))
        << int(std::uint8_t(newest[std::size_t(mark - 1)]));
    EXPECT_EQ(newest.substr(70), std::string(10, ' '));  // 2600 Hz and up: noise only

    const std::string row = screen.rowText(apps::band::kListTop);
    EXPECT_EQ(row.substr(0, 2), std::string(1, char(0x10)) + "1") << row;
    EXPECT_NE(row.find("1000."), std::string::npos) << row;
    EXPECT_NE(row.find("LAZY DOG"), std::string::npos) << row;
    EXPECT_EQ(screen.cell(apps::band::kListTop, 40).colour.bg, 4);
    EXPECT_EQ(screen.cell(apps::band::kListTop + 1, 40).colour.bg, 1);
    EXPECT_NE(screen.rowText(apps::band::kTuningRow).find("mark " + std::string(5, char(0xDB))),
              std::string::npos)
        << screen.rowText(apps::band::kTuningRow);
    EXPECT_NE(screen.rowText(1).find("1 signal "), std::string::npos) << screen.rowText(1);
}

}  // namespace
