// Capture from a sound device through ALSA: mono, signed 16-bit, at the rate asked
// (the "default" and "plug" devices convert from whatever the card does).
#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "demod/io/audio_source.hpp"

namespace demod::io {

namespace {

class AlsaCapture final : public AudioSource {
  public:
    AlsaCapture(snd_pcm_t* pcm, double rate, std::string device)
        : pcm_(pcm), rate_(rate), device_(std::move(device)) {}
    ~AlsaCapture() override {
        snd_pcm_close(pcm_);
        snd_config_update_free_global();  // the configuration ALSA keeps in memory
    }
    AlsaCapture(const AlsaCapture&) = delete;
    AlsaCapture& operator=(const AlsaCapture&) = delete;

    double sampleRate() const override { return rate_; }

    Failure read(std::span<float> out, std::size_t& got) override {
        samples_.resize(out.size());
        got = 0;
        snd_pcm_sframes_t n = snd_pcm_readi(pcm_, samples_.data(), samples_.size());
        if (n == -EINTR) return Failure("interrupted");
        if (n == -EPIPE || n == -ESTRPIPE) {  // an overrun or a suspend: go on
            if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) == 0) return std::nullopt;
        }
        if (n < 0)
            return Failure("capture from " + device_ +
                           " ended: " + snd_strerror(static_cast<int>(n)));
        got = static_cast<std::size_t>(n);
        for (std::size_t i = 0; i < got; ++i) out[i] = samples_[i] / 32768.0f;
        return std::nullopt;
    }

  private:
    snd_pcm_t* pcm_;
    double rate_;
    std::string device_;
    std::vector<std::int16_t> samples_;
};

// ALSA's library prints its own diagnostics; the reason comes back to the caller instead.
void quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<AudioSource> openCapture(const std::string& device, double rate,
                                         std::string& error) {
    if (rate < kLowestRate || rate > kHighestRate) {
        error = "unsupported sample rate " + std::to_string(static_cast<long>(rate)) +
                " Hz (8000 to 192000)";
        return nullptr;
    }
    snd_lib_error_set_handler(quiet);
    snd_pcm_t* pcm = nullptr;
    int r = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, 0);
    if (r < 0) {
        error = "cannot open the sound device " + device + ": " + snd_strerror(r);
        snd_config_update_free_global();
        return nullptr;
    }
    // A tenth of a second of latency: a character then reaches the line soon enough.
    r = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           static_cast<unsigned>(rate), 1, 100000);
    if (r < 0) {
        error = "the sound device " + device + " cannot capture mono 16-bit at " +
                std::to_string(static_cast<long>(rate)) + " Hz: " + snd_strerror(r);
        snd_pcm_close(pcm);
        snd_config_update_free_global();
        return nullptr;
    }
    return std::make_unique<AlsaCapture>(pcm, rate, device);
}

}  // namespace demod::io
