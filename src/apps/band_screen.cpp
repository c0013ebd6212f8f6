/*
 * Paints the tuning display as one full frame of text cells and keeps the scrolling history of the
 * spectrum. Waterfall::add gathers spectrum frames into rows of shade codes, while draw rebuilds
 * the whole screen from the band, those rows and the view, changing only the screen. Scale,
 * markers and waterfall all place frequencies through columnOf, so a signal's trace stands under
 * its markers.
 */
#include "apps/band_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "demod/band/pair_finder.hpp"

namespace apps::band {

namespace {
// Colour pairs: the terminals' blue screen, white text, red highlight.
constexpr int kBackground = 1, kText = 15, kDim = 7, kShade = 14, kHighlight = 4;

// The shades from none to full, and the dB over the floor each begins at.
struct Shade {
    double db;
    std::uint8_t code;
};
// Ordered from strongest to weakest, since shadeOf takes the first threshold reached: 13 dB fails
// 24 and 18, passes 12 and gives 0xB1. Below 6 dB the cell is blank.
constexpr Shade kShades[] = {{24, 0xDB}, {18, 0xB2}, {12, 0xB1}, {6, 0xB0}};

std::uint8_t shadeOf(double db) {
    for (const Shade& s : kShades)
        if (db >= s.db) return s.code;
    return ' ';
}

void put(platform::Screen& s, int row, int column, const std::string& text, int fg, int bg) {
    s.setColours(fg, bg);
    s.locate(row, column);
    // Columns count from 1, so the last one still has room for one character. Longer text is cut
    // at the right edge, and a column past it prints nothing.
    const int room = platform::kColumns - column + 1;
    s.print(std::string_view(text).substr(0, static_cast<std::size_t>(std::max(room, 0))));
}

// The last characters of a text that fit in `width`, line ends as blanks.
std::string tail(const std::string& text, std::size_t width) {
    std::string out;
    for (char c : text) {
        // Other control characters are dropped. The cast keeps bytes above 127, which would be
        // negative where char is signed.
        if (c == '\n')
            out.push_back(' ');
        else if (static_cast<unsigned char>(c) >= ' ')
            out.push_back(c);
    }
    return out.size() > width ? out.substr(out.size() - width) : out;
}

// A bar of `width` cells for dB over the floor, full at 30 dB.
std::string bar(double db, int width) {
    // 15 dB in 25 cells is 12.5, rounded to 13 full ones. The clamp keeps both string lengths from
    // going negative.
    const int full = std::clamp(static_cast<int>(std::lround(db / 30 * width)), 0, width);
    return std::string(std::size_t(full), char(0xDB)) +
           std::string(std::size_t(width - full), char(0xFA));
}

// A tone's power in the newest frame within 25 Hz, in dB over the frame's median.
double toneDb(const demod::band::PowerFrames& sp, double hz) {
    const auto f = sp.frame();
    // The lower limits here and in the return avoid a division by zero and the logarithm of zero;
    // the result never falls below -30 dB, which is also what a tone outside the frame gives.
    const double floor = std::max(demod::band::noiseFloor(f, 0.5), 1e-20);
    double best = 0;
    // Steps one bin at a time and keeps the strongest, not the sum, so a tone slightly off its
    // nominal frequency still reads at its peak.
    for (double x = hz - 25; x <= hz + 25; x += sp.binHz()) {
        const double k = std::round((x - sp.firstHz()) / sp.binHz());
        if (k >= 0 && k < double(f.size())) best = std::max(best, double(f[std::size_t(k)]));
    }
    return 10 * std::log10(std::max(best / floor, 1e-3));
}
}  // namespace

int columnOf(double hz, double lowHz, double highHz) {
    // 0 means off the screen, and callers must test for it. At highHz itself the formula gives
    // kColumns + 1, which the clamp brings back to the last column.
    if (hz < lowHz || hz > highHz || highHz <= lowHz) return 0;
    return std::clamp(1 + static_cast<int>((hz - lowHz) / (highHz - lowHz) * platform::kColumns), 1,
                      platform::kColumns);
}

void Waterfall::add(const demod::band::PowerFrames& sp, double lowHz, double highHz,
                    int framesPerRow) {
    const auto f = sp.frame();
    for (std::size_t k = 0; k < f.size(); ++k) {
        const int c = columnOf(sp.firstHz() + double(k) * sp.binHz(), lowHz, highHz);
        if (c <= 0) continue;
        // Sums and counts run over all bins of a column and all frames of the row, so the mean
        // does not depend on how many bins fall in a column. A column without bins stays blank.
        sum[std::size_t(c - 1)] += f[k];
        ++count[std::size_t(c - 1)];
    }
    floorSum += demod::band::noiseFloor(f, 0.5);
    if (++framesInRow < framesPerRow) return;
    // The noise's median against its mean, for a single frame's bins.
    constexpr double kMedianOfNoise = 0.693;
    // Dividing the averaged median by 0.693 turns it into a mean, comparable with the column
    // means. With an averaged median of 0.693 the floor is 1, and a column mean of 16 is 12.04 dB,
    // shade 0xB1.
    const double floor = std::max(floorSum / framesInRow / kMedianOfNoise, 1e-20);
    std::array<std::uint8_t, platform::kColumns> row{};
    for (std::size_t c = 0; c < row.size(); ++c) {
        const double mean = count[c] > 0 ? sum[c] / count[c] : 0;
        row[c] = shadeOf(10 * std::log10(std::max(mean / floor, 1e-3)));
    }
    // The newest row goes in front and is drawn at the top. The sums are cleared only here, so an
    // unfinished row carries over to the next call.
    rows.push_front(row);
    if (rows.size() > std::size_t(kWaterfallRows)) rows.pop_back();
    framesInRow = 0;
    floorSum = 0;
    sum.fill(0);
    count.fill(0);
}

void draw(platform::Screen& s, const demod::band::Band& band, const Waterfall& waterfall,
          const View& v) {
    s.setColours(kText, kBackground);
    s.clearAll();
    const auto& channels = band.channels();

    char title[96];
    std::snprintf(title, sizeof title, " rtty-demod --band  %.0f-%.0f Hz  %zu signal%s%s", v.lowHz,
                  v.highHz, channels.size(), channels.size() == 1 ? "" : "s",
                  v.ended ? "  end of the audio" : "");
    put(s, kTitleRow, 1, title, kText, kBackground);

    // The scale: a tick and its frequency at every round step that leaves room.
    const double span = v.highHz - v.lowHz;
    // The first step giving at most ten intervals wins: a span of 3000 Hz gives 12 at 250 and 6 at
    // 500, so 500. From 300 Hz the first tick is then at 500.
    double step = 100;
    for (double x : {100.0, 200.0, 250.0, 500.0, 1000.0, 2000.0, 5000.0})
        if (span / x <= 10) {
            step = x;
            break;
        }
    for (double hz = std::ceil(v.lowHz / step) * step; hz <= v.highHz; hz += step) {
        const int c = columnOf(hz, v.lowHz, v.highHz);
        char label[16];
        std::snprintf(label, sizeof label, "%c%.0f", char(0xC2), hz);
        if (c > 0) put(s, kScaleRow, c, label, kDim, kBackground);
    }

    // The markers: the channel's number over its mark and space; the one the arrows
    // are on highlighted.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const auto& ch = *channels[i];
        // One character per marker; the digits match the keys 1 to 9, which reach only the first
        // nine channels.
        const std::string n = i < 9 ? std::to_string(i + 1) : "+";
        const int bg = ch.id == v.cursor ? kHighlight : kBackground;
        for (double hz : {ch.mark, ch.space()})
            if (const int c = columnOf(hz, v.lowHz, v.highHz)) put(s, kMarkerRow, c, n, kText, bg);
    }

    for (std::size_t r = 0; r < waterfall.rows.size(); ++r) {
        s.setColours(kShade, kBackground);
        s.locate(kWaterfallTop + int(r), 1);
        s.print(std::string_view(reinterpret_cast<const char*>(waterfall.rows[r].data()),
                                 waterfall.rows[r].size()));
    }

    put(s, kListHeadRow, 1,
        std::string(" #   mark  space shift  baud stop  SNR  text") + std::string(36, ' '),
        kBackground, kDim);
    for (std::size_t i = 0; i < channels.size() && i < std::size_t(kListRows); ++i) {
        const auto& ch = *channels[i];
        const demod::Status st = ch.status();
        // Three characters wide, like the number that replaces it, to keep the columns in line.
        char stop[8] = "  -";
        if (st.signalStop > 0) std::snprintf(stop, sizeof stop, "%3.1f", st.signalStop);
        char row[64];
        std::snprintf(row, sizeof row, "%c%1s %6.1f %6.1f %4.0f %5.2f %s %4.0f%s ",
                      ch.id == v.playing ? char(0x10) : ' ',
                      i < 9 ? std::to_string(i + 1).c_str() : "+", ch.mark, ch.space(), ch.shift,
                      st.signalBaud > 0 ? st.signalBaud : ch.baud(), stop, ch.snrDb,
                      ch.crowded ? "!" : " ");
        std::string text = row;
        // The decoded text fills what the figures leave. They must stay shorter than kColumns, or
        // this unsigned subtraction would wrap. The padding after it carries the highlight across
        // the full row.
        text += tail(ch.text, std::size_t(platform::kColumns) - text.size());
        text.resize(platform::kColumns, ' ');
        const bool on = ch.id == v.cursor;
        put(s, kListTop + int(i), 1, text, kText, on ? kHighlight : kBackground);
    }

    // The tuning of the signal the arrows are on: its mark and space energy now.
    const auto on = std::find_if(channels.begin(), channels.end(),
                                 [&](const auto& c) { return c->id == v.cursor; });
    // With no channel under the cursor the row stays blank from the clearing above.
    if (on != channels.end()) {
        const auto& ch = **on;
        std::string t = " tune  mark " + bar(toneDb(band.spectrum(), ch.mark), 25) + "  space " +
                        bar(toneDb(band.spectrum(), ch.space()), 25);
        put(s, kTuningRow, 1, t, kText, kBackground);
    }

    std::string keys = std::string(" ") + char(0x18) + char(0x19) + char(0x1B) + char(0x1A) +
                       " select  1-9 play that one  Enter play  q Esc end";
    if (!v.line.empty()) keys += "  line " + v.line;
    put(s, kKeysRow, 1, keys, kBackground, kDim);
    s.setColours(kText, kBackground);
    s.showCursor(false);
}

}  // namespace apps::band
