// The status line (row 22), the key legend (row 24), the character counter, and the
// prompt-line messages of the tools. Drawing them reads the terminal's state; only the
// line's message is recorded in it (ReceiveLine), so that it is told once and gives way
// to the legend at the next key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/catalog.hpp"
#include "shell/terminal.hpp"

namespace shell {

// The status line, the legend and the counter.
void redrawStatus(const Terminal& t);
// The status line up to the counter: the speed and the receive mode.
void drawStatusLine(const Terminal& t);
// The legend, with the line's F9 label after it.
void drawLegend(Canvas c, const TerminalDescription& desc);
// The count (see Counter); in receive mode the receive cursor is then put back.
void drawCounter(Canvas c, std::int16_t count, const ReceiveLine& rx, const ReceiveCursor& cursor);

// What every message that waits for a key ends with.
inline constexpr std::string_view kAnyKey = platform::N_("dai un tasto per continuare");

void showOffOnly(Canvas c, platform::Console& console);
void showBufferEmpty(Canvas c, platform::Console& console);
void waitAnyKey(platform::Screen& screen, platform::Console& console);
// A message on the prompt line in the status colours (cut to the prompt line's width).
void showPromptMessage(Canvas c, std::string_view text);

// The line's message (the port could not be opened or set): " COM1 " and the reason
// on the prompt line until the next key; the receive cursor is then put back.
void showLineMessage(Canvas c, ReceiveLine& rx, const ReceiveCursor& cursor,
                     std::string_view reason);
// The label and the reason, fitted to the prompt line without cutting a word: a long
// path in it (the device's before its words, a file's after them) is shortened from the
// left ("...", then its last parts, the last whole), then what still does not fit is
// left out a word, or a bracket with what it holds, at a time.
std::string fittedMessage(std::string_view label, std::string_view reason);
// The line's message: " COM1 " and the reason, fitted.
std::string lineMessageText(std::string_view reason);
// What the port tells by itself (a network port lost and retrying): shown as the line's
// message; a notice of success takes the port's earlier message away again.
void showPortNotice(Canvas c, ReceiveLine& rx, const ReceiveCursor& cursor,
                    const TerminalDescription& desc, const platform::PortNotice& notice);
// The line's message, when one stands on the prompt line, gives way to the legend.
void dismissLineMessage(Canvas c, ReceiveLine& rx, const TerminalDescription& desc);
// A message about reception on the prompt line until the next key; the receive cursor
// is then put back.
void showReceiveMessage(Canvas c, ReceiveLine& rx, const ReceiveCursor& cursor,
                        std::string_view text);

}  // namespace shell
