// Weather-bulletin traffic for the long receive tests: numbered lines full of figures,
// so that in ITA2 every line shifts to figures and back several times, and what a
// terminal shows of it (each line, then its line break).
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace testing_support {

// Line n of the bulletin, at most 70 characters, without its line end.
inline std::string bulletinLine(int n) {
    static constexpr std::array<std::string_view, 6> kAreas = {
        "MAR LIGURE",         "TIRRENO NORD", "CANALE DI SARDEGNA",
        "STRETTO DI SICILIA", "ADRIATICO",    "IONIO"};
    static constexpr std::array<std::string_view, 5> kWinds = {"NW", "SE", "SW", "N", "E"};
    static constexpr std::array<std::string_view, 4> kSeas = {"MOSSO", "AGITATO", "CALMO",
                                                              "POCO MOSSO"};
    char line[96];
    std::snprintf(line, sizeof line, "%04d %s: VENTI %s %d-%d, MARE %s. %d HPA (%d KM)", n % 10000,
                  std::string(kAreas[n % kAreas.size()]).c_str(),
                  std::string(kWinds[n % kWinds.size()]).c_str(), n % 7 + 1, n % 7 + 2,
                  std::string(kSeas[n % kSeas.size()]).c_str(), 990 + n % 40, n % 50 + 1);
    return line;
}

// Whole bulletin lines, each ended by "\n", until the text holds at least `characters`.
inline std::string bulletin(std::size_t characters) {
    std::string text;
    for (int n = 1; text.size() < characters; ++n) text += bulletinLine(n) + "\n";
    return text;
}

// The display cells a terminal makes of text whose lines are shorter than a row:
// every character as itself, every line end as the line break (code 13).
inline std::string shownCells(std::string_view text) {
    std::string cells(text);
    for (char& c : cells)
        if (c == '\n') c = '\r';
    return cells;
}

// Display cells as a saved body writes them: the line break as CR LF.
inline std::string savedBody(std::string_view cells) {
    std::string body;
    for (char c : cells) body += c == '\r' ? std::string("\r\n") : std::string(1, c);
    return body;
}

}  // namespace testing_support
