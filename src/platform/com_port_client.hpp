// The client side of a telnet serial port with the COM-PORT-OPTION (RFC 2217): it offers
// the option and BINARY, accepts what a server offers that it can bear and refuses the
// rest once each, sends the line set-up, and reads the values the server says it set.
// Bytes in, data bytes and bytes to send out: no I/O, no clock.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial.hpp"
#include "platform/telnet.hpp"

namespace platform {

// The line as the server's replies give it.
struct LineReplies {
    std::optional<unsigned> baud;
    std::optional<int> dataBits;
    std::optional<char> parity;   // 'n', 'o', 'e', 'm', 's'
    std::optional<int> stopBits;  // 1, 2, or 3 for one and a half
    bool operator==(const LineReplies&) const = default;
};

// What a server wrote as text (a banner, "Port already in use\r\n") on one line:
// controls as blanks, trimmed.
std::string serverText(std::string_view raw);

class ComPortClient {
  public:
    // Commands of the option, as the client sends them; the server answers each with
    // the same command plus kReplyOffset and the value it set.
    static constexpr std::uint8_t kSetBaudRate = 1;
    static constexpr std::uint8_t kSetDataSize = 2;
    static constexpr std::uint8_t kSetParity = 3;
    static constexpr std::uint8_t kSetStopSize = 4;
    static constexpr std::uint8_t kReplyOffset = 100;
    // Text before the line set-up is confirmed is kept up to this length, for the reason.
    static constexpr std::size_t kMaxEarlyText = 120;

    ComPortClient() { start(); }

    // A new connection: forget everything and queue the offers.
    void start();
    // Queue the line set-up; the replies to an earlier one are forgotten.
    void requestLine(const SerialSettings& settings);

    // Take received bytes. Data bytes are written to `data` (room for in.size() bytes)
    // once the client is settled, and the count returned; before that they are text
    // of the server's (a banner, "Port already in use") and kept in earlyText(). The
    // client settles by itself when the replies to the first line set-up are all in.
    std::size_t receive(std::span<const std::uint8_t> in, std::uint8_t* data);
    // The line set-up is over (given up waiting): data from now on is received text.
    void settle() { settled_ = true; }
    bool settled() const { return settled_; }

    // The bytes to send, and a way to say they were sent.
    const std::vector<std::uint8_t>& output() const { return out_; }
    void sent(std::size_t count);

    bool comPortAccepted() const { return us_[telnet::kComPort] == Side::Yes; }
    bool repliesComplete() const;
    const LineReplies& replies() const { return replies_; }
    // What of the last line set-up the replies refused (a rate counts as set within
    // the tolerance); nothing when all is as asked.
    std::optional<LineRefusal> refusal() const;
    // The early text on one line (see serverText).
    std::string earlyText() const { return serverText(early_); }

  private:
    enum class Side : std::uint8_t { No, WantYes, Yes };
    void handle(const telnet::Event& event);
    void negotiate(std::array<Side, 256>& sides, std::bitset<256>& refused, bool supported,
                   bool enable, std::uint8_t option, std::uint8_t yes, std::uint8_t no);
    void reply(const telnet::Event& event);

    telnet::Parser parser_;
    std::vector<telnet::Event> events_;
    std::vector<std::uint8_t> out_;
    std::array<Side, 256> us_{};   // options we perform (WILL)
    std::array<Side, 256> him_{};  // options the server performs (DO)
    std::bitset<256> refusedUs_, refusedHim_;
    std::optional<SerialSettings> requested_;
    LineReplies replies_;
    std::string early_;
    bool settled_ = false;
};

}  // namespace platform
