// The tuning display of rtty-demod --band, drawn on the 80x25 screen model: a title, a
// frequency scale, the markers of every signal found, a waterfall of the span in CP437
// shades, the list of signals (a skimmer: tones, shift, rate, stop, SNR and the last
// characters), the selected signal's mark and space energy as two bars, and the keys.
// Pure: the band's state in, cells out.
#pragma once

#include <array>
#include <deque>
#include <string>

#include "demod/band/band.hpp"
#include "platform/screen.hpp"

namespace apps::band {

// The screen's rows, 1-based; 24 rows show all of it (row 25 is left blank).
inline constexpr int kTitleRow = 1;
inline constexpr int kScaleRow = 2;
inline constexpr int kMarkerRow = 3;
inline constexpr int kWaterfallTop = 4, kWaterfallRows = 9;
inline constexpr int kListHeadRow = kWaterfallTop + kWaterfallRows;  // 13
inline constexpr int kListTop = kListHeadRow + 1, kListRows = 8;     // 14..21
inline constexpr int kTuningRow = kListTop + kListRows;              // 22
inline constexpr int kKeysRow = 24;
static_assert(kTuningRow < kKeysRow && kKeysRow <= platform::kMinRows);

// The waterfall's rows, newest first: a shade (a CP437 code) a column.
struct Waterfall {
    std::deque<std::array<std::uint8_t, platform::kColumns>> rows;
    // Of the row being gathered: each column's power and bins, the frames' floors.
    int framesInRow = 0;
    std::array<double, platform::kColumns> sum{};
    std::array<int, platform::kColumns> count{};
    double floorSum = 0;
    // A frame of the spectrum; every `framesPerRow` frames a row is shaded, each column
    // by its mean power in dB over the noise, and put on top.
    void add(const demod::band::PowerFrames& spectrum, double lowHz, double highHz,
             int framesPerRow = 2);
};

struct View {
    double lowHz = 200, highHz = 3000;
    int cursor = 0;      // the channel id the arrows are on (0: none)
    int playing = 0;     // the channel id played on the line (0: none)
    std::string line;    // the line's device ("" without one)
    bool ended = false;  // the audio ended
};

// The column (1..80) of a frequency in the span; 0 outside it.
int columnOf(double hz, double lowHz, double highHz);

void draw(platform::Screen& screen, const demod::band::Band& band, const Waterfall& waterfall,
          const View& view);

}  // namespace apps::band
