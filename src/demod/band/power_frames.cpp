/*
 * Turns a stream of audio samples into power per frequency bin. Samples fill a ring one frame
 * long; whenever the ring is full and half a frame of new ones has come, it is windowed,
 * transformed and folded into the newest frame and the running average. Position and counts carry
 * over between calls, so the frames do not depend on how the audio is cut into blocks.
 */
#include "demod/band/power_frames.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demod::band {

namespace {
constexpr double kFrameSeconds = 0.25;   // at least: bins of at most 4 Hz
constexpr double kAverageSeconds = 2.0;  // the finder's running average
}  // namespace

struct PowerFrames::Plan {
    explicit Plan(std::size_t n)
        : in(static_cast<float*>(fftwf_malloc(sizeof(float) * n))),
          out(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (n / 2 + 1)))),
          plan(fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE)) {}
    ~Plan() {
        fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    // Declared ahead of plan: members are initialised in this order, and the plan is made on both
    // buffers.
    float* in;
    fftwf_complex* out;
    fftwf_plan plan;
};

PowerFrames::PowerFrames(double sampleRate, double lowHz, double highHz) : rate_(sampleRate) {
    // Doubled to the first power of two that is long enough: 48000 Hz asks for 12000 samples and
    // gets 16384, bins 2.93 Hz apart.
    size_ = 256;
    while (static_cast<double>(size_) < kFrameSeconds * sampleRate) size_ <<= 1;
    hop_ = size_ / 2;
    binHz_ = sampleRate / static_cast<double>(size_);
    const double nyquist = sampleRate / 2;
    first_ = static_cast<std::size_t>(std::clamp(lowHz, 0.0, nyquist) / binHz_);
    const auto last = static_cast<std::size_t>(std::clamp(highHz, 0.0, nyquist) / binHz_);
    // At least one bin, even when both limits fall in the same one.
    frame_.assign(std::max(last, first_ + 1) - first_, 0.0f);
    average_ = frame_;
    ring_.assign(size_, 0.0f);
    window_.resize(size_);
    for (std::size_t i = 0; i < size_; ++i)
        window_[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(size_)));
    plan_ = std::make_unique<Plan>(size_);
}

PowerFrames::~PowerFrames() = default;

int PowerFrames::push(std::span<const float> samples) {
    int done = 0;
    for (float v : samples) {
        // A single NaN let in here would stay in the running average for good.
        ring_[pos_] = std::isfinite(v) ? v : 0.0f;
        pos_ = pos_ + 1 == size_ ? 0 : pos_ + 1;
        if (filled_ < size_) ++filled_;
        if (++sinceLast_ >= hop_ && filled_ == size_) {
            sinceLast_ = 0;
            transform();
            ++done;
        }
    }
    return done;
}

void PowerFrames::transform() {
    for (std::size_t i = 0; i < size_; ++i) {
        // With the ring full, pos_ is the oldest sample, so the frame is read in order of time.
        const std::size_t at = pos_ + i < size_ ? pos_ + i : pos_ + i - size_;
        plan_->in[i] = ring_[at] * window_[i];
    }
    fftwf_execute(plan_->plan);
    // A sine of amplitude A gives (A N / 4)^2 in its bin through the Hann window: the
    // power is scaled so that it reads A^2 / 2, the tone's mean square.
    const float scale = 8.0f / (float(size_) * float(size_));
    // The first frame is taken whole, so the average need not climb from zero.
    const float keep =
        count_ == 0
            ? 0.0f
            : static_cast<float>(std::exp(-static_cast<double>(hop_) / rate_ / kAverageSeconds));
    for (std::size_t k = 0; k < frame_.size(); ++k) {
        const fftwf_complex& z = plan_->out[first_ + k];
        frame_[k] = (z[0] * z[0] + z[1] * z[1]) * scale;
        average_[k] = keep * average_[k] + (1 - keep) * frame_[k];
    }
    ++count_;
}

}  // namespace demod::band
