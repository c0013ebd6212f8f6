// Raw signed 16-bit little-endian mono samples, as rtl_fm and the like write them.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "demod/io/audio_source.hpp"
#include "platform/result.hpp"

namespace demod::io {

namespace {

class RawInput final : public AudioSource {
  public:
    RawInput(int fd, double rate) : fd_(fd), rate_(rate) {}
    ~RawInput() override { ::close(fd_); }
    RawInput(const RawInput&) = delete;
    RawInput& operator=(const RawInput&) = delete;

    double sampleRate() const override { return rate_; }
    // Raw samples are often a recording in a pipe (rtty-sim --audio -); live ones (an
    // SDR) lose nothing by being read at their pace.
    bool isRecording() const override { return true; }

    Failure read(std::span<float> out, std::size_t& got) override {
        bytes_.resize(out.size() * 2);
        got = 0;
        // Whatever is there, at least one whole sample (a pipe may split one).
        std::size_t have = pending_ ? 1 : 0;
        if (pending_) bytes_[0] = carry_;
        pending_ = false;
        for (;;) {
            const ssize_t n = ::read(fd_, bytes_.data() + have, bytes_.size() - have);
            if (n < 0 && errno == EINTR) return Failure("interrupted");
            if (n < 0) return Failure("reading the samples: " + platform::systemReason(errno));
            have += static_cast<std::size_t>(n);
            if (n == 0 || have >= 2) break;
        }
        got = have / 2;
        for (std::size_t i = 0; i < got; ++i) {
            const auto v = static_cast<std::int16_t>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
            out[i] = static_cast<float>(v) / 32768.0f;
        }
        if (have % 2) {
            pending_ = true;
            carry_ = bytes_[have - 1];
        }
        return std::nullopt;
    }

  private:
    int fd_;
    double rate_;
    std::vector<std::uint8_t> bytes_;
    bool pending_ = false;
    std::uint8_t carry_ = 0;
};

}  // namespace

std::unique_ptr<AudioSource> openRaw(int fd, double rate, std::string& error) {
    if (rate < kLowestRate || rate > kHighestRate) {
        error = "unsupported sample rate " + std::to_string(static_cast<long>(rate)) +
                " Hz (8000 to 192000)";
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<RawInput>(fd, rate);
}

}  // namespace demod::io
