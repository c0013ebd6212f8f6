// The status line (row 22), the key legend (row 24), the character counter, and the
// prompt-line messages of the tools.
#pragma once

#include "shell/terminal.hpp"

namespace shell {

void redrawStatus(Terminal& t);
void drawLegend(Terminal& t);
void drawCounter(Terminal& t);

void showOffOnly(Terminal& t);
void showBufferEmpty(Terminal& t);
void waitAnyKey(Terminal& t);
// A message on the prompt line in the status colours (cut to the prompt line's width).
void showPromptMessage(Terminal& t, std::string_view text);

}  // namespace shell
