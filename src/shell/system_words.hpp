// The one table of the system's words: what a platform operation told (a kind, the
// system's errno, what it concerns) in the words the user reads, e.g.
// "/dev/ttyS0: accesso negato" or "Permission denied: sessione.txt".
#pragma once

#include <string>

#include "platform/result.hpp"
#include "platform/serial.hpp"

namespace shell {

// The words for a failure on the screens (Italian, the system's reasons included);
// empty for success.
std::string systemWords(const platform::Result& result);
// The words for a failure on standard error: English, the C library's reasons, whole.
std::string standardErrorWords(const platform::Result& result);

// Why a file the user named could not be read or written, in a few words without its
// name: "accesso negato", "cartella inesistente".
std::string fileWords(const platform::Result& result);

// What a port tells by itself: "host:2217: connessione rifiutata, riprovo"; empty
// when all is well again.
std::string noticeWords(const platform::PortNotice& notice);

// What a terminal of `columns` x `rows` shows instead of the screen, which needs more.
std::string tooSmallWords(int rows, int columns);

}  // namespace shell
