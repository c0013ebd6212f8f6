// The telnet stream parser: a small state machine over the bytes; runs of plain data
// are copied in one go.
#include "platform/telnet.hpp"

#include <algorithm>
#include <cstring>

namespace platform::telnet {

namespace {

// Works only because the four verbs are consecutive, 251 to 254. kSb (250) and kIac (255) lie just
// outside the range and are handled separately.
constexpr bool isNegotiation(std::uint8_t b) { return b >= kWill && b <= kDont; }

// Call only after isNegotiation has accepted the byte: any other value falls into the default and
// comes out as Dont.
Event::Kind negotiationKind(std::uint8_t verb) {
    switch (verb) {
        case kWill:
            return Event::Kind::Will;
        case kWont:
            return Event::Kind::Wont;
        case kDo:
            return Event::Kind::Do;
        default:
            return Event::Kind::Dont;
    }
}

// Bytes past the limit are dropped without stopping the parse, so the closing IAC SE is still
// found.
void addPayload(Event& sub, std::uint8_t b) {
    if (sub.payload.size() < kMaxPayload) sub.payload.push_back(b);
}

}  // namespace

// The state, the pending verb and the partial subnegotiation are members, so a sequence may
// straddle two calls: 255 at the end of one and 255 at the start of the next give one data byte
// 255.
std::size_t Parser::feed(std::span<const std::uint8_t> in, std::uint8_t* data,
                         std::vector<Event>& events) {
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < in.size()) {
        if (state_ == State::Data) {
            const std::uint8_t* start = in.data() + i;
            const auto* iac =
                static_cast<const std::uint8_t*>(std::memchr(start, kIac, in.size() - i));
            const std::size_t run = iac ? static_cast<std::size_t>(iac - start) : in.size() - i;
            // The run is empty when an IAC comes first. The input and output buffers must not
            // overlap, as memcpy requires.
            std::memcpy(data + written, start, run);
            written += run;
            i += run;
            if (iac) {
                state_ = State::Iac;
                ++i;
            }
            continue;
        }
        const std::uint8_t b = in[i++];
        switch (state_) {
            case State::Data:
                break;
            case State::Iac:
                if (b == kIac) {
                    data[written++] = kIac;
                    state_ = State::Data;
                } else if (isNegotiation(b)) {
                    pendingKind_ = negotiationKind(b);
                    state_ = State::Option;
                } else if (b == kSb) {
                    state_ = State::SubOption;
                } else {
                    events.push_back({Event::Kind::Command, b, {}});
                    state_ = State::Data;
                }
                break;
            case State::Option:
                events.push_back({pendingKind_, b, {}});
                state_ = State::Data;
                break;
            case State::SubOption:
                // The option byte is taken raw, even 255; undoubling starts only with the payload.
                sub_ = {Event::Kind::Subnegotiation, b, {}};
                state_ = State::SubData;
                break;
            case State::SubData:
                if (b == kIac)
                    state_ = State::SubIac;
                else
                    addPayload(sub_, b);
                break;
            case State::SubIac:
                if (b == kIac) {
                    addPayload(sub_, kIac);
                    state_ = State::SubData;
                    break;
                }
                // IAC SE ends it; any other command ends it too and is then taken as
                // the command it is.
                events.push_back(std::move(sub_));
                // A moved-from payload has no guaranteed content, so the event is reset.
                sub_ = {};
                state_ = State::Data;
                if (b != kSe) {
                    state_ = State::Iac;
                    // Steps back so that the same byte is read again as the one after an IAC. IAC
                    // SB 44 1 IAC WILL 1 thus gives a Subnegotiation with payload 1, then Will 1.
                    --i;
                }
                break;
        }
    }
    return written;
}

// The data must not view the output vector itself, since push_back may reallocate it.
void appendEscaped(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data) {
    for (const std::uint8_t b : data) {
        out.push_back(b);
        if (b == kIac) out.push_back(kIac);
    }
}

void appendNegotiation(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option) {
    out.insert(out.end(), {kIac, verb, option});
}

// Option 44 with payload 1, 255 becomes 255 250 44 1 255 255 255 240.
void appendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option,
                          std::span<const std::uint8_t> payload) {
    out.insert(out.end(), {kIac, kSb, option});  // the parser takes the option byte as it is
    appendEscaped(out, payload);
    out.insert(out.end(), {kIac, kSe});
}

}  // namespace platform::telnet
