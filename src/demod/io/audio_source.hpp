// Where the demodulator's audio comes from: a sound file (libsndfile), raw 16-bit
// samples from a pipe or a file, or a capture device (ALSA). Each gives mono samples in
// [-1, 1]; a failure comes back with its reason (in the words of standard error, English),
// never as an exception.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace demod::io {

inline constexpr double kLowestRate = 8000;
inline constexpr double kHighestRate = 192000;

class AudioSource {
  public:
    virtual ~AudioSource() = default;
    virtual double sampleRate() const = 0;
    // Up to out.size() samples into out; got = 0 at the end of the audio. Nothing, or
    // why the read failed.
    using Failure = std::optional<std::string>;
    virtual Failure read(std::span<float> out, std::size_t& got) = 0;
    // A recording (a sound file, raw samples) can be read faster than it plays, and can
    // wait for its reader; a capture device cannot.
    virtual bool isRecording() const { return false; }
};

// The program opens the input (a file, a FIFO, standard input) and hands over its
// descriptor, which the source then owns; `name` names it in the reasons.

// A sound file of any format libsndfile reads; channel counts from 1.
std::unique_ptr<AudioSource> openSoundFile(int fd, const std::string& name, int channel,
                                           std::string& error);

// Signed 16-bit little-endian mono samples at rate.
std::unique_ptr<AudioSource> openRaw(int fd, double rate, std::string& error);

// Capture from an ALSA device ("default" reaches PipeWire or PulseAudio on desktops).
std::unique_ptr<AudioSource> openCapture(const std::string& device, double rate,
                                         std::string& error);

}  // namespace demod::io
