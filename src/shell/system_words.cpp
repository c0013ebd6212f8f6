// Each kind has one template: {s} is what the failure concerns (left out with its colon
// when there is none), {d} the value it names, {e} the system's reason for errno and {n}
// errno's number. Two kinds are told by errno through tables of their own.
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
    std::string_view words;
};

// clang-format off
constexpr std::array kFailureWords = {
    FailureWords{Failure::System,                "{e}: {s}"},
    FailureWords{Failure::NotRegularFile,        "non e' un file regolare: {s}"},
    FailureWords{Failure::SymbolicLink,          "e' un collegamento simbolico: {s}"},
    FailureWords{Failure::FolderMissing,         "cartella inesistente: {s}"},
    FailureWords{Failure::FileNotOpen,           "file non aperto"},
    FailureWords{Failure::FileNotOpenForWriting, "file non aperto in scrittura: {s}"},
    FailureWords{Failure::FileNotFound,          "file non trovato"},
    FailureWords{Failure::IsLink,                "{s}: e' un collegamento simbolico"},
    FailureWords{Failure::PrinterNotOpen,        "stampante non aperta: {s}"},
    FailureWords{Failure::PrinterNotReady,       "stampante non pronta: {s}"},
    FailureWords{Failure::CupsUnavailable,       "CUPS non disponibile: {d}"},
    FailureWords{Failure::CupsUnreachable,       "CUPS {s}: {d}"},
    FailureWords{Failure::CupsNoDefault,         "nessuna stampante predefinita: {d}"},
    FailureWords{Failure::CupsSilent,            "nessuna risposta da CUPS in {d} s ({s})"},
    FailureWords{Failure::CupsRefused,           "{d}"},
    FailureWords{Failure::BadSettings,           "{s}: impostazioni non valide \"{d}\""},
    FailureWords{Failure::CannotOpen,            "{s}: apertura non riuscita (errore {n})"},
    FailureWords{Failure::OwnTerminal,           "{s}: e' il terminale del programma"},
    FailureWords{Failure::InUse,                 "{s}: porta in uso da un altro programma"},
    FailureWords{Failure::Gone,                  "{s}: dispositivo scollegato"},
    FailureWords{Failure::LineClosed,            "{s}: linea chiusa"},
    FailureWords{Failure::Unreadable,            "{s}: impostazioni della porta non leggibili"},
    FailureWords{Failure::SettingsRefused,       "{s}: la porta non accetta le impostazioni"},
    FailureWords{Failure::PortClosed,            "{s}: porta chiusa"},
    FailureWords{Failure::BadDivisor,            "{s}: divisore non valido"},
    FailureWords{Failure::ZeroDivisor,           "divisore nullo"},
    FailureWords{Failure::DivisorRefused,        "{s}: la porta non accetta il divisore {d}"},
    FailureWords{Failure::RateRefused,           "{s}: la porta non accetta {d} baud"},
    FailureWords{Failure::DataBitsRefused,       "{s}: la porta non accetta {d} bit di dati"},
    FailureWords{Failure::EvenParityRefused,     "{s}: la porta non accetta la parita' pari"},
    FailureWords{Failure::OddParityRefused,      "{s}: la porta non accetta la parita' dispari"},
    FailureWords{Failure::NoParityRefused,       "{s}: la porta non accetta il formato senza parita'"},
    FailureWords{Failure::StopBitsRefused,       "{s}: la porta non accetta {d} bit di stop"},
    FailureWords{Failure::BadAddress,            "{s}: indirizzo non valido (host:porta o [indirizzo]:porta)"},
    FailureWords{Failure::UnknownAddress,        "{s}: indirizzo sconosciuto"},
    FailureWords{Failure::ServerClosed,          "{s}: connessione chiusa dal server"},
    FailureWords{Failure::NoAnswer,              "{s}: nessuna risposta dal server"},
    FailureWords{Failure::NoAnswerWithin,        "{s}: nessuna risposta dal server entro {d} s"},
    FailureWords{Failure::NoComPort,             "{s}: il server non offre RFC 2217"},
    FailureWords{Failure::FixedRate,             "{s}: la velocita' la fissa il server (tcp)"},
    FailureWords{Failure::ServerText,            "{s}: {d}"},
    FailureWords{Failure::NotReading,            "{s}: il server non legge"},
    FailureWords{Failure::NoTerminal,            "serve un terminale (ingresso e uscita)"},
    FailureWords{Failure::UnknownTerminal,       "terminale sconosciuto: TERM={d}"},
    FailureWords{Failure::NoCursorMotion,        "il terminale non sa spostare il cursore: TERM={d}"},
    FailureWords{Failure::NoPipe,                "pipe: {e}"},
};
// clang-format on

struct ErrnoWords {
    int err;
    std::string_view words;
};

// Why a device could not be opened; a cause without words of its own is told by its number.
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

// Why a file the user named could not be read or written, without the name (the
// dialog has just shown it); a cause without words of its own is told by the system.
constexpr std::array kFileWords = {
    ErrnoWords{EACCES, "accesso negato"},
    ErrnoWords{EPERM, "accesso negato"},
    ErrnoWords{EROFS, "disco in sola lettura"},
    ErrnoWords{ENOENT, "cartella inesistente"},
    ErrnoWords{ENOTDIR, "percorso non valido"},
    ErrnoWords{ELOOP, "percorso non valido"},
    ErrnoWords{ENAMETOOLONG, "nome troppo lungo"},
    ErrnoWords{EISDIR, "e' una cartella"},
    ErrnoWords{ENOSPC, "disco pieno"},
    ErrnoWords{EDQUOT, "spazio esaurito"},
    ErrnoWords{EFBIG, "file troppo grande"},
    ErrnoWords{EIO, "errore del disco"},
    ErrnoWords{EMFILE, "troppi file aperti"},
    ErrnoWords{ENFILE, "troppi file aperti"},
};

template <std::size_t N>
std::string_view errnoWords(const std::array<ErrnoWords, N>& table, int err,
                            std::string_view otherwise) {
    for (const auto& entry : table)
        if (entry.err == err) return entry.words;
    return otherwise;
}

std::string templateFor(const platform::Result& r) {
    if (r.kind == Failure::DeviceOpen)
        return "{s}: " + std::string(errnoWords(kDeviceOpenWords, r.err, kDeviceOpenOtherwise));
    if (r.kind == Failure::ConnectFailed)
        return "{s}: " + std::string(errnoWords(kConnectWords, r.err, kConnectOtherwise));
    for (const auto& entry : kFailureWords)
        if (entry.kind == r.kind) return std::string(entry.words);
    return "{s}";
}

// The template with its places filled in one pass, so that a value that itself holds
// braces (a settings text the user typed) is shown as it is.
std::string fill(std::string_view words, const platform::Result& r) {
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
    return fill(templateFor(result), result);
}

std::string fileWords(const platform::Result& result) {
    if (result.kind == platform::Failure::System) {
        const std::string_view words = errnoWords(kFileWords, result.err, {});
        return words.empty() ? platform::systemReason(result.err) : std::string(words);
    }
    if (result.kind == platform::Failure::NotRegularFile) return "non e' un file regolare";
    if (result.kind == platform::Failure::IsLink) return "e' un collegamento simbolico";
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
