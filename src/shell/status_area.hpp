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

namespace shell {
// The line's message (the port could not be opened or set): " COM1 " and the reason
// on the prompt line until the next key; the receive cursor is then put back.
void showLineMessage(Terminal& t, std::string_view reason);
// A message about reception on the prompt line until the next key, the receive
// cursor put back after it.
void showReceiveMessage(Terminal& t, std::string_view text);
}  // namespace shell
