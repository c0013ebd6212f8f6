// rtty-demod --band's full-screen tuning display: the band's channels fed from the audio,
// the screen drawn at most ten times a second, the keys read in the one wait, and the
// signal chosen played on the pseudo-terminal.
#pragma once

#include "apps/pty_service.hpp"
#include "demod/band/band.hpp"
#include "demod/io/audio_source.hpp"

namespace apps {

// A recording plays at its own pace unless `fast`; `input` is the descriptor the audio
// comes from (-1 for a capture device), waited for with the keys. 0, or 1 after a
// failure (told on standard error once the terminal is given back).
int bandDisplay(const char* program, demod::io::AudioSource& source, int input,
                const demod::band::BandSettings& settings, const PtyService* line, bool fast);

}  // namespace apps
