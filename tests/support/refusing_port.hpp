// A loopback TCP port that refuses every connection: bound but not listening, and held
// for the length of the test, so that no other test running beside it can take the
// port and answer there. Given a number, it holds the port a server had while that
// server is away: a server that sets SO_REUSEADDR (ser2net does) can listen there
// again while it is held, and nothing else can bind it or take it for a connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace testing_support {

class RefusingPort {
  public:
    RefusingPort() : RefusingPort(0, false) {}
    explicit RefusingPort(unsigned port) : RefusingPort(port, true) {}
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    bool ok() const { return port_ != 0; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    RefusingPort(unsigned port, bool shared) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (fd_ >= 0 && shared) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port_ = ntohs(a.sin_port);
    }

    int fd_ = -1;
    unsigned port_ = 0;
};

}  // namespace testing_support
