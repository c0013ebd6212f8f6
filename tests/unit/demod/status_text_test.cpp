// The status line's words: what the signal shows beside what is set, "--" while
// unknown, the usual stop lengths by their names, and the warning for a wrong rate.
#include "demod/status_text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(StatusText, TellsWhatTheSignalShows) {
    struct Case {
        const char* name;
        demod::Status status;
        // When false, the line gains the word "closed" after the set rate; an open port adds
        // nothing.
        bool portOpen;
        const char* want;
    };
    demod::Status locked;
    // These values carry more digits than the line shows, so rounding is checked too: -20.04
    // prints as -20.0, 45.47 as 45.5 and 171.2 as 171.
    locked.levelDb = -20.04;
    locked.snrDb = 3.2;
    locked.offsetHz = 12.3;
    locked.locked = true;
    locked.signalBaud = 45.47;
    locked.signalShiftHz = 171.2;
    // Close enough to a usual length to print as 1.5; the 1.25 further down is not, and keeps both
    // decimals.
    locked.signalStop = 1.47;
    demod::Status wrong = locked;
    wrong.signalBaud = 50.1;
    wrong.wrongRate = true;
    wrong.signalStop = 1.0;
    // Copied from locked, not wrong, so no rate warning appears here.
    demod::Status odd = locked;
    odd.signalStop = 1.25;
    odd.clipping = true;
    const Case cases[] = {
        {"nothing seen yet", demod::Status{}, true,
         "level -120.0 dBFS  SNR 0.0 dB  offset +0.0 Hz  no lock  45.45 Bd  signal -- Bd -- Hz "
         "stop --"},
        {"locked", locked, true,
         "level -20.0 dBFS  SNR 3.2 dB  offset +12.3 Hz  LOCKED  45.45 Bd  signal 45.5 Bd 171 Hz "
         "stop 1.5"},
        {"the wrong rate set", wrong, false,
         "level -20.0 dBFS  SNR 3.2 dB  offset +12.3 Hz  LOCKED  45.45 Bd  closed  WRONG RATE: "
         "signal 50.1 Bd 171 Hz stop 1"},
        {"an odd stop, clipping", odd, true,
         "level -20.0 dBFS CLIP  SNR 3.2 dB  offset +12.3 Hz  LOCKED  45.45 Bd  signal 45.5 Bd "
         "171 Hz stop 1.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set rate comes from the default LineFormat, so every expected line holds 45.45 Bd
        // whatever signalBaud says.
        EXPECT_EQ(demod::statusText(c.status, demod::LineFormat{}, c.portOpen), c.want);
    }
}

}  // namespace
