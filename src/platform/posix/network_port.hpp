// COM1 as a network port: a serial port served over TCP, either with the telnet
// COM-PORT-OPTION (the rates are set by the terminal, as on a local port) or as raw
// TCP (the rate is fixed on the server; its "negotiation" is a short wait in which the
// server may still refuse the client). The connection's phases, pauses and deadlines
// are NetworkLink's; this is its shell: the socket, watched by the program's wait for
// what the link wants, and the link's next deadline as the moment to be woken at.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network_link.hpp"
#include "platform/posix/wait_loop.hpp"
#include "platform/serial.hpp"

namespace platform::posix {

class NetworkSerial final : public SerialPort, public Waitable {
  public:
    using Protocol = NetworkLink::Protocol;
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

    // Connects (address by address) and, with RFC 2217, sets the line up and waits for
    // the server's replies, each step within its time-out.
    Result open(std::string_view settingsText) override;
    void close() override;
    bool isOpen() const override { return link_.phase() != NetworkLink::Phase::Closed; }

    std::size_t waiting() override;
    std::optional<std::uint8_t> readByte() override;
    Result setDivisor(int divisor) override;

    void drain() override;
    int waitDescriptor() const override;
    short waitEvents() const override;
    std::optional<Moment> wakeAt() const override;
    void wake(short revents) override;
    std::optional<PortNotice> takeNotice() override { return link_.takeNotice(); }

    // Connected and set up (not closed, not waiting to reconnect).
    bool connected() const { return link_.connectedAndSet(); }
    // Bytes waiting to be sent to the server.
    std::size_t queued() const { return link_.queued(); }

  private:
    // The link's socket: one connection at a time to one of the host's addresses.
    class Socket final : public NetworkSocket {
      public:
        explicit Socket(NetworkSerial& port) : port_(port) {}
        int connect(std::size_t target) override { return port_.connectTo(target); }
        std::size_t send(std::span<const std::uint8_t> bytes) override {
            return port_.sendSome(bytes);
        }
        void close() override { port_.closeSocket(); }

      private:
        NetworkSerial& port_;
    };

    Result failure(Failure kind, std::string detail = {}) const;
    int connectTo(std::size_t target);
    std::size_t sendSome(std::span<const std::uint8_t> bytes);
    void closeSocket();
    // One pass over what the socket reported, reading at most `budget` bytes, and the
    // link told the time.
    void service(short revents, std::size_t budget);
    // Service until `done` holds; the link's deadlines end every step.
    template <typename Done>
    void serviceUntil(Done done);
    void readSome(std::size_t budget);
    void finishWithServer();

    Protocol protocol_;
    std::string name_;
    std::optional<NetworkAddress> address_;
    std::vector<sockaddr_storage> targets_;
    std::vector<socklen_t> targetLengths_;
    int socket_ = -1;
    bool hungUp_ = false;  // the socket reported its end
    std::vector<std::uint8_t> scratch_;
    Socket socketSeam_{*this};
    NetworkLink link_;
};

}  // namespace platform::posix
