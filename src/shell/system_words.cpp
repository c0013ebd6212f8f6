// Each kind has one template in the screens' words (Italian) and one in the words of
// standard error (English, whole): {s} is what the failure concerns (left out with its
// colon when there is none), {d} the value it names, {e} the system's reason for errno
// and {n} errno's number. Three kinds are told by errno through tables of their own.
#include "shell/system_words.hpp"

#include <array>
#include <cerrno>
#include <string_view>

#include "platform/screen.hpp"

namespace shell {

namespace {

using platform::Failure;

struct FailureWords {
    Failure kind;
    std::string_view screen;
    std::string_view standardError;
};

// clang-format off
constexpr std::array kFailureWords = {
    FailureWords{Failure::System,                "{e}: {s}",
                                        "{e}: {s}"},
    FailureWords{Failure::NotRegularFile,        "non e' un file regolare: {s}",
                                        "not a regular file: {s}"},
    FailureWords{Failure::SymbolicLink,          "e' un collegamento simbolico: {s}",
                                        "a symbolic link: {s}"},
    FailureWords{Failure::FolderMissing,         "cartella inesistente: {s}",
                                        "no such folder: {s}"},
    FailureWords{Failure::FileNotOpen,           "file non aperto",
                                        "file not open"},
    FailureWords{Failure::FileNotOpenForWriting, "file non aperto in scrittura: {s}",
                                        "file not open for writing: {s}"},
    FailureWords{Failure::FileNotFound,          "file non trovato",
                                        "file not found"},
    FailureWords{Failure::IsLink,                "{s}: e' un collegamento simbolico",
                                        "{s}: a symbolic link"},
    FailureWords{Failure::PrinterNotOpen,        "stampante non aperta: {s}",
                                        "printer not open: {s}"},
    FailureWords{Failure::PrinterNotReady,       "stampante non pronta: {s}",
                                        "printer not ready: {s}"},
    FailureWords{Failure::CupsUnavailable,       "CUPS non disponibile",
                                        "CUPS not available: {d}"},
    FailureWords{Failure::CupsUnreachable,       "nessuna stampante predefinita (CUPS {s} non risponde)",
                                        "CUPS {s}: {d}"},
    FailureWords{Failure::CupsNoDefault,         "nessuna stampante predefinita",
                                        "no default printer: {d}"},
    FailureWords{Failure::CupsSilent,            "nessuna risposta da CUPS in {d} s ({s})",
                                        "no answer from CUPS within {d} s ({s})"},
    FailureWords{Failure::CupsNotAccepting,      "la stampante non accetta stampe",
                                        "the printer does not accept jobs: {d}"},
    FailureWords{Failure::CupsNoSuchPrinter,     "stampante inesistente",
                                        "no such printer: {d}"},
    FailureWords{Failure::CupsForbidden,         "stampa non permessa",
                                        "printing not allowed: {d}"},
    FailureWords{Failure::CupsRefused,           "stampa rifiutata da CUPS (errore {n})",
                                        "CUPS refused the job: {d}"},
    FailureWords{Failure::BadSettings,           "{s}: impostazioni non valide \"{d}\"",
                                        "{s}: invalid settings \"{d}\""},
    FailureWords{Failure::CannotOpen,            "{s}: apertura non riuscita (errore {n})",
                                        "{s}: cannot open: {e}"},
    FailureWords{Failure::OwnTerminal,           "{s}: e' il terminale del programma",
                                        "{s}: it is the program's own terminal"},
    FailureWords{Failure::InUse,                 "{s}: porta in uso da un altro programma",
                                        "{s}: port in use by another program"},
    FailureWords{Failure::Gone,                  "{s}: dispositivo scollegato",
                                        "{s}: device disconnected"},
    FailureWords{Failure::LineClosed,            "{s}: linea chiusa",
                                        "{s}: line closed"},
    FailureWords{Failure::Unreadable,            "{s}: impostazioni della porta non leggibili",
                                        "{s}: cannot read the port's settings"},
    FailureWords{Failure::SettingsRefused,       "{s}: la porta non accetta le impostazioni",
                                        "{s}: the port refuses the settings"},
    FailureWords{Failure::PortClosed,            "{s}: porta chiusa",
                                        "{s}: port closed"},
    FailureWords{Failure::BadDivisor,            "{s}: divisore non valido",
                                        "{s}: invalid divisor"},
    FailureWords{Failure::ZeroDivisor,           "divisore nullo",
                                        "zero divisor"},
    FailureWords{Failure::DivisorRefused,        "{s}: la porta non accetta il divisore {d}",
                                        "{s}: the port refuses divisor {d}"},
    FailureWords{Failure::RateRefused,           "{s}: la porta non accetta {d} baud",
                                        "{s}: the port refuses {d} baud"},
    FailureWords{Failure::DataBitsRefused,       "{s}: la porta non accetta {d} bit di dati",
                                        "{s}: the port refuses {d} data bits"},
    FailureWords{Failure::EvenParityRefused,     "{s}: la porta non accetta la parita' pari",
                                        "{s}: the port refuses even parity"},
    FailureWords{Failure::OddParityRefused,      "{s}: la porta non accetta la parita' dispari",
                                        "{s}: the port refuses odd parity"},
    FailureWords{Failure::NoParityRefused,       "{s}: la porta non accetta il formato senza parita'",
                                        "{s}: the port refuses no parity"},
    FailureWords{Failure::StopBitsRefused,       "{s}: la porta non accetta {d} bit di stop",
                                        "{s}: the port refuses {d} stop bits"},
    FailureWords{Failure::BadAddress,            "{s}: indirizzo non valido (host:porta o [indirizzo]:porta)",
                                        "{s}: invalid address (host:port or [address]:port)"},
    FailureWords{Failure::UnknownAddress,        "{s}: indirizzo sconosciuto",
                                        "{s}: unknown address"},
    FailureWords{Failure::ServerClosed,          "{s}: connessione chiusa dal server",
                                        "{s}: connection closed by the server"},
    FailureWords{Failure::NoAnswer,              "{s}: nessuna risposta dal server",
                                        "{s}: no answer from the server"},
    FailureWords{Failure::NoAnswerWithin,        "{s}: nessuna risposta dal server entro {d} s",
                                        "{s}: no answer from the server within {d} s"},
    FailureWords{Failure::NoComPort,             "{s}: il server non offre RFC 2217",
                                        "{s}: the server does not offer RFC 2217"},
    FailureWords{Failure::FixedRate,             "{s}: la velocita' la fissa il server (tcp)",
                                        "{s}: the server sets the rate (tcp)"},
    FailureWords{Failure::ServerText,            "{s}: {d}",
                                        "{s}: {d}"},
    FailureWords{Failure::NotReading,            "{s}: il server non legge",
                                        "{s}: the server reads nothing"},
    FailureWords{Failure::NoTerminal,            "serve un terminale (ingresso e uscita)",
                                        "standard input and output must be a terminal"},
    FailureWords{Failure::UnknownTerminal,       "terminale sconosciuto: TERM={d}",
                                        "unknown terminal: TERM={d}"},
    FailureWords{Failure::NoCursorMotion,        "il terminale non sa spostare il cursore: TERM={d}",
                                        "the terminal cannot move the cursor: TERM={d}"},
    FailureWords{Failure::NoPipe,                "pipe: {e}",
                                        "pipe: {e}"},

};
// clang-format on

struct ErrnoWords {
    int err;
    std::string_view words;
};

// The system's reasons in the screens' words; one without words of its own is told by
// its number. Standard error has the C library's own (English) message.
constexpr std::string_view kSystemOtherwise = "errore di sistema {n}";
constexpr std::array kSystemWords = {
    ErrnoWords{EACCES, "accesso negato"},
    ErrnoWords{EPERM, "operazione non permessa"},
    ErrnoWords{ENOENT, "file o cartella inesistente"},
    ErrnoWords{ENOTDIR, "percorso non valido"},
    ErrnoWords{EISDIR, "e' una cartella"},
    ErrnoWords{EEXIST, "il file esiste gia'"},
    ErrnoWords{ENOSPC, "disco pieno"},
    ErrnoWords{EDQUOT, "spazio esaurito"},
    ErrnoWords{EFBIG, "file troppo grande"},
    ErrnoWords{EROFS, "disco in sola lettura"},
    ErrnoWords{EIO, "errore del disco"},
    ErrnoWords{ENAMETOOLONG, "nome troppo lungo"},
    ErrnoWords{ELOOP, "troppi collegamenti simbolici"},
    ErrnoWords{EMFILE, "troppi file aperti"},
    ErrnoWords{ENFILE, "troppi file aperti"},
    ErrnoWords{EBUSY, "dispositivo occupato"},
    ErrnoWords{ETXTBSY, "file in uso"},
    ErrnoWords{EAGAIN, "dispositivo occupato"},
    ErrnoWords{ENXIO, "dispositivo assente"},
    ErrnoWords{ENODEV, "dispositivo assente"},
    ErrnoWords{EPIPE, "nessuno legge"},
    ErrnoWords{EINVAL, "valore non valido"},
    ErrnoWords{ENOMEM, "memoria esaurita"},
};

// Why a device could not be opened.
constexpr std::string_view kDeviceOpenOtherwise = "apertura non riuscita (errore {n})";
constexpr std::array kDeviceOpenWords = {
    ErrnoWords{EACCES, "accesso negato"},
    ErrnoWords{EPERM, "accesso negato"},
    ErrnoWords{ENOENT, "dispositivo inesistente"},
    ErrnoWords{ENODEV, "dispositivo assente"},
    ErrnoWords{ENXIO, "dispositivo assente"},
    ErrnoWords{EBUSY, "porta occupata"},
    ErrnoWords{ENOTTY, "non e' una porta seriale"},
    ErrnoWords{EISDIR, "non e' una porta seriale"},
    ErrnoWords{EIO, "errore del dispositivo"},
    ErrnoWords{ENOTDIR, "percorso non valido"},
    ErrnoWords{ENAMETOOLONG, "percorso non valido"},
    ErrnoWords{ELOOP, "percorso non valido"},
    ErrnoWords{EMFILE, "troppi file aperti"},
    ErrnoWords{ENFILE, "troppi file aperti"},
};

// Why a connection could not be made, or was broken.
constexpr std::string_view kConnectOtherwise = "connessione non riuscita";
constexpr std::array kConnectWords = {
    ErrnoWords{ECONNREFUSED, "connessione rifiutata"},
    ErrnoWords{ECONNRESET, "connessione interrotta"},
    ErrnoWords{EPIPE, "connessione interrotta"},
    ErrnoWords{ETIMEDOUT, "nessuna risposta dal server"},
    ErrnoWords{EHOSTUNREACH, "server irraggiungibile"},
    ErrnoWords{ENETUNREACH, "rete irraggiungibile"},
    ErrnoWords{EADDRNOTAVAIL, "indirizzo non disponibile"},
    ErrnoWords{EACCES, "accesso negato"},
    ErrnoWords{EPERM, "accesso negato"},
};

template <std::size_t N>
std::string_view errnoWords(const std::array<ErrnoWords, N>& table, int err,
                            std::string_view otherwise) {
    for (const auto& entry : table)
        if (entry.err == err) return entry.words;
    return otherwise;
}

enum class Language { Screen, StandardError };

std::string templateFor(const platform::Result& r, Language language) {
    if (language == Language::StandardError) {
        if (r.kind == Failure::DeviceOpen || r.kind == Failure::ConnectFailed) return "{s}: {e}";
    } else {
        if (r.kind == Failure::DeviceOpen)
            return "{s}: " + std::string(errnoWords(kDeviceOpenWords, r.err, kDeviceOpenOtherwise));
        if (r.kind == Failure::ConnectFailed)
            return "{s}: " + std::string(errnoWords(kConnectWords, r.err, kConnectOtherwise));
    }
    for (const auto& entry : kFailureWords)
        if (entry.kind == r.kind)
            return std::string(language == Language::Screen ? entry.screen : entry.standardError);
    return "{s}";
}

// The template with its places filled in one pass, so that a value that itself holds
// braces (a settings text the user typed) is shown as it is.
std::string fill(std::string_view words, const platform::Result& r, Language language) {
    std::string out;
    for (std::size_t at = 0; at < words.size();) {
        const std::string_view rest = words.substr(at);
        if (r.subject.empty() && (rest.starts_with("{s}: ") || rest.starts_with(": {s}"))) {
            at += 5;
        } else if (rest.starts_with("{s}")) {
            out += r.subject;
            at += 3;
        } else if (rest.starts_with("{d}")) {
            out += r.detail;
            at += 3;
        } else if (rest.starts_with("{e}")) {
            if (language == Language::Screen)
                out += fill(errnoWords(kSystemWords, r.err, kSystemOtherwise), r, language);
            else
                out += platform::systemReason(r.err);
            at += 3;
        } else if (rest.starts_with("{n}")) {
            out += std::to_string(r.err);
            at += 3;
        } else {
            out += words[at++];
        }
    }
    return out;
}

}  // namespace

std::string systemWords(const platform::Result& result) {
    if (result.ok()) return {};
    return fill(templateFor(result, Language::Screen), result, Language::Screen);
}

std::string standardErrorWords(const platform::Result& result) {
    if (result.ok()) return {};
    return fill(templateFor(result, Language::StandardError), result, Language::StandardError);
}

std::string fileWords(const platform::Result& result) {
    if (result.kind == Failure::System) {
        // A file that is written is created: a missing one means a missing folder.
        if (result.err == ENOENT) return "cartella inesistente";
        return fill("{e}", result, Language::Screen);
    }
    if (result.kind == Failure::NotRegularFile) return "non e' un file regolare";
    if (result.kind == Failure::IsLink) return "e' un collegamento simbolico";
    return systemWords(result);
}

std::string noticeWords(const platform::PortNotice& notice) {
    std::string words = systemWords(notice.state);
    if (notice.retrying && !words.empty()) words += ", riprovo";
    return words;
}

std::string tooSmallWords(int rows, int columns) {
    return "Finestra troppo piccola: servono " + std::to_string(platform::kColumns) + "x" +
           std::to_string(platform::kMinRows) + " (ora " + std::to_string(columns) + "x" +
           std::to_string(rows) + ")";
}

}  // namespace shell
