// The network port's connection as a state machine: connecting (address by address),
// setting the line up, up, and pausing before the next try; its deadlines, its pauses
// and the bound on what is queued for the server. The time is an input and the socket
// is a small seam, so the whole of it runs on a fake clock; the posix port is the
// thin shell that polls the socket and arms a timer for deadline().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_ring.hpp"
#include "platform/clock.hpp"
#include "platform/com_port_client.hpp"
#include "platform/result.hpp"
#include "platform/serial.hpp"

namespace platform {

// "host:port" or "[IPv6 address]:port", the part after "rfc2217://" or "tcp://".
struct NetworkAddress {
    std::string host;
    std::string port;
    bool operator==(const NetworkAddress&) const = default;
};
std::optional<NetworkAddress> parseNetworkAddress(std::string_view text);

// The pause before the nth reconnection (0 for the first): 0.5 s, doubled each time,
// at most 15 s.
std::chrono::milliseconds reconnectPause(int attempt);

// The socket under the link: one connection at a time to one of the host's addresses.
class NetworkSocket {
  public:
    virtual ~NetworkSocket() = default;
    // Start connecting to the host's address number `target`: 0 when connected at
    // once, EINPROGRESS when under way (connected() follows), else the errno.
    virtual int connect(std::size_t target) = 0;
    // Send what fits of `bytes` without waiting; how many went.
    virtual std::size_t send(std::span<const std::uint8_t> bytes) = 0;
    // Drop the connection (nothing when there is none).
    virtual void close() = 0;
};

class NetworkLink {
  public:
    enum class Protocol { Rfc2217, RawTcp };
    enum class Phase { Closed, Connecting, Negotiating, Ready, Pausing };

    static constexpr std::chrono::milliseconds kConnectTimeout{3000};
    static constexpr std::chrono::milliseconds kReplyTimeout{2000};
    // A raw port's first bytes are held this long (or up to kMaxHeld bytes): when the
    // server closes meanwhile, they are its reason ("Port already in use"), not data.
    static constexpr std::chrono::milliseconds kRawSettle{250};
    static constexpr std::size_t kMaxHeld = 4096;
    // What may wait to be sent to the server. A server that sends while it reads
    // nothing is not read while the queue is full, and dropped when that lasts.
    static constexpr std::size_t kMaxQueued = 4096;
    static constexpr std::chrono::milliseconds kStallTimeout{2000};
    // The most read in one wake-up of the program, so that its keys and screen are
    // served between reads however fast a server sends.
    static constexpr std::size_t kReadPerWake = 16 * 1024;

    // `name` is the port as the user gave it: what its failures concern.
    // `bufferSize` (a power of two) is what may wait for the program to read it.
    NetworkLink(Protocol protocol, std::string name, NetworkSocket& socket, std::size_t bufferSize);

    // Connect to the first of `targets` addresses (then the next, on a failure) and,
    // with RFC 2217, set the line up. The open is over when openOutcome() says so.
    void open(const SerialSettings& settings, std::size_t targets, Moment now);
    // Nothing while the open is under way; then its result.
    std::optional<Result> openOutcome() const;
    // Forget the connection (the shell says goodbye to the server first).
    void close();

    // What the socket did.
    void connected(int err, Moment now);  // 0, or why the connection failed
    // Bytes read; at most readAllowance() of them.
    void received(std::span<const std::uint8_t> bytes, Moment now);
    void ended(int err, Moment now);  // 0: the server closed; else the read's errno
    void writable(Moment now);        // the socket has room: send what is queued
    // The time is `now`: whatever deadline has come is acted on.
    void tick(Moment now);

    // What the shell waits for: the next deadline, reading (how many bytes may be
    // read now; 0 for not at all), writing (a connection under way or bytes queued).
    std::optional<Moment> deadline() const;
    std::size_t readAllowance() const;
    bool wantsWrite() const;

    Phase phase() const { return phase_; }
    // Connected and set up (not closed, not waiting to reconnect).
    bool connectedAndSet() const { return phase_ == Phase::Ready; }
    std::size_t queued() const { return client_.output().size(); }

    std::size_t waiting() const { return buffer_.size(); }
    std::optional<std::uint8_t> readByte() { return buffer_.pop(); }

    // A rate change to `rate`, the rate of `divisor`: with RFC 2217 it is sent, and the
    // outcome is known at once or, while the replies are awaited, from rateOutcome().
    // A raw port keeps its rate (told once at the open).
    std::optional<Result> setDivisor(int divisor, unsigned rate, Moment now);
    std::optional<Result> rateOutcome() const { return rateOutcome_; }

    // What the user should be told since the last call (see SerialPort::takeNotice).
    std::optional<PortNotice> takeNotice();

  private:
    void beginConnect(Moment now);
    void connectFailed(Result why, Moment now);
    void finishConnect(Moment now);
    // Up (again): the pauses start from the shortest; `allWell` tells the user so.
    void up(bool allWell);
    void finishNegotiation();
    // The connection ended or could not be made: during the open the open fails with
    // the reason, afterwards the port waits and tries again.
    void lost(Result reason, Moment now);
    // Why the server went: its own text before the line was set up, else `otherwise`.
    Result closedReason(Result otherwise) const;
    Result failure(Failure kind, std::string detail = {}) const;
    void store(std::span<const std::uint8_t> data);
    void flush(Moment now);
    // Whether the queue keeps the server from being read, and since when.
    void watchQueue(Moment now);
    void answerRate();

    Protocol protocol_;
    std::string name_;
    NetworkSocket& socket_;
    Phase phase_ = Phase::Closed;
    std::size_t targets_ = 0;
    std::size_t target_ = 0;
    bool opening_ = false;
    std::optional<Result> openFailure_;
    std::optional<Moment> due_;           // of the phase: connect, replies, settle, pause
    std::optional<Moment> stalledSince_;  // the queue full, the server unread
    std::optional<Moment> rateDue_;       // a rate change's replies awaited until then
    std::optional<Result> rateOutcome_;
    int pendingDivisor_ = 0;
    int attempt_ = 0;  // reconnections since the connection was last up
    SerialSettings settings_{};
    int appliedDivisor_ = 0;
    ComPortClient client_;
    std::optional<PortNotice> notice_;
    std::vector<std::uint8_t> held_;
    std::vector<std::uint8_t> scratch_;
    ByteRing buffer_;
};

}  // namespace platform
