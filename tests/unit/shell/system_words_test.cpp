/*
 * Pins the exact Italian text that systemWords, noticeWords and tooSmallWords give the user. Each
 * Result is built by hand, so no port, server or file is opened, and the tests share no state. One
 * table checks full sentences for chosen failures; a sweep over the failure kinds then checks only
 * that each gets some finished wording.
 */
#include "shell/system_words.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace shell {
namespace {

using platform::Failure;
using platform::Result;

struct WordsCase {
    const char* name;
    Result result;
    std::string words;
};

// What the user reads for what the platform told: the device first for a port, the
// system's reason first for a file.
TEST(SystemWords, TellEachFailureAsTheScreensShowIt) {
    // EROFS stands for a cause that has no phrase: a device open then shows the errno number,
    // while a failed connection gives only the general sentence. Expected numbers come from
    // std::to_string because errno values differ between systems. In "settings as typed" the
    // detail itself holds {s} and {d}, which must come out unchanged and not be filled in as
    // placeholders.
    const WordsCase cases[] = {
        {"open refused", Result::errnoFailure(Failure::DeviceOpen, EACCES, "/dev/ttyS0"),
         "/dev/ttyS0: accesso negato"},
        {"no device", Result::errnoFailure(Failure::DeviceOpen, ENOENT, "/dev/ttyUSB0"),
         "/dev/ttyUSB0: dispositivo inesistente"},
        {"device absent", Result::errnoFailure(Failure::DeviceOpen, ENXIO, "/dev/ttyS1"),
         "/dev/ttyS1: dispositivo assente"},
        {"not a tty", Result::errnoFailure(Failure::DeviceOpen, ENOTTY, "/dev/null"),
         "/dev/null: non e' una porta seriale"},
        {"a cause without words", Result::errnoFailure(Failure::DeviceOpen, EROFS, "/dev/ttyS0"),
         "/dev/ttyS0: apertura non riuscita (errore " + std::to_string(EROFS) + ")"},
        {"connection refused", Result::errnoFailure(Failure::ConnectFailed, ECONNREFUSED, "h:7"),
         "h:7: connessione rifiutata"},
        {"connection without words", Result::errnoFailure(Failure::ConnectFailed, EROFS, "h:7"),
         "h:7: connessione non riuscita"},
        {"a rate refused", Result::failure(Failure::RateRefused, "/dev/ttyS0", "45"),
         "/dev/ttyS0: la porta non accetta 45 baud"},
        {"settings as typed", Result::failure(Failure::BadSettings, "/dev/ttyS0", "com1:{s},{d}"),
         "/dev/ttyS0: impostazioni non valide \"com1:{s},{d}\""},
        {"a file's system reason", Result::systemFailure(EACCES, "a.tty"), "accesso negato: a.tty"},
        {"a system reason alone", Result::systemFailure(ENOSPC), "disco pieno"},
        {"a system reason without words", Result::systemFailure(EXDEV, "a.tty"),
         "errore di sistema " + std::to_string(EXDEV) + ": a.tty"},
        {"not a regular file", Result::failure(Failure::NotRegularFile, "/log/baud.log"),
         "non e' un file regolare: /log/baud.log"},
        {"printer not open, no device", Result::failure(Failure::PrinterNotOpen),
         "stampante non aperta"},
        {"CUPS unreachable", Result::failure(Failure::CupsUnreachable, "localhost", "Host is down"),
         "nessuna stampante predefinita (CUPS localhost non risponde)"},
        {"no default printer",
         Result::failure(Failure::CupsNoDefault, {}, "No default destination"),
         "nessuna stampante predefinita"},
        {"a queue that rejects jobs",
         Result::failure(Failure::CupsNotAccepting, "localhost",
                         "Destination is not accepting jobs."),
         "la stampante non accetta stampe"},
        {"a terminal unknown", Result::failure(Failure::UnknownTerminal, {}, "xyz"),
         "terminale sconosciuto: TERM=xyz"},
        {"what the server said", Result::failure(Failure::ServerText, "h:7", "Port already in use"),
         "h:7: Port already in use"},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(systemWords(c.result), c.words);
    }
}

// Every kind has words of its own: none falls through to the bare subject.
TEST(SystemWords, EveryKindHasWords) {
    // The sweep relies on System and NoPipe being the first and last enumerators with no gaps
    // between them. A kind added after NoPipe is not visited until this bound is moved.
    for (int k = static_cast<int>(Failure::System); k <= static_cast<int>(Failure::NoPipe); ++k) {
        const auto kind = static_cast<Failure>(k);
        SCOPED_TRACE(k);
        Result failed = Result::failure(kind, "SUBJECT", "DETAIL");
        // failure() takes no errno, so one is set here for the kinds whose wording uses it.
        failed.err = EIO;
        const std::string words = systemWords(failed);
        EXPECT_NE(words, "SUBJECT");
        EXPECT_FALSE(words.empty());
        // Neither SUBJECT nor DETAIL holds a brace, so a '{' found here is a placeholder left
        // unfilled in the wording.
        EXPECT_EQ(words.find('{'), std::string::npos) << words;
    }
    EXPECT_EQ(systemWords(Result::success()), "");
}

TEST(SystemWords, ANoticeSaysWhenThePortTriesAgain) {
    // The true flag is what adds ", riprovo"; the next notice leaves it out and gets the bare
    // sentence.
    const platform::PortNotice lost{Result::failure(Failure::ServerClosed, "h:7"), true};
    EXPECT_EQ(noticeWords(lost), "h:7: connessione chiusa dal server, riprovo");
    const platform::PortNotice fixed{Result::failure(Failure::FixedRate, "h:7")};
    EXPECT_EQ(noticeWords(fixed), "h:7: la velocita' la fissa il server (tcp)");
    EXPECT_EQ(noticeWords(platform::PortNotice{}), "");
}

TEST(SystemWords, TooSmallNamesTheSizeNeededAndTheSizeThereIs) {
    // Arguments are rows, then columns, but the text puts columns first: (23, 80) reads 80x23, one
    // row short of 80x24.
    EXPECT_EQ(tooSmallWords(23, 80), "Finestra troppo piccola: servono 80x24 (ora 80x23)");
}

}  // namespace
}  // namespace shell
