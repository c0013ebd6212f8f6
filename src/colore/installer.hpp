// The colour installer: one screen that shows the 16 text colours, asks which
// terminal to configure and its five colour values, and writes that terminal's
// colour file in the current directory.
#pragma once

#include <string>

#include "platform/platform.hpp"

namespace colore {

// How the installer ended: status 0 after Esc at the choice of terminal; otherwise
// the colour file could not be written and message says why, naming the file.
struct Outcome {
    int status = 0;
    std::string message;
};

// Run cycles until Esc at the choice of terminal. A colour file that cannot be
// created, written or closed ends the run at once, leaving the screen as it was.
Outcome runInstaller(platform::Platform& io);

}  // namespace colore
