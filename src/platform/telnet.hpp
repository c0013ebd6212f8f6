// The telnet framing of a network serial port: a parser that splits a received stream
// into data bytes and commands (option negotiation, subnegotiations), and the encoders
// for what is sent. Bytes in, bytes and events out: no I/O, no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::telnet {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kEcho = 1;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPort = 44;

// A subnegotiation longer than this keeps only its first bytes (a hostile server
// cannot make the client hold more).
inline constexpr std::size_t kMaxPayload = 64;

struct Event {
    enum class Kind : std::uint8_t { Will, Wont, Do, Dont, Subnegotiation, Command };
    Kind kind = Kind::Command;
    std::uint8_t code = 0;              // the option, or the command byte of Command
    std::vector<std::uint8_t> payload;  // of a subnegotiation: the bytes after the option
    bool operator==(const Event&) const = default;
};

class Parser {
  public:
    // Decode `in`. Data bytes go to `data`, which must have room for in.size() bytes
    // (IAC IAC is the data byte 255, so data is never longer than the input); returns
    // how many were written. Commands are appended to `events`. A stream may be split
    // anywhere between calls.
    std::size_t feed(std::span<const std::uint8_t> in, std::uint8_t* data,
                     std::vector<Event>& events);
    void reset() { *this = Parser{}; }

  private:
    enum class State : std::uint8_t {
        Data,
        Iac,        // after IAC in data
        Option,     // after IAC WILL/WONT/DO/DONT
        SubOption,  // after IAC SB
        SubData,    // inside a subnegotiation
        SubIac,     // after IAC inside a subnegotiation
    };
    State state_ = State::Data;
    Event::Kind pendingKind_ = Event::Kind::Command;
    Event sub_;
};

// Data as it goes on the wire: every 255 doubled.
void appendEscaped(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data);
// IAC <verb> <option>, verb one of kWill, kWont, kDo, kDont.
void appendNegotiation(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option);
// IAC SB <option> <payload, escaped> IAC SE.
void appendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option,
                          std::span<const std::uint8_t> payload);

}  // namespace platform::telnet
