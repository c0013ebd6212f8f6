#include "shell/colour_set.hpp"

#include <cfenv>
#include <cmath>
#include <optional>

#include "platform/text_file.hpp"

namespace shell {

namespace {

// The five values of a colour file fill a few dozen bytes: what lies beyond this is
// never read, so that a huge file costs neither memory nor time at start-up.
constexpr std::size_t kColourFileBytes = 4096;

// The item's leading number rounded half to even; nothing when it does not fit 16 bits.
std::optional<std::int16_t> colourNumber(const std::string& item) {
    const double value = platform::leadingNumber(item);
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value);  // the default rounding is half to even
    if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

}  // namespace

platform::Result writeDefaultColours(const std::string& fileName) {
    std::string bytes;
    for (auto text : kDefaultColourTexts) bytes += std::string(text) + "\r\n";
    // Never left half-written: a later start would read it as black on black.
    return platform::createWholeFile(fileName, bytes);
}

ColourSet readColourFile(const std::string& fileName) {
    platform::TextFile file;
    if (!file.open(fileName, platform::FileMode::Read)) {
        // Missing: write the defaults and try once more; a disk that takes neither
        // gets the defaults without a file.
        // The second open tells whether the defaults were written.
        (void)writeDefaultColours(fileName);
        if (!file.open(fileName, platform::FileMode::Read)) return ColourSet{};
    }

    file.readAtMost(kColourFileBytes);

    struct Field {
        std::int16_t ColourSet::*member;
        std::int16_t clamp;
    };
    static constexpr Field kFields[5] = {
        {&ColourSet::screenBackground, 15}, {&ColourSet::highlightBackground, 15},
        {&ColourSet::menuColour, 31},       {&ColourSet::textColour, 31},
        {&ColourSet::markBackground, 15},
    };

    ColourSet colours{0, 0, 0, 0, 0};
    std::string item;  // a read that finds no item leaves the previous text in place
    bool anyNumber = false;
    for (const Field& field : kFields) {
        if (!file.atEnd())
            if (auto next = file.readItem(platform::ItemEnd::CrOrLf)) item = *next;
        anyNumber = anyNumber || platform::startsWithNumber(item);
        // A number that overflows 16 bits fails to convert: the value stays 0.
        std::int16_t value = colourNumber(item).value_or(0);
        if (value > field.clamp) value = field.clamp;
        colours.*field.member = value;
    }
    (void)file.close();  // read only: closing it can lose nothing
    // A file with no number at all in it (empty, or text only) would be black on
    // black: the defaults are used instead, and the file is left as it is.
    return anyNumber ? colours : ColourSet{};
}

}  // namespace shell
