// The last screen as plain terminal text, printed when the program ends so that it
// stays in the terminal above the shell prompt.
#pragma once

#include <string>

#include "platform/screen.hpp"

namespace platform::tui {

// How many rows to keep: every row above the cursor (where the prompt then comes),
// and at least down to the last row that shows a character.
int rowsToKeep(const Screen& model);

// Rows 1..rows as UTF-8 text with SGR colours for a terminal of `colours` colours,
// each row ended by resetting the colours and a line end.
std::string dumpRows(const Screen& model, int rows, int colours);

}  // namespace platform::tui
