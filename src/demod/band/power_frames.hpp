// The power spectrum of the audio over a span of frequencies: Hann-windowed frames of
// about a quarter second (bins of a few hertz), half overlapped, each frame's power per
// bin kept as it is (for the waterfall) and in a running average of about two seconds
// (for the signal finder). Pure: samples in, powers out.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace demod::band {

class PowerFrames {
  public:
    // Bins from lowHz to highHz of audio at sampleRate.
    PowerFrames(double sampleRate, double lowHz, double highHz);
    ~PowerFrames();
    PowerFrames(const PowerFrames&) = delete;
    PowerFrames& operator=(const PowerFrames&) = delete;

    // Samples in [-1, 1] (a non-finite one is silence); the number of frames they completed.
    int push(std::span<const float> samples);

    double binHz() const { return binHz_; }
    double firstHz() const { return static_cast<double>(first_) * binHz_; }
    std::size_t bins() const { return frame_.size(); }
    double frameSeconds() const { return static_cast<double>(hop_) / rate_; }
    // The newest frame's power per bin, and the running average (mean square of full
    // scale per bin, window-corrected).
    std::span<const float> frame() const { return frame_; }
    std::span<const float> average() const { return average_; }
    std::size_t frames() const { return count_; }

  private:
    void transform();

    double rate_;
    std::size_t size_;  // samples a frame
    std::size_t hop_;
    double binHz_;
    std::size_t first_;
    std::vector<float> ring_;
    std::size_t pos_ = 0, filled_ = 0, sinceLast_ = 0;
    std::vector<float> window_;
    std::vector<float> frame_, average_;
    std::size_t count_ = 0;
    struct Plan;
    std::unique_ptr<Plan> plan_;
};

}  // namespace demod::band
