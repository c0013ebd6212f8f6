// The network port's shell: name resolution, the socket's system calls, what the
// program's wait watches, and the waits of the open and of a rate change. What to do
// and when is NetworkLink's, told the time at every step.
#include "platform/posix/network_port.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/posix/clock.hpp"
#include "platform/posix/fd_io.hpp"
#include "platform/posix/serial_port.hpp"

namespace platform::posix {

namespace {

using std::chrono::milliseconds;
using Phase = NetworkLink::Phase;

constexpr std::size_t kReadChunk = 64 * 1024;

Moment now() { return monotonicNow(); }

// Milliseconds from now to `at`, rounded up, for poll(); -1 for no limit.
int waitFor(std::optional<Moment> at) {
    if (!at) return -1;
    const auto left = (*at - now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left + 1, 60000));
}

void setOption(int fd, int level, int name, int value) {
    ::setsockopt(fd, level, name, &value, sizeof value);
}

}  // namespace

NetworkSerial::NetworkSerial(Protocol protocol, std::string name)
    : protocol_(protocol),
      name_(std::move(name)),
      address_(parseNetworkAddress(name_)),
      link_(protocol, name_, socketSeam_, PosixSerial::kBufferSize) {}

NetworkSerial::~NetworkSerial() { close(); }

Result NetworkSerial::failure(Failure kind, std::string detail) const {
    return Result::failure(kind, name_, std::move(detail));
}

Result NetworkSerial::open(std::string_view settingsText) {
    close();
    const auto settings = parseSerialSettings(settingsText);
    if (!settings) return failure(Failure::BadSettings, std::string(settingsText));
    if (!address_) return failure(Failure::BadAddress);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc =
            ::getaddrinfo(address_->host.c_str(), address_->port.c_str(), &hints, &found);
        rc != 0)
        return failure(Failure::UnknownAddress);
    targets_.clear();
    targetLengths_.clear();
    for (const addrinfo* p = found; p; p = p->ai_next) {
        sockaddr_storage target{};
        std::memcpy(&target, p->ai_addr, std::min<std::size_t>(p->ai_addrlen, sizeof target));
        targets_.push_back(target);
        targetLengths_.push_back(p->ai_addrlen);
    }
    ::freeaddrinfo(found);
    if (targets_.empty()) return failure(Failure::UnknownAddress);

    scratch_.resize(kReadChunk);
    link_.open(*settings, targets_.size(), now());
    serviceUntil([&] { return link_.openOutcome().has_value(); });
    const Result outcome = *link_.openOutcome();
    if (!outcome) close();
    return outcome;
}

void NetworkSerial::close() {
    if (link_.phase() == Phase::Ready || link_.phase() == Phase::Negotiating) finishWithServer();
    link_.close();
    closeSocket();
}

// Say goodbye and wait (briefly) for the server to close its side: a server that
// serves one client at a time refuses the next one until it has seen this one go, and
// a speed change opens the port again at once.
void NetworkSerial::finishWithServer() {
    if (socket_ < 0 || ::shutdown(socket_, SHUT_WR) != 0) return;
    const Moment deadline = now() + kGoodbyeTimeout;
    for (;;) {
        const int left = waitFor(deadline);
        if (left <= 0) return;
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) return;
        const ssize_t n =
            retry([&] { return ::recv(socket_, scratch_.data(), scratch_.size(), 0); });
        if (n <= 0) return;
    }
}

int NetworkSerial::connectTo(std::size_t target) {
    closeSocket();
    const auto& address = targets_[target];
    socket_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket_ < 0) return errno;  // e.g. an address family this machine cannot open
    setOption(socket_, IPPROTO_TCP, TCP_NODELAY, 1);
    setOption(socket_, SOL_SOCKET, SO_KEEPALIVE, 1);
    setOption(socket_, IPPROTO_TCP, TCP_KEEPIDLE, kKeepIdleSeconds);
    setOption(socket_, IPPROTO_TCP, TCP_KEEPINTVL, kKeepIntervalSeconds);
    setOption(socket_, IPPROTO_TCP, TCP_KEEPCNT, kKeepCount);
    setOption(socket_, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(kUserTimeoutMs));
    const int rc = retry([&] {
        return ::connect(socket_, reinterpret_cast<const sockaddr*>(&address),
                         targetLengths_[target]);
    });
    return rc == 0 ? 0 : errno;
}

std::size_t NetworkSerial::sendSome(std::span<const std::uint8_t> bytes) {
    if (socket_ < 0 || bytes.empty()) return 0;
    const ssize_t n =
        retry([&] { return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
    // A failed send tells nothing the next read does not: the socket full, or gone.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void NetworkSerial::closeSocket() {
    if (socket_ < 0) return;
    ::close(socket_);
    socket_ = -1;
    hungUp_ = false;
}

short NetworkSerial::waitEvents() const {
    if (socket_ < 0) return 0;
    short want = 0;
    if (link_.phase() == Phase::Connecting) return POLLOUT;
    if (link_.readAllowance() > 0) want |= POLLIN;
    if (link_.wantsWrite()) want |= POLLOUT;
    // A hang-up is reported for as long as the socket is watched: not watched until
    // the buffer has room to read the end.
    if (hungUp_ && (want & POLLIN) == 0) want = 0;
    return want;
}

int NetworkSerial::waitDescriptor() const { return waitEvents() != 0 ? socket_ : -1; }

std::optional<Moment> NetworkSerial::wakeAt() const {
    if (!isOpen()) return std::nullopt;
    return link_.deadline();
}

void NetworkSerial::readSome(std::size_t budget) {
    while (budget > 0 && socket_ >= 0) {
        const std::size_t want = std::min({link_.readAllowance(), budget, scratch_.size()});
        if (want == 0) return;
        const ssize_t n = retry([&] { return ::recv(socket_, scratch_.data(), want, 0); });
        if (n == 0) {
            link_.ended(0, now());
            return;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) link_.ended(errno, now());
            return;
        }
        const auto got = static_cast<std::size_t>(n);
        link_.received(std::span<const std::uint8_t>(scratch_.data(), got), now());
        budget -= got;
    }
}

void NetworkSerial::service(short revents, std::size_t budget) {
    if (socket_ >= 0 && revents != 0) {
        if (link_.phase() == Phase::Connecting) {
            int err = 0;
            socklen_t length = sizeof err;
            if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
            link_.connected(err, now());
        } else {
            if ((revents & POLLHUP) != 0) hungUp_ = true;
            if ((revents & POLLOUT) != 0) link_.writable(now());
            readSome(budget);
        }
    }
    link_.tick(now());
}

// The open's and a rate change's own wait: the socket alone, until the link's deadline.
template <typename Done>
void NetworkSerial::serviceUntil(Done done) {
    while (!done() && isOpen()) {
        pollfd p{waitDescriptor(), waitEvents(), 0};
        const int ready = ::poll(&p, p.fd >= 0 ? 1 : 0, waitFor(link_.deadline()));
        service(ready > 0 ? p.revents : 0, NetworkLink::kReadPerWake);
    }
}

// The socket is read only when the program's wait wakes the port: whatever the link
// then has to tell is there before the program looks for notices and sleeps again.
std::size_t NetworkSerial::waiting() { return link_.waiting(); }

std::optional<std::uint8_t> NetworkSerial::readByte() { return link_.readByte(); }

Result NetworkSerial::setDivisor(int divisor) {
    auto outcome = link_.setDivisor(divisor, rateOfDivisor(divisor), now());
    if (!outcome) {
        serviceUntil([&] { return link_.rateOutcome().has_value(); });
        outcome = link_.rateOutcome();
    }
    return outcome.value_or(failure(Failure::PortClosed));
}

void NetworkSerial::wake(short revents) {
    if (isOpen()) service(revents, NetworkLink::kReadPerWake);
}

void NetworkSerial::drain() {
    if (isOpen()) service(waitEvents(), NetworkLink::kReadPerWake);
}

}  // namespace platform::posix
