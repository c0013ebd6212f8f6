/*
 * Drives a network port from the calls its shell makes: socket events and tick() move phase_ on,
 * and the deadline of the current phase, if it has one, is in due_. A connection goes from
 * beginConnect() through finishConnect() and finishNegotiation() to up(); a connection that fails
 * or ends goes to lost(), which either fails the open or schedules another beginConnect().
 * Received bytes pass through the RFC 2217 client, or go in unchanged for raw TCP, to the ring the
 * program reads, and the client's output leaves through flush(). A rate change runs beside this on
 * its own deadline, rateDue_.
 */
#include "platform/network_link.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace platform {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kFirstPause{500};
constexpr milliseconds kLongestPause{15000};

// Digits only: from_chars takes no sign or blank for an unsigned value, and the end check refuses
// a tail, so "23x", "0" and "65536" fail, as does a number too big for unsigned.
bool validPort(std::string_view port) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    return !port.empty() && ec == std::errc{} && end == port.data() + port.size() && value > 0 &&
           value <= 65535;
}

bool due(const std::optional<Moment>& at, Moment now) { return at && now >= *at; }

// A negotiation is answered when its last byte comes: with the two before it, read
// earlier, a read of n bytes queues at most n + 2.
constexpr std::size_t kUnanswered = 2;

}  // namespace

// "[::1]:4000" gives host "::1" and port "4000". Without brackets the first colon splits, so
// "fe80::1:4000" leaves ":1:4000" as the port and is refused. An empty host is refused in both
// forms.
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
    // Attempts 0 to 5 give 500, 1000, 2000, 4000, 8000 and 15000 ms (16000 capped). The loop stops
    // once the cap is reached, so a large attempt cannot overflow.
    for (int i = 0; i < attempt && pause < kLongestPause; ++i) pause *= 2;
    return std::min(pause, kLongestPause);
}

NetworkLink::NetworkLink(Protocol protocol, std::string name, NetworkSocket& socket,
                         std::size_t bufferSize)
    : protocol_(protocol), name_(std::move(name)), socket_(socket), buffer_(bufferSize) {}

void NetworkLink::open(const SerialSettings& settings, std::size_t targets, Moment now) {
    close();
    settings_ = settings;
    targets_ = targets;
    target_ = 0;
    opening_ = true;
    beginConnect(now);
}

Result NetworkLink::failure(Failure kind, std::string detail) const {
    return Result::failure(kind, name_, std::move(detail));
}

// A failed open leaves opening_ set and phase_ as it was, so the failure is looked at first. Once
// the open has succeeded, the answer stays a success through later reconnections, until close() or
// a new open().
std::optional<Result> NetworkLink::openOutcome() const {
    if (openFailure_) return *openFailure_;
    if (!opening_ && phase_ != Phase::Closed) return Result::success();
    return std::nullopt;
}

void NetworkLink::close() {
    socket_.close();
    phase_ = Phase::Closed;
    opening_ = false;
    openFailure_.reset();
    due_.reset();
    stalledSince_.reset();
    rateDue_.reset();
    rateOutcome_.reset();
    attempt_ = 0;
    appliedDivisor_ = 0;
    notice_.reset();
    held_.clear();
    // Unread bytes are thrown away here; lost() leaves them, so the program can still read them
    // while the link reconnects.
    buffer_.clear();
}

void NetworkLink::beginConnect(Moment now) {
    socket_.close();
    phase_ = Phase::Connecting;
    due_ = now + kConnectTimeout;
    stalledSince_.reset();
    // No address at all takes the path of a failed connect: connectFailed() finds no next target
    // and calls lost().
    const int rc = targets_ > 0 ? socket_.connect(target_) : EADDRNOTAVAIL;
    if (rc == 0)
        finishConnect(now);
    else if (rc != EINPROGRESS)
        connectFailed(Result::errnoFailure(Failure::ConnectFailed, rc, name_), now);
}

// The next address of the host, or the port lost with the reason when none is left.
void NetworkLink::connectFailed(Result why, Moment now) {
    // beginConnect() may fail at once and come back here; the recursion ends because target_ grows
    // each time.
    if (target_ + 1 < targets_) {
        ++target_;
        beginConnect(now);
        return;
    }
    lost(std::move(why), now);
}

void NetworkLink::connected(int err, Moment now) {
    if (phase_ != Phase::Connecting) return;
    if (err != 0)
        connectFailed(Result::errnoFailure(Failure::ConnectFailed, err, name_), now);
    else
        finishConnect(now);
}

void NetworkLink::finishConnect(Moment now) {
    phase_ = Phase::Negotiating;
    if (protocol_ == Protocol::RawTcp) {
        held_.clear();
        due_ = now + kRawSettle;
        return;
    }
    due_ = now + kReplyTimeout;
    client_.start();
    // settings_ already holds a rate asked for while the connection was down, so a reconnection
    // sets that one.
    client_.requestLine(settings_);
    flush(now);
}

void NetworkLink::up(bool allWell) {
    phase_ = Phase::Ready;
    due_.reset();
    attempt_ = 0;
    target_ = 0;
    if (opening_) {
        opening_ = false;
        if (protocol_ == Protocol::RawTcp) notice_ = PortNotice{failure(Failure::FixedRate)};
    } else if (allWell) {
        // Skipped after a refusal: finishNegotiation() then sets a notice with the reason instead.
        notice_ = PortNotice{};
    }
}

void NetworkLink::finishNegotiation() {
    due_.reset();
    if (protocol_ == Protocol::RawTcp) {
        const std::vector<std::uint8_t> held = std::move(held_);
        held_.clear();
        store(held);
        up(true);
        return;
    }
    client_.settle();
    std::optional<Result> refused;
    if (!client_.comPortAccepted())
        refused = failure(Failure::NoComPort);
    else if (auto what = client_.refusal())
        refused = lineRefusal(*what, settings_, name_);
    // During the open a refusal is final: the phase stays Negotiating without a deadline and
    // openOutcome() gives the failure. On a reconnection the port goes up all the same, and the
    // notice carries the refusal.
    if (refused && opening_) {
        openFailure_ = *refused;
        return;
    }
    up(!refused);
    if (refused) notice_ = PortNotice{*refused};
}

// Must run before phase_ changes: past Negotiating, what arrived was data and not a reason.
Result NetworkLink::closedReason(Result otherwise) const {
    if (phase_ != Phase::Negotiating) return otherwise;
    std::string early =
        protocol_ == Protocol::RawTcp
            ? serverText({reinterpret_cast<const char*>(held_.data()), held_.size()})
            : client_.earlyText();
    return early.empty() ? otherwise : failure(Failure::ServerText, std::move(early));
}

// After the open, phase_ has to leave Ready before answerRate() is called, which then ends a
// pending rate change as a success instead of waiting for replies that cannot come.
void NetworkLink::lost(Result reason, Moment now) {
    socket_.close();
    client_.sent(queued());  // for a connection that is no more
    stalledSince_.reset();
    if (opening_) {
        openFailure_ = std::move(reason);
        due_.reset();
        return;
    }
    phase_ = Phase::Pausing;
    target_ = 0;
    // The count goes up after its use: the first loss waits 500 ms, a second one before the link
    // is up again 1000 ms.
    due_ = now + reconnectPause(attempt_++);
    notice_ = PortNotice{std::move(reason), true};
    answerRate();
}

void NetworkLink::ended(int err, Moment now) {
    if (phase_ != Phase::Negotiating && phase_ != Phase::Ready) return;
    lost(closedReason(err == 0 ? failure(Failure::ServerClosed)
                               : Result::errnoFailure(Failure::ConnectFailed, err, name_)),
         now);
}

// The free room may come in pieces, hence the loop. What does not fit a full ring is dropped;
// reading no more than readAllowance() is what keeps that from happening.
void NetworkLink::store(std::span<const std::uint8_t> data) {
    std::size_t at = 0;
    while (at < data.size() && !buffer_.full()) {
        const auto room = buffer_.freeSpan();
        const std::size_t n = std::min(room.size(), data.size() - at);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, room.begin());
        buffer_.commit(n);
        at += n;
    }
}

std::size_t NetworkLink::readAllowance() const {
    if (phase_ != Phase::Negotiating && phase_ != Phase::Ready) return 0;
    const std::size_t space = buffer_.space();
    if (protocol_ == Protocol::RawTcp)
        // Held bytes must fit the buffer's space when they are let go.
        return phase_ == Phase::Negotiating ? space - std::min(space, held_.size()) : space;
    // With 100 bytes queued, 4096 - 102 = 3994 may be read, whose replies fill the queue to 4096
    // at worst. From 4094 queued the room is 0, the same point at which watchQueue() starts its
    // clock.
    const std::size_t room = kMaxQueued - std::min(kMaxQueued, queued() + kUnanswered);
    return std::min(space, room);
}

void NetworkLink::received(std::span<const std::uint8_t> bytes, Moment now) {
    if (phase_ != Phase::Negotiating && phase_ != Phase::Ready) return;
    if (protocol_ == Protocol::RawTcp) {
        if (phase_ == Phase::Negotiating) {
            held_.insert(held_.end(), bytes.begin(), bytes.end());
            if (held_.size() >= kMaxHeld) finishNegotiation();
        } else {
            store(bytes);
        }
    } else {
        // Sized as if every byte were data, then cut to the count receive() returns.
        scratch_.resize(bytes.size());
        scratch_.resize(client_.receive(bytes, scratch_.data()));
        store(scratch_);
        flush(now);
        if (phase_ == Phase::Negotiating && client_.settled()) finishNegotiation();
        answerRate();
    }
    // However fast the bytes come, the deadlines hold.
    tick(now);
}

// A non-blocking connect shows its end by the socket turning writable, so Connecting asks for it
// with nothing queued.
bool NetworkLink::wantsWrite() const {
    if (phase_ == Phase::Connecting) return true;
    return queued() > 0 && (phase_ == Phase::Negotiating || phase_ == Phase::Ready);
}

void NetworkLink::writable(Moment now) {
    if (phase_ != Phase::Negotiating && phase_ != Phase::Ready) return;
    flush(now);
}

void NetworkLink::flush(Moment now) {
    while (queued() > 0) {
        const std::size_t n = socket_.send(client_.output());
        // The socket takes no more for now; the rest stays queued until writable() or the next
        // flush.
        if (n == 0) break;
        client_.sent(n);
    }
    watchQueue(now);
}

// Keeps the first moment the queue was found full: later calls while it is still full do not
// restart the clock, or a slow trickle of calls would put the stall timeout off.
void NetworkLink::watchQueue(Moment now) {
    if (queued() + kUnanswered < kMaxQueued)
        stalledSince_.reset();
    else if (!stalledSince_)
        stalledSince_ = now;
}

void NetworkLink::tick(Moment now) {
    // lost() moves due_ to the end of a pause or clears it, so the phase check below does not act
    // on the old deadline as well.
    if (stalledSince_ && now >= *stalledSince_ + kStallTimeout)
        lost(failure(Failure::NotReading), now);
    if (due(due_, now)) {
        switch (phase_) {
            case Phase::Pausing:
                beginConnect(now);
                break;
            case Phase::Connecting:
                connectFailed(failure(Failure::NoAnswerWithin,
                                      std::to_string(kConnectTimeout.count() / 1000)),
                              now);
                break;
            case Phase::Negotiating:
                finishNegotiation();
                break;
            default:
                due_.reset();
                break;
        }
    }
    // Complete replies win over the deadline: answerRate() clears rateDue_ before the check below
    // can turn it into a refusal.
    answerRate();
    if (due(rateDue_, now)) {
        rateDue_.reset();
        rateOutcome_ = lineRefusal(LineRefusal::Rate, settings_, name_);
    }
}

std::optional<Moment> NetworkLink::deadline() const {
    std::optional<Moment> first = due_;
    const auto consider = [&](std::optional<Moment> at) {
        if (at && (!first || *at < *first)) first = at;
    };
    if (stalledSince_) consider(*stalledSince_ + kStallTimeout);
    consider(rateDue_);
    return first;
}

// Each call discards the wait and the outcome of the one before. An empty result means the replies
// are still awaited; errors, a raw port, a divisor already applied and a link that is not up are
// answered at once.
std::optional<Result> NetworkLink::setDivisor(int divisor, unsigned rate, Moment now) {
    rateDue_.reset();
    rateOutcome_.reset();
    if (phase_ == Phase::Closed) return failure(Failure::PortClosed);
    if (divisor <= 0 || divisor > 0xFFFF) return failure(Failure::BadDivisor);
    if (protocol_ == Protocol::RawTcp || divisor == appliedDivisor_) return Result::success();
    settings_.baud = static_cast<int>(rate);
    if (phase_ != Phase::Ready || stalledSince_) {
        // Reconnecting, or about to (a server that reads nothing gets nothing more):
        // the new rate goes with the line set-up once the server is back.
        appliedDivisor_ = divisor;
        if (phase_ == Phase::Negotiating && !stalledSince_) {
            client_.requestLine(settings_);
            flush(now);
        }
        return Result::success();
    }
    // 0 matches no valid divisor, so until the replies confirm this one, asking for it again sends
    // it again. A refusal or a timeout leaves the 0 in place.
    appliedDivisor_ = 0;
    pendingDivisor_ = divisor;
    rateDue_ = now + kReplyTimeout;
    client_.requestLine(settings_);
    flush(now);
    answerRate();
    return rateOutcome_;
}

// The replies to a rate change are in, or the connection went meanwhile (the notice
// tells it, and the rate goes with the reconnection).
void NetworkLink::answerRate() {
    if (!rateDue_) return;
    if (phase_ == Phase::Ready && !client_.repliesComplete()) return;
    rateDue_.reset();
    if (phase_ == Phase::Ready) {
        if (auto what = client_.refusal()) {
            rateOutcome_ = lineRefusal(*what, settings_, name_);
            return;
        }
    }
    appliedDivisor_ = pendingDivisor_;
    rateOutcome_ = Result::success();
}

// The swap leaves notice_ empty, so a notice is handed out once. There is a single slot: a newer
// notice replaces one not yet taken.
std::optional<PortNotice> NetworkLink::takeNotice() {
    std::optional<PortNotice> notice;
    notice.swap(notice_);
    return notice;
}

}  // namespace platform
