// The screen with the terminal's colours: what the screen operations draw with.
#pragma once

#include "platform/screen.hpp"
#include "shell/colour_set.hpp"

namespace shell {

struct Canvas {
    platform::Screen& screen;
    const ColourSet& colours;
};

}  // namespace shell
