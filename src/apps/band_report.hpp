// rtty-demod --band --report: every signal of the span found and decoded, written to
// standard output as the report's lines, at the end of a recording, or every 10 s of
// live input.
#pragma once

#include "demod/band/band.hpp"
#include "demod/io/audio_source.hpp"

namespace apps {

// 0, or 1 after a failed read (told on standard error, named by `program`).
int bandReport(const char* program, demod::io::AudioSource& source,
               const demod::band::BandSettings& settings);

}  // namespace apps
