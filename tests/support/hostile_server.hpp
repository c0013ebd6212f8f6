// A tiny hostile telnet server on 127.0.0.1 at a port the system picks: it serves one
// client at a time and, reading nothing from it, sends what its kind says for as long
// as it can, through a small receive buffer so that the client's answers back up
// quickly. Every reconnection is served the same way.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/telnet.hpp"
#include "support/com_port_replies.hpp"

namespace testing_support {

class HostileServer {
  public:
    enum class Kind {
        // Sets the line up (as `line` says), then toggles the echo option for ever.
        FloodNegotiations,
        // Streams text and never answers the line set-up.
        StreamBeforeSetUp,
        // Sets the line up and hangs up at once; every later connection streams text
        // and never answers the line set-up.
        StreamOnReconnection,
    };

    // The line the server says it set: rate, data bits, parity code, stop bits.
    struct Line {
        unsigned baud = 110;
        std::uint8_t dataBits = 8, parity = 1, stopBits = 2;
    };

    explicit HostileServer(Kind kind) : HostileServer(kind, Line{}) {}
    HostileServer(Kind kind, Line line) : kind_(kind), line_(line) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(listener_, 4) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~HostileServer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool ok() const { return port_ != 0; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // How many bytes it has sent, and to how many connections.
    std::size_t sent() const { return sent_; }
    int connections() const { return connections_; }

  private:
    void run() {
        using namespace platform::telnet;
        std::vector<std::uint8_t> setUp = {kIac, kDo, kComPort};
        const auto replies = lineReplies(line_.baud, line_.dataBits, line_.parity, line_.stopBits);
        setUp.insert(setUp.end(), replies.begin(), replies.end());
        std::vector<std::uint8_t> toggles, noise;
        for (int i = 0; i < 1000; ++i)
            toggles.insert(toggles.end(), {kIac, kWill, kEcho, kIac, kWont, kEcho});
        const std::string words = "STREAMING NOISE 0123456789 ";
        for (int i = 0; i < 200; ++i) noise.insert(noise.end(), words.begin(), words.end());
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            const int served = connections_++;
            const bool flood = kind_ == Kind::FloodNegotiations;
            if (flood || (kind_ == Kind::StreamOnReconnection && served == 0))
                sendAll(client, setUp);
            if (kind_ != Kind::StreamOnReconnection || served > 0)
                while (!stop_ && sendAll(client, flood ? toggles : noise)) {
                }
            ::close(client);
        }
    }

    // False when the client went or the test is over.
    bool sendAll(int client, const std::vector<std::uint8_t>& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            if (stop_) return false;
            pollfd p{client, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n =
                ::send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
            sent_ += static_cast<std::size_t>(n);
        }
        return true;
    }

    Kind kind_;
    Line line_;
    int listener_ = -1;
    unsigned port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    std::atomic<int> connections_{0};
};

}  // namespace testing_support
