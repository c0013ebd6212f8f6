// The network port's connection, as a small state machine: connecting, setting the
// line up, up, and pausing before the next try. The open and the rate changes wait for
// it (with their time-outs); afterwards it runs from the program's wait.
#include "platform/posix/network_port.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/posix/fd_io.hpp"
#include "platform/posix/serial_port.hpp"

namespace platform::posix {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kFirstPause{500};
constexpr milliseconds kLongestPause{15000};
constexpr std::size_t kReadChunk = 64 * 1024;

bool validPort(std::string_view port) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    return !port.empty() && ec == std::errc{} && end == port.data() + port.size() && value > 0 &&
           value <= 65535;
}

void setOption(int fd, int level, int name, int value) {
    ::setsockopt(fd, level, name, &value, sizeof value);
}

}  // namespace

std::optional<NetworkAddress> parseNetworkAddress(std::string_view text) {
    NetworkAddress a;
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        a.host = std::string(text.substr(1, close - 1));
        rest = text.substr(close + 1);
        if (rest.empty() || rest.front() != ':') return std::nullopt;
        rest.remove_prefix(1);
    } else {
        const auto colon = text.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        a.host = std::string(text.substr(0, colon));
        rest = text.substr(colon + 1);
    }
    if (!validPort(rest)) return std::nullopt;
    a.port = std::string(rest);
    return a;
}

milliseconds reconnectPause(int attempt) {
    milliseconds pause = kFirstPause;
    for (int i = 0; i < attempt && pause < kLongestPause; ++i) pause *= 2;
    return std::min(pause, kLongestPause);
}

NetworkSerial::NetworkSerial(Protocol protocol, std::string name)
    : protocol_(protocol),
      name_(std::move(name)),
      address_(parseNetworkAddress(name_)),
      buffer_(PosixSerial::kBufferSize) {}

NetworkSerial::~NetworkSerial() { close(); }

Result NetworkSerial::failure(Failure kind, std::string detail) const {
    return Result::failure(kind, name_, std::move(detail));
}

Result NetworkSerial::connectFailure(int err) const {
    return Result::errnoFailure(Failure::ConnectFailed, err, name_);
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

    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (epoll_ < 0 || timer_ < 0) {
        const int err = errno;
        close();
        return Result::errnoFailure(Failure::CannotOpen, err, name_);
    }
    epoll_event timerEvent{};
    timerEvent.events = EPOLLIN;
    timerEvent.data.fd = timer_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, timer_, &timerEvent);

    settings_ = *settings;
    scratch_.resize(kReadChunk);
    opening_ = true;
    openFailure_.reset();
    target_ = 0;
    beginConnect();
    // Each step arms its own time-out on the timer, so this ends within those.
    const auto deadline = Clock::now() + kConnectTimeout + kReplyTimeout + milliseconds(500);
    serviceUntil(deadline, [&] { return phase_ == Phase::Ready || openFailure_.has_value(); });
    opening_ = false;
    if (phase_ != Phase::Ready && !openFailure_) openFailure_ = failure(Failure::NoAnswer);
    if (openFailure_) {
        const Result reason = *openFailure_;
        close();
        return reason;
    }
    if (protocol_ == Protocol::RawTcp) notice_ = PortNotice{failure(Failure::FixedRate)};
    return Result::success();
}

void NetworkSerial::close() {
    if (phase_ == Phase::Ready || phase_ == Phase::Negotiating) finishWithServer();
    closeSocket();
    if (timer_ >= 0) ::close(timer_);
    if (epoll_ >= 0) ::close(epoll_);
    timer_ = -1;
    epoll_ = -1;
    phase_ = Phase::Closed;
    opening_ = false;
    attempt_ = 0;
    appliedDivisor_ = 0;
    notice_.reset();
    held_.clear();
    buffer_.clear();
}

// Say goodbye and wait (briefly) for the server to close its side: a server that
// serves one client at a time refuses the next one until it has seen this one go, and
// a speed change opens the port again at once.
void NetworkSerial::finishWithServer() {
    if (socket_ < 0 || ::shutdown(socket_, SHUT_WR) != 0) return;
    const auto deadline = Clock::now() + kGoodbyeTimeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return;
        const ssize_t n =
            retry([&] { return ::recv(socket_, scratch_.data(), scratch_.size(), 0); });
        if (n <= 0) return;
    }
}

void NetworkSerial::closeSocket() {
    if (socket_ < 0) return;
    if (epoll_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket_, nullptr);
    ::close(socket_);
    socket_ = -1;
}

void NetworkSerial::armTimer(milliseconds after) {
    itimerspec due{};
    const auto ms = after.count();
    due.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    due.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    if (ms <= 0) due.it_value.tv_nsec = 0;  // zero disarms it
    ::timerfd_settime(timer_, 0, &due, nullptr);
}

void NetworkSerial::watchSocket(unsigned events) {
    epoll_event e{};
    e.events = events;
    e.data.fd = socket_;
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, socket_, &e) != 0)
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket_, &e);
}

void NetworkSerial::beginConnect() {
    closeSocket();
    phase_ = Phase::Connecting;
    const auto& target = targets_[target_];
    socket_ = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket_ < 0) {
        connectFailed(errno);  // e.g. an address family this machine cannot open
        return;
    }
    setOption(socket_, IPPROTO_TCP, TCP_NODELAY, 1);
    setOption(socket_, SOL_SOCKET, SO_KEEPALIVE, 1);
    setOption(socket_, IPPROTO_TCP, TCP_KEEPIDLE, kKeepIdleSeconds);
    setOption(socket_, IPPROTO_TCP, TCP_KEEPINTVL, kKeepIntervalSeconds);
    setOption(socket_, IPPROTO_TCP, TCP_KEEPCNT, kKeepCount);
    setOption(socket_, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(kUserTimeoutMs));
    const int rc = retry([&] {
        return ::connect(socket_, reinterpret_cast<const sockaddr*>(&target),
                         targetLengths_[target_]);
    });
    if (rc != 0 && errno != EINPROGRESS) {
        connectFailed(errno);
        return;
    }
    watchSocket(EPOLLOUT);
    armTimer(kConnectTimeout);
    if (rc == 0) finishConnect();
}

// The next address of the host, or the port lost with the reason when none is left.
void NetworkSerial::connectFailed(int err) {
    if (target_ + 1 < targets_.size()) {
        ++target_;
        beginConnect();
        return;
    }
    lost(connectFailure(err));
}

void NetworkSerial::finishConnect() {
    int err = 0;
    socklen_t length = sizeof err;
    if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
    if (err != 0) {
        connectFailed(err);
        return;
    }
    watchSocket(EPOLLIN);
    if (protocol_ == Protocol::RawTcp) {
        held_.clear();
        phase_ = Phase::Negotiating;
        armTimer(kRawSettle);
        return;
    }
    client_.start();
    client_.requestLine(settings_);
    sendPending();
    phase_ = Phase::Negotiating;
    armTimer(kReplyTimeout);
}

void NetworkSerial::up(bool allWell) {
    phase_ = Phase::Ready;
    attempt_ = 0;
    target_ = 0;
    if (!opening_ && allWell) notice_ = PortNotice{};
}

void NetworkSerial::releaseHeld() {
    std::size_t at = 0;
    while (at < held_.size() && !buffer_.full()) {
        const auto room = buffer_.freeSpan();
        const std::size_t n = std::min(room.size(), held_.size() - at);
        std::memcpy(room.data(), held_.data() + at, n);
        buffer_.commit(n);
        at += n;
    }
    held_.clear();
}

void NetworkSerial::finishNegotiation() {
    armTimer(milliseconds(0));
    if (protocol_ == Protocol::RawTcp) {
        releaseHeld();
        up(true);
        return;
    }
    client_.settle();
    std::optional<Result> refused;
    if (!client_.comPortAccepted())
        refused = failure(Failure::NoComPort);
    else if (auto what = client_.refusal())
        refused = lineRefusal(*what, settings_, name_);
    if (refused && opening_) {
        openFailure_ = *refused;
        return;
    }
    up(!refused);
    if (refused) notice_ = PortNotice{*refused};
}

Result NetworkSerial::closedReason(Result otherwise) const {
    if (phase_ != Phase::Negotiating) return otherwise;
    std::string early =
        protocol_ == Protocol::RawTcp
            ? serverText({reinterpret_cast<const char*>(held_.data()), held_.size()})
            : client_.earlyText();
    return early.empty() ? otherwise : failure(Failure::ServerText, std::move(early));
}

void NetworkSerial::lost(Result reason) {
    closeSocket();
    if (opening_) {
        openFailure_ = reason;
        return;
    }
    phase_ = Phase::Pausing;
    target_ = 0;
    armTimer(reconnectPause(attempt_++));
    notice_ = PortNotice{std::move(reason), true};
}

void NetworkSerial::sendPending() {
    const auto& out = client_.output();
    if (out.empty() || socket_ < 0) return;
    const ssize_t n = retry([&] { return ::send(socket_, out.data(), out.size(), MSG_NOSIGNAL); });
    // A few dozen bytes into an empty socket buffer: what does not fit now goes next time.
    if (n > 0) client_.sent(static_cast<std::size_t>(n));
}

bool NetworkSerial::readSocket() {
    if (socket_ < 0 || buffer_.full()) return false;
    const bool holding = protocol_ == Protocol::RawTcp && phase_ == Phase::Negotiating;
    const auto room = buffer_.freeSpan();
    // Held bytes must fit the buffer's space when they are let go.
    const std::size_t want = holding ? std::min(scratch_.size(), buffer_.space() - held_.size())
                                     : std::min(room.size(), scratch_.size());
    if (want == 0) return false;
    std::uint8_t* into = protocol_ == Protocol::RawTcp && !holding ? room.data() : scratch_.data();
    const ssize_t n = retry([&] { return ::recv(socket_, into, want, 0); });
    if (n == 0) {
        lost(closedReason(failure(Failure::ServerClosed)));
        return false;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
        lost(closedReason(connectFailure(errno)));
        return false;
    }
    const auto got = static_cast<std::size_t>(n);
    if (holding) {
        held_.insert(held_.end(), scratch_.begin(), scratch_.begin() + n);
        if (held_.size() >= kMaxHeld) finishNegotiation();
        return true;
    }
    if (protocol_ == Protocol::RawTcp) {
        buffer_.commit(got);
        return true;
    }
    buffer_.commit(
        client_.receive(std::span<const std::uint8_t>(scratch_.data(), got), room.data()));
    sendPending();
    if (phase_ == Phase::Negotiating && client_.settled()) finishNegotiation();
    return true;
}

void NetworkSerial::service() {
    if (epoll_ < 0) return;
    std::array<epoll_event, 4> events{};
    const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 0);
    for (int i = 0; i < n; ++i) {
        const auto& e = events[static_cast<std::size_t>(i)];
        if (e.data.fd == timer_) {
            std::uint64_t expiries = 0;
            if (::read(timer_, &expiries, sizeof expiries) != sizeof expiries) continue;
            switch (phase_) {
                case Phase::Pausing:
                    beginConnect();
                    break;
                case Phase::Connecting:
                    lost(failure(Failure::NoAnswerWithin,
                                 std::to_string(kConnectTimeout.count() / 1000)));
                    break;
                case Phase::Negotiating:
                    finishNegotiation();
                    break;
                default:
                    break;
            }
        } else if (e.data.fd == socket_ && socket_ >= 0) {
            if (phase_ == Phase::Connecting)
                finishConnect();
            else
                while (readSocket()) {
                }
        }
    }
}

template <typename Done>
bool NetworkSerial::serviceUntil(Clock::time_point deadline, Done done) {
    for (;;) {
        service();
        if (done()) return true;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || epoll_ < 0) return false;
        pollfd p{epoll_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left) + 1);
    }
}

std::size_t NetworkSerial::waiting() {
    if (phase_ == Phase::Closed) return 0;
    if (buffer_.size() == 0 && (phase_ == Phase::Ready || phase_ == Phase::Negotiating))
        readSocket();
    return buffer_.size();
}

std::optional<std::uint8_t> NetworkSerial::readByte() {
    if (phase_ == Phase::Closed) return std::nullopt;
    if (buffer_.size() == 0 && (phase_ == Phase::Ready || phase_ == Phase::Negotiating))
        readSocket();
    return buffer_.pop();
}

Result NetworkSerial::setDivisor(int divisor) {
    if (phase_ == Phase::Closed) return failure(Failure::PortClosed);
    if (divisor <= 0 || divisor > 0xFFFF) return failure(Failure::BadDivisor);
    if (protocol_ == Protocol::RawTcp || divisor == appliedDivisor_) return Result::success();
    settings_.baud = static_cast<int>(rateOfDivisor(divisor));
    if (phase_ != Phase::Ready) {
        // Reconnecting: the new rate goes with the line set-up once the server is back.
        appliedDivisor_ = divisor;
        if (phase_ == Phase::Negotiating) {
            client_.requestLine(settings_);
            sendPending();
        }
        return Result::success();
    }
    appliedDivisor_ = 0;
    client_.requestLine(settings_);
    sendPending();
    const bool answered = serviceUntil(Clock::now() + kReplyTimeout, [&] {
        return phase_ != Phase::Ready || client_.repliesComplete();
    });
    if (phase_ != Phase::Ready) {
        // Lost meanwhile: the notice tells it, and the rate goes with the reconnection.
        appliedDivisor_ = divisor;
        return Result::success();
    }
    if (!answered) return lineRefusal(LineRefusal::Rate, settings_, name_);
    if (auto what = client_.refusal()) return lineRefusal(*what, settings_, name_);
    appliedDivisor_ = divisor;
    return Result::success();
}

int NetworkSerial::pollDescriptor() const {
    if (phase_ == Phase::Closed || (phase_ == Phase::Ready && buffer_.full())) return -1;
    return epoll_;
}

void NetworkSerial::drain() {
    if (phase_ == Phase::Closed) return;
    service();
}

std::optional<PortNotice> NetworkSerial::takeNotice() {
    std::optional<PortNotice> notice;
    notice.swap(notice_);
    return notice;
}

}  // namespace platform::posix
