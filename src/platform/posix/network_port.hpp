// COM1 as a network port: a serial port served over TCP, either with the telnet
// COM-PORT-OPTION (the rates are set by the terminal, as on a local port) or as raw
// TCP (the rate is fixed on the server; its "negotiation" is a short wait in which the
// server may still refuse the client). A lost connection is retried by itself with a
// growing pause; the pauses and time-outs run on a timer descriptor that is polled
// with the socket through one epoll descriptor, so the program's wait sees one
// descriptor and is woken only while something is pending.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com_port_client.hpp"
#include "platform/posix/byte_ring.hpp"
#include "platform/serial.hpp"

namespace platform::posix {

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

class NetworkSerial final : public SerialPort {
  public:
    enum class Protocol { Rfc2217, RawTcp };
    static constexpr std::chrono::milliseconds kConnectTimeout{3000};
    static constexpr std::chrono::milliseconds kReplyTimeout{2000};
    // A raw port's first bytes are held this long (or up to kMaxHeld bytes): when the
    // server closes meanwhile, they are its reason ("Port already in use"), not data.
    static constexpr std::chrono::milliseconds kRawSettle{250};
    static constexpr std::size_t kMaxHeld = 4096;
    // How long a close waits for the server to let the connection go.
    static constexpr std::chrono::milliseconds kGoodbyeTimeout{1000};
    // Keep-alive probes after 10 s of silence, every 5 s, three of them; unanswered
    // data gives up after as long: a dead link is noticed within about 25 s.
    static constexpr int kKeepIdleSeconds = 10;
    static constexpr int kKeepIntervalSeconds = 5;
    static constexpr int kKeepCount = 3;
    static constexpr unsigned kUserTimeoutMs = 25000;

    // `name` is the port as the user gave it, after the prefix; messages begin with it.
    NetworkSerial(Protocol protocol, std::string name);
    ~NetworkSerial() override;
    NetworkSerial(const NetworkSerial&) = delete;
    NetworkSerial& operator=(const NetworkSerial&) = delete;

    // Connects (at most kConnectTimeout) and, with RFC 2217, sets the line up and waits
    // for the server's replies (at most kReplyTimeout).
    Result open(std::string_view settingsText) override;
    void close() override;
    bool isOpen() const override { return phase_ != Phase::Closed; }

    std::size_t waiting() override;
    std::optional<std::uint8_t> readByte() override;
    // With RFC 2217 the rate of the divisor is sent and its reply awaited; a raw port
    // keeps its rate (told once at the open).
    Result setDivisor(int divisor) override;

    int pollDescriptor() const override;
    void drain() override;
    std::optional<PortNotice> takeNotice() override;

    // Connected and set up (not closed, not waiting to reconnect).
    bool connected() const { return phase_ == Phase::Ready; }

  private:
    enum class Phase { Closed, Connecting, Negotiating, Ready, Pausing };

    Result failure(Failure kind, std::string detail = {}) const;
    Result connectFailure(int err) const;
    // One pass over whatever is ready, without waiting.
    void service();
    // Service until `done` or the deadline; false on the deadline.
    template <typename Done>
    bool serviceUntil(std::chrono::steady_clock::time_point deadline, Done done);
    void beginConnect();
    void finishConnect();
    void connectFailed(int err);
    // Up (again): the pauses start from the shortest; `allWell` tells the user so.
    void up(bool allWell);
    void finishNegotiation();
    bool readSocket();
    void sendPending();
    // The connection ended or could not be made: during the open the open fails with
    // the reason, afterwards the port waits and tries again.
    void lost(Result reason);
    void finishWithServer();
    // The held first bytes of a raw port go into the buffer as received data.
    void releaseHeld();
    void closeSocket();
    void armTimer(std::chrono::milliseconds after);
    void watchSocket(unsigned events);
    // Why the server went: its own text before the line was set up, else `otherwise`.
    Result closedReason(Result otherwise) const;

    Protocol protocol_;
    std::string name_;
    std::optional<NetworkAddress> address_;
    std::vector<sockaddr_storage> targets_;
    std::vector<socklen_t> targetLengths_;
    std::size_t target_ = 0;
    Phase phase_ = Phase::Closed;
    bool opening_ = false;
    std::optional<Result> openFailure_;
    int epoll_ = -1;
    int timer_ = -1;
    int socket_ = -1;
    int attempt_ = 0;            // reconnections since the connection was last up
    SerialSettings settings_{};  // the line as the terminal last set it
    int appliedDivisor_ = 0;
    ComPortClient client_;
    std::optional<PortNotice> notice_;
    std::vector<std::uint8_t> scratch_;
    std::vector<std::uint8_t> held_;
    ByteRing buffer_;
};

}  // namespace platform::posix
