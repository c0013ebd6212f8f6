// Each kind has one template in the screens' words (Italian) and one in the words of
// standard error (English, whole): {s} is what the failure concerns (left out with its
// colon when there is none), {d} the value it names, {e} the system's reason for errno
// and {n} errno's number. Three kinds are told by errno through tables of their own.
#include "shell/system_words.hpp"

#include <array>
#include <cerrno>
#include <string_view>

#include "platform/catalog.hpp"
#include "platform/screen.hpp"

namespace shell {

namespace {

using platform::Failure;

// One row for each kind of failure, searched by templateFor. A kind with neither a row here nor a
// branch of its own there is told by its subject alone, so a new kind needs a row to have any
// words.
struct FailureWords {
    Failure kind;
    // The untranslated text, which is also the key for the catalogue. It is translated only when
    // looked up, and its places are filled after that, so a translation has to keep the same {s},
    // {d}, {e} and {n}.
    std::string_view screen;
    // Used as it stands, without the catalogue. It may tell more than the screen does: for
    // CupsNoDefault the detail {d} appears here and not in the screen's words.
    std::string_view standardError;
};

// clang-format off
constexpr std::array kFailureWords = {
    FailureWords{Failure::System,                platform::N_("{e}: {s}"),
                                        "{e}: {s}"},
    FailureWords{Failure::NotRegularFile,        platform::N_("non e' un file regolare: {s}"),
                                        "not a regular file: {s}"},
    FailureWords{Failure::SymbolicLink,          platform::N_("e' un collegamento simbolico: {s}"),
                                        "a symbolic link: {s}"},
    FailureWords{Failure::FolderMissing,         platform::N_("cartella inesistente: {s}"),
                                        "no such folder: {s}"},
    FailureWords{Failure::FileNotOpen,           platform::N_("file non aperto"),
                                        "file not open"},
    FailureWords{Failure::FileNotOpenForWriting, platform::N_("file non aperto in scrittura: {s}"),
                                        "file not open for writing: {s}"},
    FailureWords{Failure::FileNotFound,          platform::N_("file non trovato"),
                                        "file not found"},
    FailureWords{Failure::PrinterNotOpen,        platform::N_("stampante non aperta: {s}"),
                                        "printer not open: {s}"},
    FailureWords{Failure::PrinterNotReady,       platform::N_("stampante non pronta: {s}"),
                                        "printer not ready: {s}"},
    FailureWords{Failure::CupsUnavailable,       platform::N_("CUPS non disponibile"),
                                        "CUPS not available: {d}"},
    FailureWords{Failure::CupsUnreachable,       platform::N_("nessuna stampante predefinita (CUPS {s} non risponde)"),
                                        "CUPS {s}: {d}"},
    FailureWords{Failure::CupsNoDefault,         platform::N_("nessuna stampante predefinita"),
                                        "no default printer: {d}"},
    FailureWords{Failure::CupsSilent,            platform::N_("nessuna risposta da CUPS in {d} s ({s})"),
                                        "no answer from CUPS within {d} s ({s})"},
    FailureWords{Failure::CupsNotAccepting,      platform::N_("la stampante non accetta stampe"),
                                        "the printer does not accept jobs: {d}"},
    FailureWords{Failure::CupsNoSuchPrinter,     platform::N_("stampante inesistente"),
                                        "no such printer: {d}"},
    FailureWords{Failure::CupsForbidden,         platform::N_("stampa non permessa"),
                                        "printing not allowed: {d}"},
    FailureWords{Failure::CupsRefused,           platform::N_("stampa rifiutata da CUPS (errore {n})"),
                                        "CUPS refused the job: {d}"},
    FailureWords{Failure::BadSettings,           platform::N_("{s}: impostazioni non valide \"{d}\""),
                                        "{s}: invalid settings \"{d}\""},
    FailureWords{Failure::CannotOpen,            platform::N_("{s}: apertura non riuscita (errore {n})"),
                                        "{s}: cannot open: {e}"},
    FailureWords{Failure::OwnTerminal,           platform::N_("{s}: e' il terminale del programma"),
                                        "{s}: it is the program's own terminal"},
    FailureWords{Failure::TerminalInUse,         platform::N_("{s}: e' il terminale di un'altra sessione"),
                                        "{s}: it is another session's terminal"},
    FailureWords{Failure::InUse,                 platform::N_("{s}: porta in uso da un altro programma"),
                                        "{s}: port in use by another program"},
    FailureWords{Failure::Gone,                  platform::N_("{s}: dispositivo scollegato"),
                                        "{s}: device disconnected"},
    FailureWords{Failure::LineClosed,            platform::N_("{s}: linea chiusa"),
                                        "{s}: line closed"},
    FailureWords{Failure::Unreadable,            platform::N_("{s}: impostazioni della porta non leggibili"),
                                        "{s}: cannot read the port's settings"},
    FailureWords{Failure::SettingsRefused,       platform::N_("{s}: la porta non accetta le impostazioni"),
                                        "{s}: the port refuses the settings"},
    FailureWords{Failure::PortClosed,            platform::N_("{s}: porta chiusa"),
                                        "{s}: port closed"},
    FailureWords{Failure::BadDivisor,            platform::N_("{s}: divisore non valido"),
                                        "{s}: invalid divisor"},
    FailureWords{Failure::ZeroDivisor,           platform::N_("divisore nullo"),
                                        "zero divisor"},
    FailureWords{Failure::DivisorRefused,        platform::N_("{s}: la porta non accetta il divisore {d}"),
                                        "{s}: the port refuses divisor {d}"},
    FailureWords{Failure::RateRefused,           platform::N_("{s}: la porta non accetta {d} baud"),
                                        "{s}: the port refuses {d} baud"},
    FailureWords{Failure::DataBitsRefused,       platform::N_("{s}: la porta non accetta {d} bit di dati"),
                                        "{s}: the port refuses {d} data bits"},
    FailureWords{Failure::EvenParityRefused,     platform::N_("{s}: la porta non accetta la parita' pari"),
                                        "{s}: the port refuses even parity"},
    FailureWords{Failure::OddParityRefused,      platform::N_("{s}: la porta non accetta la parita' dispari"),
                                        "{s}: the port refuses odd parity"},
    FailureWords{Failure::NoParityRefused,       platform::N_("{s}: la porta non accetta il formato senza parita'"),
                                        "{s}: the port refuses no parity"},
    FailureWords{Failure::StopBitsRefused,       platform::N_("{s}: la porta non accetta {d} bit di stop"),
                                        "{s}: the port refuses {d} stop bits"},
    FailureWords{Failure::BadAddress,            platform::N_("{s}: indirizzo non valido (host:porta o [indirizzo]:porta)"),
                                        "{s}: invalid address (host:port or [address]:port)"},
    FailureWords{Failure::UnknownAddress,        platform::N_("{s}: indirizzo sconosciuto"),
                                        "{s}: unknown address"},
    FailureWords{Failure::ServerClosed,          platform::N_("{s}: connessione chiusa dal server"),
                                        "{s}: connection closed by the server"},
    FailureWords{Failure::NoAnswer,              platform::N_("{s}: nessuna risposta dal server"),
                                        "{s}: no answer from the server"},
    FailureWords{Failure::NoAnswerWithin,        platform::N_("{s}: nessuna risposta dal server entro {d} s"),
                                        "{s}: no answer from the server within {d} s"},
    FailureWords{Failure::NoComPort,             platform::N_("{s}: il server non offre RFC 2217"),
                                        "{s}: the server does not offer RFC 2217"},
    FailureWords{Failure::FixedRate,             platform::N_("{s}: la velocita' la fissa il server (tcp)"),
                                        "{s}: the server sets the rate (tcp)"},
    FailureWords{Failure::ServerText,            platform::N_("{s}: {d}"),
                                        "{s}: {d}"},
    FailureWords{Failure::NotReading,            platform::N_("{s}: il server non legge"),
                                        "{s}: the server reads nothing"},
    FailureWords{Failure::NoTerminal,            platform::N_("serve un terminale (ingresso e uscita)"),
                                        "standard input and output must be a terminal"},
    FailureWords{Failure::UnknownTerminal,       platform::N_("terminale sconosciuto: TERM={d}"),
                                        "unknown terminal: TERM={d}"},
    FailureWords{Failure::NoCursorMotion,        platform::N_("il terminale non sa spostare il cursore: TERM={d}"),
                                        "the terminal cannot move the cursor: TERM={d}"},
    FailureWords{Failure::NoPipe,                platform::N_("pipe: {e}"),
                                        "pipe: {e}"},

};
// clang-format on

// The file dialogs' words, without the name the dialog has just shown.
constexpr std::string_view kFolderMissing = platform::N_("cartella inesistente");
// The same words as the NotRegularFile row without its ": {s}". They are a separate catalogue key,
// so a change of wording or translation has to be made in both places.
constexpr std::string_view kNotRegular = platform::N_("non e' un file regolare");
// Paired in the same way with the SymbolicLink row.
constexpr std::string_view kIsLink = platform::N_("e' un collegamento simbolico");

// One errno value and its words in one of the three tables below. The same value may read
// differently in each: EPIPE is "nessuno legge" for the system and "connessione interrotta" for a
// connection.
struct ErrnoWords {
    int err;
    std::string_view words;
};

// The system's reasons in the screens' words; one without words of its own is told by
// its number. Standard error has the C library's own (English) message.
constexpr std::string_view kSystemOtherwise = platform::N_("errore di sistema {n}");
// What {e} becomes on the screen. The words pass through fill once more, so they may hold {n}, as
// the fallback does, but must not hold {e}: that would make fill call itself without end.
constexpr std::array kSystemWords = {
    ErrnoWords{EACCES, platform::N_("accesso negato")},
    ErrnoWords{EPERM, platform::N_("operazione non permessa")},
    ErrnoWords{ENOENT, platform::N_("file o cartella inesistente")},
    ErrnoWords{ENOTDIR, platform::N_("percorso non valido")},
    ErrnoWords{EISDIR, platform::N_("e' una cartella")},
    ErrnoWords{EEXIST, platform::N_("il file esiste gia'")},
    ErrnoWords{ENOSPC, platform::N_("disco pieno")},
    ErrnoWords{EDQUOT, platform::N_("spazio esaurito")},
    ErrnoWords{EFBIG, platform::N_("file troppo grande")},
    ErrnoWords{EROFS, platform::N_("disco in sola lettura")},
    ErrnoWords{EIO, platform::N_("errore del disco")},
    ErrnoWords{ENAMETOOLONG, platform::N_("nome troppo lungo")},
    ErrnoWords{ELOOP, platform::N_("troppi collegamenti simbolici")},
    ErrnoWords{EMFILE, platform::N_("troppi file aperti")},
    ErrnoWords{ENFILE, platform::N_("troppi file aperti")},
    ErrnoWords{EBUSY, platform::N_("dispositivo occupato")},
    ErrnoWords{ETXTBSY, platform::N_("file in uso")},
    ErrnoWords{EAGAIN, platform::N_("dispositivo occupato")},
    ErrnoWords{ENXIO, platform::N_("dispositivo assente")},
    ErrnoWords{ENODEV, platform::N_("dispositivo assente")},
    ErrnoWords{EPIPE, platform::N_("nessuno legge")},
    ErrnoWords{EINVAL, platform::N_("valore non valido")},
    ErrnoWords{ENOMEM, platform::N_("memoria esaurita")},
};

// Why a device could not be opened.
constexpr std::string_view kDeviceOpenOtherwise =
    platform::N_("apertura non riuscita (errore {n})");
// These words are set after "{s}: " in templateFor and filled together with it, which is how the
// {n} of the fallback gets its number.
constexpr std::array kDeviceOpenWords = {
    ErrnoWords{EACCES, platform::N_("accesso negato")},
    ErrnoWords{EPERM, platform::N_("accesso negato")},
    ErrnoWords{ENOENT, platform::N_("dispositivo inesistente")},
    ErrnoWords{ENODEV, platform::N_("dispositivo assente")},
    ErrnoWords{ENXIO, platform::N_("dispositivo assente")},
    ErrnoWords{EBUSY, platform::N_("porta occupata")},
    ErrnoWords{ENOTTY, platform::N_("non e' una porta seriale")},
    ErrnoWords{EISDIR, platform::N_("non e' una porta seriale")},
    ErrnoWords{EIO, platform::N_("errore del dispositivo")},
    ErrnoWords{ENOTDIR, platform::N_("percorso non valido")},
    ErrnoWords{ENAMETOOLONG, platform::N_("percorso non valido")},
    ErrnoWords{ELOOP, platform::N_("percorso non valido")},
    ErrnoWords{EMFILE, platform::N_("troppi file aperti")},
    ErrnoWords{ENFILE, platform::N_("troppi file aperti")},
};

// Why a connection could not be made, or was broken.
constexpr std::string_view kConnectOtherwise = platform::N_("connessione non riuscita");
// The fallback of this table has no {n}, so an errno not listed here is shown on the screen
// without its number; standard error still gives the C library's reason for it.
constexpr std::array kConnectWords = {
    ErrnoWords{ECONNREFUSED, platform::N_("connessione rifiutata")},
    ErrnoWords{ECONNRESET, platform::N_("connessione interrotta")},
    ErrnoWords{EPIPE, platform::N_("connessione interrotta")},
    ErrnoWords{ETIMEDOUT, platform::N_("nessuna risposta dal server")},
    ErrnoWords{EHOSTUNREACH, platform::N_("server irraggiungibile")},
    ErrnoWords{ENETUNREACH, platform::N_("rete irraggiungibile")},
    ErrnoWords{EADDRNOTAVAIL, platform::N_("indirizzo non disponibile")},
    ErrnoWords{EACCES, platform::N_("accesso negato")},
    ErrnoWords{EPERM, platform::N_("accesso negato")},
};

// The size is a template parameter so that the three tables, each of a different length, share one
// search. The result is translated but not yet filled: it may still hold {n}, so it has to go
// through fill before it is shown.
template <std::size_t N>
std::string_view errnoWords(const std::array<ErrnoWords, N>& table, int err,
                            std::string_view otherwise) {
    // The first match wins, so a second row for the same errno in a table would have no effect.
    for (const auto& entry : table)
        if (entry.err == err) return platform::translated(entry.words);
    // Any errno without a row ends here, zero included.
    return platform::translated(otherwise);
}

// Decides both which template is taken and how {e} is worded. templateFor and fill must be given
// the same value, or an Italian sentence would carry an English reason.
enum class Language { Screen, StandardError };

// Returns the sentence with its places still open; fill closes them. DeviceOpen with EACCES gives
// "{s}: accesso negato" for the screen and "{s}: {e}" for standard error. It returns a string of
// its own because some sentences are put together here.
std::string templateFor(const platform::Result& r, Language language) {
    if (language == Language::StandardError) {
        // One template serves both kinds, since the C library's message for errno already tells
        // the reason.
        if (r.kind == Failure::DeviceOpen || r.kind == Failure::ConnectFailed) return "{s}: {e}";
    } else {
        // The reason is chosen here and not left to {e}, which would take it from the system's
        // table: EBUSY on a device has to read "porta occupata", not "dispositivo occupato". This
        // kind has no row in kFailureWords, so it must be handled before that search.
        if (r.kind == Failure::DeviceOpen)
            return "{s}: " + std::string(errnoWords(kDeviceOpenWords, r.err, kDeviceOpenOtherwise));
        // The same for a connection, with its own table: ETIMEDOUT becomes "nessuna risposta dal
        // server".
        if (r.kind == Failure::ConnectFailed)
            return "{s}: " + std::string(errnoWords(kConnectWords, r.err, kConnectOtherwise));
    }
    // Only the screen's column goes through the catalogue.
    for (const auto& entry : kFailureWords)
        if (entry.kind == r.kind)
            return std::string(language == Language::Screen ? platform::translated(entry.screen)
                                                            : entry.standardError);
    // For a kind without a row the subject is all that is told, and with an empty subject the
    // result is an empty string.
    return "{s}";
}

// The template with its places filled in one pass, so that a value that itself holds
// braces (a settings text the user typed) is shown as it is.
std::string fill(std::string_view words, const platform::Result& r, Language language) {
    // Only the template is scanned. Values go straight to the output and are not read again, so a
    // detail of "{s}" comes out as those three characters.
    std::string out;
    for (std::size_t at = 0; at < words.size();) {
        const std::string_view rest = words.substr(at);
        // Both forms are five characters long, hence the step of 5. This test must stay ahead of
        // the plain {s}, or an empty subject would leave its colon behind: "{s}: porta chiusa"
        // becomes "porta chiusa", and "stampante non aperta: {s}" becomes "stampante non aperta".
        // A {s} without a colon beside it, as in "CUPS {s}", is just filled with nothing.
        if (r.subject.empty() && (rest.starts_with("{s}: ") || rest.starts_with(": {s}"))) {
            at += 5;
        } else if (rest.starts_with("{s}")) {
            out += r.subject;
            at += 3;
        } else if (rest.starts_with("{d}")) {
            out += r.detail;
            at += 3;
        } else if (rest.starts_with("{e}")) {
            // The screen's reason is filled in its turn because the fallback holds {n}: an errno
            // of 200, which has no row, gives "errore di sistema 200". The call goes one level
            // deep, as no reason holds {e}. The C library's message is added unread, so braces in
            // it would stay.
            if (language == Language::Screen)
                out += fill(errnoWords(kSystemWords, r.err, kSystemOtherwise), r, language);
            else
                out += platform::systemReason(r.err);
            at += 3;
        } else if (rest.starts_with("{n}")) {
            // The same number that chose the reason, so a fallback names the errno that was not
            // found in its table.
            out += std::to_string(r.err);
            at += 3;
        } else {
            // Everything else is copied byte by byte, including a brace that opens none of the
            // four places; characters of several bytes in a translation therefore pass through
            // whole.
            out += words[at++];
        }
    }
    return out;
}

}  // namespace

// RateRefused with subject "/dev/ttyS0" and detail "300" takes "{s}: la porta non accetta {d}
// baud" and becomes "/dev/ttyS0: la porta non accetta 300 baud", when the catalogue leaves the
// words as they are.
std::string systemWords(const platform::Result& result) {
    // An empty string stands for success. noticeWords and showPortNotice test for it, so a failure
    // must not come out empty if it is to be shown.
    if (result.ok()) return {};
    return fill(templateFor(result, Language::Screen), result, Language::Screen);
}

// The same two steps with the other language given to both, so that neither the template nor the
// reason is translated by the catalogue.
std::string standardErrorWords(const platform::Result& result) {
    // Empty on success, as in systemWords.
    if (result.ok()) return {};
    return fill(templateFor(result, Language::StandardError), result, Language::StandardError);
}

// For three kinds the subject is dropped: EACCES on a file gives "accesso negato", where
// systemWords would add a colon and the name. The other kinds keep the full sentence.
std::string fileWords(const platform::Result& result) {
    if (result.kind == Failure::System) {
        // A file that is written is created: a missing one means a missing folder.
        if (result.err == ENOENT) return std::string(platform::translated(kFolderMissing));
        // A template of {e} alone gives the system's reason, with the number when there are no
        // words for it, and has no place where the subject could appear.
        return fill("{e}", result, Language::Screen);
    }
    // This kind and the next have fixed words, so nothing needs to be filled.
    if (result.kind == Failure::NotRegularFile)
        return std::string(platform::translated(kNotRegular));
    if (result.kind == Failure::SymbolicLink) return std::string(platform::translated(kIsLink));
    // Success also comes this way and gives an empty string.
    return systemWords(result);
}

// The state's sentence, with the retry told at its end: a LineClosed for "/dev/ttyS0" that is
// being retried reads "/dev/ttyS0: linea chiusa, riprovo", before translation.
std::string noticeWords(const platform::PortNotice& notice) {
    std::string words = systemWords(notice.state);
    // Added only to a sentence that exists. On its own it would make a notice of success look like
    // a failure, and showPortNotice would then show it instead of taking the earlier message away.
    if (notice.retrying && !words.empty()) words += platform::translated(platform::N_(", riprovo"));
    return words;
}

// Borrows a Result to carry the two sizes, so that fill can place them in either order a
// translation asks for. With 20 rows and 70 columns the end reads "(ora 70x20)".
std::string tooSmallWords(int rows, int columns) {
    // Takes the width first, the other way round from the function's own parameters, because sizes
    // are written columns by rows.
    const auto size = [](int across, int down) {
        return std::to_string(across) + "x" + std::to_string(down);
    };
    // {d} the size the screen needs, {s} the terminal's.
    const platform::Result sizes = platform::Result::failure(
        Failure::None, size(columns, rows), size(platform::kColumns, platform::kMinRows));
    // fill is called directly, with the sentence given here: it reads the subject, the detail and
    // errno but not the kind, so the kind None does not matter.
    return fill(
        platform::translated(platform::N_("Finestra troppo piccola: servono {d} (ora {s})")), sizes,
        Language::Screen);
}

}  // namespace shell
