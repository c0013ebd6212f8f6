// The field input of the colour installer: prints "? " and reads one field. A line of
// several comma-separated fields is refused with "Ricominciare da capo" and asked again.
// The result is the field: leading blanks and tabs dropped, quotes removed, trailing
// blanks dropped.
#pragma once

#include <string>

#include "platform/console.hpp"
#include "platform/screen.hpp"

namespace colore {

std::string fieldInput(platform::Screen& screen, platform::Console& console);

}  // namespace colore
