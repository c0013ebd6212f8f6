/*
 * Formats a channel as one line of text, and tells which channels have a line worth printing.
 */
#include "demod/band/report.hpp"

#include <cstdio>

namespace demod::band {

std::string reportHeader() { return "# mark space shift baud stop snr flag text"; }

std::string reportLine(const Channel& c) {
    const Status s = c.status();
    char stop[16] = "-";
    if (s.signalStop > 0) std::snprintf(stop, sizeof stop, "%.1f", s.signalStop);
    char head[128];
    std::snprintf(head, sizeof head, "%.1f %.1f %.0f %.2f %s %.1f %s ", c.mark, c.space(), c.shift,
                  s.signalBaud > 0 ? s.signalBaud : c.baud(), stop, c.snrDb,
                  c.crowded ? "crowded" : "-");
    std::string line = head;
    for (char ch : c.text) {
        // A line end becomes a blank so that words stay apart; the cast keeps bytes above 127,
        // negative where char is signed, from being dropped as controls.
        if (ch == '\n')
            line.push_back(' ');
        else if (static_cast<unsigned char>(ch) >= ' ')
            line.push_back(ch);
    }
    return line;
}

bool reported(const Channel& c) { return c.settled && !c.text.empty(); }

}  // namespace demod::band
