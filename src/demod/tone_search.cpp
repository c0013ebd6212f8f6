#include "demod/tone_search.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>

namespace demod {

namespace {
// FFTW's planner is not thread-safe: plans are made and destroyed one at a time, so
// that demodulators may run side by side.
std::mutex planner;
}  // namespace

struct ToneSearch::Plan {
    explicit Plan(std::size_t n)
        : data(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n))) {
        const std::lock_guard<std::mutex> lock(planner);
        plan = fftwf_plan_dft_1d(static_cast<int>(n), data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    }
    ~Plan() {
        {
            const std::lock_guard<std::mutex> lock(planner);
            fftwf_destroy_plan(plan);
        }
        fftwf_free(data);
    }
    fftwf_complex* data;
    fftwf_plan plan;
};

ToneSearch::ToneSearch(double sampleRate, std::vector<double> shifts, double direction)
    : rate_(sampleRate),
      shifts_(std::move(shifts)),
      shift_(shifts_.front()),
      direction_(direction) {
    size_ = 256;
    while (static_cast<double>(size_) < 0.15 * sampleRate) size_ <<= 1;
    ring_.assign(size_, {});
    window_.resize(size_);
    for (std::size_t i = 0; i < size_; ++i)
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / size_));
    average_.assign(size_, 0);
    plan_ = std::make_unique<Plan>(size_);
}

ToneSearch::~ToneSearch() = default;

void ToneSearch::reset() {
    filled_ = 0;
    sinceLast_ = 0;
    blocks_ = 0;
    std::fill(average_.begin(), average_.end(), 0.0);
}

std::optional<double> ToneSearch::search(double low, double high, double gain) {
    for (std::size_t i = 0; i < size_; ++i) {
        const std::complex<float> v = ring_[(pos_ + i) & (size_ - 1)] * window_[i];
        plan_->data[i][0] = v.real();
        plan_->data[i][1] = v.imag();
    }
    fftwf_execute(plan_->plan);
    const double keep = blocks_ == 0 ? 0.0 : 0.75;
    ++blocks_;
    for (std::size_t i = 0; i < size_; ++i) {
        const double p = double(plan_->data[i][0]) * plan_->data[i][0] +
                         double(plan_->data[i][1]) * plan_->data[i][1];
        average_[i] = keep * average_[i] + (1 - keep) * p;
    }
    const double binHz = rate_ / static_cast<double>(size_);
    const auto mask = static_cast<long>(size_ - 1);
    auto bin = [&](long j) { return average_[static_cast<std::size_t>(j & mask)]; };
    auto power = [&](double hz) {  // three bins around hz
        const long b = std::lround(hz / binHz);
        return bin(b - 1) + bin(b) + bin(b + 1);
    };
    // Both tones must be there: a carrier alone (the idle mark) fits two places.
    auto pair = [&](double offset, double shift) {
        return std::min(power(offset - shift / 2), power(offset + shift / 2));
    };
    double best = 0, bestScore = -1, bestShift = shift_;
    for (double shift : shifts_) {
        // The mark stays where it is set: another shift moves the pair's centre.
        const double moved = direction_ * (shift - shift_) / 2;
        for (double o = std::ceil((low + moved) / binHz) * binHz; o <= high + moved; o += binHz) {
            const double sc = pair(o, shift);
            if (sc > bestScore) {
                bestScore = sc;
                best = o;
                bestShift = shift;
            }
        }
    }
    // The noise: the median power over the whole span the tones may take.
    const double widest = *std::max_element(shifts_.begin(), shifts_.end());
    std::vector<double>& noise = scratch_;
    noise.clear();
    const double reach = widest - shift_ / 2;
    for (double f = low - reach; f <= high + reach; f += binHz) noise.push_back(power(f));
    if (noise.size() < 8 || blocks_ < 2) return std::nullopt;
    const double peak = *std::max_element(noise.begin(), noise.end());
    std::nth_element(noise.begin(), noise.begin() + long(noise.size() / 2), noise.end());
    const double median = noise[noise.size() / 2];
    const double here = pair(0, shift_);
    // Both tones of the pair must be real, not the skirts of a lone carrier (the idle
    // mark) that a pair half a shift away would straddle: each within 15 dB of the
    // strongest.
    if (!(bestScore > 4 * median && bestScore > peak / 30)) {
        pairRuns_ = 0;
        return std::nullopt;
    }
    // The pair's place to a fraction of a bin: the centroid of each tone's power, whose
    // keying sidebands lie even about it.
    auto centroid = [&](double hz) {
        double sum = 0, weighted = 0;
        const long b = std::lround(hz / binHz);
        for (long j = b - 3; j <= b + 3; ++j) {
            const double p = bin(j);
            sum += p;
            weighted += p * double(j) * binHz;
        }
        return sum > 0 ? weighted / sum : hz;
    };
    double lower = best - bestShift / 2, upper = best + bestShift / 2;
    for (int i = 0; i < 3; ++i) {  // each time centred on the last
        lower = centroid(lower);
        upper = centroid(upper);
    }
    measuredShift_ = upper - lower;
    pairRuns_ = bestShift == pairShift_ ? pairRuns_ + 1 : 1;
    pairShift_ = bestShift;
    const double centre = (lower + upper) / 2;
    if (bestScore > gain * here && (std::fabs(centre) > 1.5 * binHz || bestShift != shift_)) {
        shift_ = bestShift;
        return centre;
    }
    return std::nullopt;
}

}  // namespace demod
