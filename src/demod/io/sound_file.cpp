// Sound files through libsndfile: WAV, FLAC, Ogg and the rest it reads.
#include <sndfile.h>
#include <unistd.h>

#include <vector>

#include "demod/io/audio_source.hpp"

namespace demod::io {

namespace {

class SoundFile final : public AudioSource {
  public:
    SoundFile(SNDFILE* file, const SF_INFO& info, int channel)
        : file_(file), info_(info), channel_(channel) {}
    // The handle was opened with SF_TRUE, so sf_close also closes the descriptor underneath;
    // nothing else here may close it.
    ~SoundFile() override { sf_close(file_); }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    double sampleRate() const override { return info_.samplerate; }
    bool isRecording() const override { return true; }

    Failure read(std::span<float> out, std::size_t& got) override {
        const auto channels = static_cast<std::size_t>(info_.channels);
        // libsndfile delivers whole frames with the channels interleaved, so the buffer needs room
        // for every channel of each sample asked for.
        frames_.resize(out.size() * channels);
        const sf_count_t n =
            sf_readf_float(file_, frames_.data(), static_cast<sf_count_t>(out.size()));
        // Zero frames means either the end of the audio or a failure, and only sf_error tells them
        // apart.
        if (n < 0 || (n == 0 && sf_error(file_) != SF_ERR_NO_ERROR))
            return Failure(std::string("reading the sound file: ") + sf_strerror(file_));
        got = static_cast<std::size_t>(n);
        // Channels count from 1, the buffer from 0: in a stereo file, channel 2 of frame 3 is at 3
        // * 2 + 1 = 7.
        for (std::size_t i = 0; i < got; ++i)
            out[i] = frames_[i * channels + static_cast<std::size_t>(channel_ - 1)];
        return std::nullopt;
    }

  private:
    SNDFILE* file_;
    SF_INFO info_;
    int channel_;
    std::vector<float> frames_;
};

}  // namespace

std::unique_ptr<AudioSource> openSoundFile(int fd, const std::string& path, int channel,
                                           std::string& error) {
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        ::close(fd);
        // There is no handle to ask after a failed open; a null one gives libsndfile's reason for
        // the last such failure.
        error = path + ": not a sound file that can be read (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    // Both limits are themselves accepted. From here on the handle owns the descriptor, so a
    // refusal needs sf_close alone.
    if (info.samplerate < kLowestRate || info.samplerate > kHighestRate) {
        error = path + ": unsupported sample rate " + std::to_string(info.samplerate) +
                " Hz (8000 to 192000)";
        sf_close(file);
        return nullptr;
    }
    // The read picks its sample by this number without a further check, so it must lie within the
    // file's channels.
    if (channel < 1 || channel > info.channels) {
        error = path + ": no channel " + std::to_string(channel) + " (it has " +
                std::to_string(info.channels) + ")";
        sf_close(file);
        return nullptr;
    }
    // Integer formats come out in [-1, 1]; so do float files, clipped.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return std::make_unique<SoundFile>(file, info, channel);
}

}  // namespace demod::io
