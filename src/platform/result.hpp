// The outcome of a platform operation that can fail: ok, or what happened (a kind, the
// system's errno where there is one, and what it concerns), never an exception and never
// words: the shell's table of the system's words tells it to the user.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// What went wrong. The words for each are in the shell's table of the system's words.
enum class Failure : std::uint8_t {
    None,
    System,  // the system's own reason for `err`

    // Files, folders and the printer device.
    NotRegularFile,
    SymbolicLink,  // a link where the program opens a file of its own
    FolderMissing,
    FileNotOpen,
    FileNotOpenForWriting,
    FileNotFound,
    PrinterNotOpen,
    PrinterNotReady,

    // CUPS; `subject` is the scheduler, `detail` what libcups or the loader said (in
    // English, for standard error).
    CupsUnavailable,
    CupsUnreachable,
    CupsNoDefault,
    CupsSilent,  // `detail`: the seconds waited
    CupsNotAccepting,
    CupsNoSuchPrinter,
    CupsForbidden,
    CupsRefused,  // `err`: the IPP status

    // The serial port; `subject` is the device or the network port's address.
    BadSettings,  // `detail`: the settings text
    DeviceOpen,   // `err`: why the device could not be opened
    CannotOpen,   // `err`: a resource the open needs, told by its number
    OwnTerminal,
    TerminalInUse,  // a pseudo-terminal a terminal window (ssh, tmux) has given a size
    InUse,
    Gone,
    LineClosed,  // a pseudo-terminal's other side closed (the demodulator program ended)
    Unreadable,
    SettingsRefused,
    PortClosed,
    BadDivisor,
    ZeroDivisor,
    DivisorRefused,     // `detail`: the divisor
    RateRefused,        // `detail`: the rate in baud
    DataBitsRefused,    // `detail`: the data bits
    EvenParityRefused,  //
    OddParityRefused,   //
    NoParityRefused,    //
    StopBitsRefused,    // `detail`: the stop bits

    // The network port.
    BadAddress,
    UnknownAddress,
    ConnectFailed,  // `err`: why the connection could not be made or was broken
    ServerClosed,
    NoAnswer,
    NoAnswerWithin,  // `detail`: the seconds waited
    NoComPort,
    FixedRate,
    ServerText,  // `detail`: what the server said before it closed
    NotReading,  // the server sends while it reads nothing of what it is sent

    // The terminal the program runs on; `detail` is TERM.
    NoTerminal,
    UnknownTerminal,
    NoCursorMotion,
    NoPipe,  // `err`
};

struct [[nodiscard]] Result {
    Failure kind = Failure::None;
    int err = 0;          // the system's errno, where the kind has one
    std::string subject;  // the device, file or server it concerns; may be empty
    std::string detail;   // a value the words name (see Failure)

    static Result success() { return {}; }
    static Result failure(Failure kind, std::string subject = {}, std::string detail = {}) {
        return {kind, 0, std::move(subject), std::move(detail)};
    }
    // A failure the system told with errno `err`.
    static Result errnoFailure(Failure kind, int err, std::string subject = {}) {
        return {kind, err, std::move(subject), {}};
    }
    static Result systemFailure(int err, std::string subject = {}) {
        return errnoFailure(Failure::System, err, std::move(subject));
    }
    bool ok() const { return kind == Failure::None; }
    explicit operator bool() const { return ok(); }
    bool operator==(const Result&) const = default;
};

// The system's message for errno value err, e.g. "Permission denied".
std::string systemReason(int err);

}  // namespace platform
