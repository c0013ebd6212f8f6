// The negotiation follows the usual rule against loops: a request that changes nothing
// is not answered, and an offer the client cannot bear is refused only the first time.
#include "platform/com_port_client.hpp"

#include <algorithm>

namespace platform {

namespace {

using telnet::Event;

constexpr std::array<std::uint8_t, 3> kWeDo = {telnet::kBinary, telnet::kSuppressGoAhead,
                                               telnet::kComPort};
// The server's echo does no harm: the terminals send nothing.
constexpr std::array<std::uint8_t, 4> kServerMayDo = {telnet::kBinary, telnet::kEcho,
                                                      telnet::kSuppressGoAhead, telnet::kComPort};

// Taking the size as a parameter lets one function search both lists, which differ in length.
template <std::size_t N>
bool listed(const std::array<std::uint8_t, N>& list, std::uint8_t option) {
    return std::find(list.begin(), list.end(), option) != list.end();
}

struct ParityCode {
    char parity;
    std::uint8_t code;
};
constexpr std::array kParityCodes = {ParityCode{'n', 1}, ParityCode{'o', 2}, ParityCode{'e', 3},
                                     ParityCode{'m', 4}, ParityCode{'s', 5}};

// An unlisted letter is sent as no parity. No reply can then equal the letter asked for, so
// refusal() reports the parity unless it finds an earlier mismatch.
std::uint8_t parityCode(char parity) {
    for (const auto& entry : kParityCodes)
        if (entry.parity == parity) return entry.code;
    return 1;
}

std::optional<char> parityOfCode(std::uint8_t code) {
    for (const auto& entry : kParityCodes)
        if (entry.code == code) return entry.parity;
    return std::nullopt;
}

}  // namespace

// A run of control or non-ASCII bytes becomes one blank, and none is added at the start or after a
// blank. In "in use\r\n" the CR adds a blank, the LF adds nothing, and the last loop removes the
// blank.
std::string serverText(std::string_view raw) {
    std::string text;
    for (const char c : raw) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code < 127)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Also run by the constructor. Everything learned from the previous connection must go, the
// parser's state included, or a sequence cut off by the old connection would swallow the first
// bytes of the new one.
void ComPortClient::start() {
    parser_.reset();
    events_.clear();
    out_.clear();
    us_.fill(Side::No);
    him_.fill(Side::No);
    refusedUs_.reset();
    refusedHim_.reset();
    requested_.reset();
    replies_ = {};
    early_.clear();
    settled_ = false;
    telnet::appendNegotiation(out_, telnet::kWill, telnet::kComPort);
    telnet::appendNegotiation(out_, telnet::kWill, telnet::kBinary);
    telnet::appendNegotiation(out_, telnet::kDo, telnet::kBinary);
    // Marked as asked for, so that negotiate() takes the server's agreement silently instead of
    // answering it with a second offer. BINARY is entered on both sides because telnet agrees each
    // direction separately.
    us_[telnet::kComPort] = Side::WantYes;
    us_[telnet::kBinary] = Side::WantYes;
    him_[telnet::kBinary] = Side::WantYes;
}

// Leaves settled_ as it is: once the first set-up is over, a later change of the line does not
// turn received data back into early text.
void ComPortClient::requestLine(const SerialSettings& s) {
    requested_ = s;
    replies_ = {};
    const auto baud = static_cast<std::uint32_t>(s.baud);
    // The rate travels as four bytes, highest first: 300 goes out as 0, 0, 1, 44.
    const std::array<std::uint8_t, 5> rate = {
        kSetBaudRate, static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
        static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
    telnet::appendSubnegotiation(out_, telnet::kComPort, rate);
    const std::array<std::uint8_t, 2> size = {kSetDataSize, static_cast<std::uint8_t>(s.dataBits)};
    telnet::appendSubnegotiation(out_, telnet::kComPort, size);
    const std::array<std::uint8_t, 2> parity = {kSetParity, parityCode(s.parity)};
    telnet::appendSubnegotiation(out_, telnet::kComPort, parity);
    const std::array<std::uint8_t, 2> stop = {kSetStopSize, static_cast<std::uint8_t>(s.stopBits)};
    telnet::appendSubnegotiation(out_, telnet::kComPort, stop);
}

// Works in two phases: single bytes until the client settles, then the rest of the input in one
// call. The parser must keep a half-read sequence between calls, since both phases and successive
// reads share it.
std::size_t ComPortClient::receive(std::span<const std::uint8_t> in, std::uint8_t* data) {
    // Until the line set-up is confirmed, a byte at a time: data that follows the last
    // reply in the same read is received text already.
    std::size_t at = 0;
    for (; at < in.size() && !settled_; ++at) {
        events_.clear();
        const std::size_t n = parser_.feed(in.subspan(at, 1), data, events_);
        for (const auto& event : events_) handle(event);
        // Here `data` is only scratch space for one byte, which the second phase may overwrite;
        // early text is not in the returned count. Text beyond the limit is dropped, but its bytes
        // are still parsed, so replies after a long banner still count.
        if (n > 0 && early_.size() < kMaxEarlyText) early_ += static_cast<char>(data[0]);
        // Checked after each byte's events, so the byte that ends the last reply settles the
        // client and the next one is already data.
        if (requested_ && repliesComplete()) settled_ = true;
    }
    if (at == in.size()) return 0;
    events_.clear();
    const std::size_t n = parser_.feed(in.subspan(at), data, events_);
    for (const auto& event : events_) handle(event);
    return n;
}

void ComPortClient::sent(std::size_t count) {
    out_.erase(out_.begin(),
               out_.begin() + static_cast<std::ptrdiff_t>(std::min(count, out_.size())));
}

// Serves both directions: `yes` and `no` are WILL and WONT for our options, DO and DONT for the
// server's. After start(), a DO for BINARY finds WantYes and is only recorded, while a DO for
// SUPPRESS-GO-AHEAD finds No and is answered WILL. Repeating either then changes nothing and sends
// nothing.
void ComPortClient::negotiate(std::array<Side, 256>& sides, std::bitset<256>& refused,
                              bool supported, bool enable, std::uint8_t option, std::uint8_t yes,
                              std::uint8_t no) {
    Side& side = sides[option];
    if (enable) {
        if (!supported) {
            if (!refused[option]) telnet::appendNegotiation(out_, no, option);
            refused[option] = true;
            return;
        }
        if (side == Side::No) telnet::appendNegotiation(out_, yes, option);
        side = Side::Yes;
        return;
    }
    // Switched off: acknowledged when it was on; the refusal of an offer needs no answer.
    if (side == Side::Yes) telnet::appendNegotiation(out_, no, option);
    side = Side::No;
}

void ComPortClient::handle(const Event& event) {
    const std::uint8_t option = event.code;
    switch (event.kind) {
        case Event::Kind::Do:
        case Event::Kind::Dont:
            negotiate(us_, refusedUs_, listed(kWeDo, option), event.kind == Event::Kind::Do, option,
                      telnet::kWill, telnet::kWont);
            break;
        case Event::Kind::Will:
        case Event::Kind::Wont:
            negotiate(him_, refusedHim_, listed(kServerMayDo, option),
                      event.kind == Event::Kind::Will, option, telnet::kDo, telnet::kDont);
            break;
        case Event::Kind::Subnegotiation:
            // Subnegotiations of other options are ignored.
            if (option == telnet::kComPort) reply(event);
            break;
        case Event::Kind::Command:
            break;  // NOP, GA, AYT and the like: nothing to do
    }
}

void ComPortClient::reply(const Event& event) {
    const auto& p = event.payload;
    // A reply needs its command and at least one value byte; a shorter one would make p[1] read
    // past the end.
    if (p.size() < 2) return;
    switch (p[0]) {
        case kSetBaudRate + kReplyOffset:
            // A rate cut short is ignored whole, so the set-up stays incomplete rather than taking
            // a wrong number.
            if (p.size() >= 5)
                replies_.baud = (unsigned{p[1]} << 24) | (unsigned{p[2]} << 16) |
                                (unsigned{p[3]} << 8) | unsigned{p[4]};
            break;
        case kSetDataSize + kReplyOffset:
            replies_.dataBits = p[1];
            break;
        case kSetParity + kReplyOffset:
            // A code outside the table leaves the parity as it was, so it cannot complete the
            // set-up by itself.
            if (auto parity = parityOfCode(p[1])) replies_.parity = *parity;
            break;
        case kSetStopSize + kReplyOffset:
            replies_.stopBits = p[1];
            break;
        default:
            break;  // line and modem state notices, flow control: not used
    }
}

// Asks only whether all four values came, not whether they agree: 8 data bits where 7 were asked
// for still complete the set-up, and refusal() tells the difference.
bool ComPortClient::repliesComplete() const {
    return replies_.baud && replies_.dataBits && replies_.parity && replies_.stopBits;
}

// Gives the first mismatch in a fixed order, so a wrong rate hides a wrong parity. A missing reply
// counts as a mismatch, because an empty optional equals no value; after giving up the wait, the
// first value that never came is thus reported as refused.
std::optional<LineRefusal> ComPortClient::refusal() const {
    if (!requested_) return std::nullopt;
    const SerialSettings& s = *requested_;
    if (!replies_.baud || !rateWithinTolerance(*replies_.baud, static_cast<unsigned>(s.baud)))
        return LineRefusal::Rate;
    if (replies_.dataBits != s.dataBits) return LineRefusal::DataBits;
    if (replies_.parity != s.parity) return LineRefusal::Parity;
    if (replies_.stopBits != s.stopBits) return LineRefusal::StopBits;
    return std::nullopt;
}

}  // namespace platform
