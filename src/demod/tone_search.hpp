// Acquisition of the tone pair: the power spectrum of the baseband over about 0.4 s,
// averaged over a few blocks, is searched for the offset at which both tones (the
// shift apart) hold the most power. Only an offset that stands well above the noise
// and above the present tuning is offered.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace demod {

class ToneSearch {
  public:
    // The pair's shift is the first of `shifts`, or while more are given, the one of
    // them the signal has, its lower tone (--mark) where the first puts it, or its upper
    // one with direction -1 (a negative shift).
    ToneSearch(double sampleRate, std::vector<double> shifts, double direction = 1);
    ~ToneSearch();
    ToneSearch(const ToneSearch&) = delete;
    ToneSearch& operator=(const ToneSearch&) = delete;

    // One baseband sample. Every two blocks (quarter block when `often`), with a
    // spectrum at hand, the offset in Hz from the present tuning that puts the pair in
    // place, within [low, high], when the pair there holds `gain` times the power of
    // the pair where the filters are.
    std::optional<double> push(std::complex<float> x, double low, double high, double gain,
                               bool often) {
        ring_[pos_] = x;
        pos_ = (pos_ + 1) & (size_ - 1);
        if (filled_ < size_) ++filled_;
        if (++sinceLast_ < (often ? size_ / 4 : 2 * size_) || filled_ < size_) return std::nullopt;
        sinceLast_ = 0;
        return search(low, high, gain);
    }
    // Forget the spectrum (after a retune).
    void reset();
    // The shift of the pair the last offset was for.
    double shift() const { return shift_; }
    // The shift of the best pair the last search saw standing out (0 for none yet), and
    // how many searches in a row saw it.
    double pairShift() const { return pairShift_; }
    int pairRuns() const { return pairRuns_; }
    // The distance between the tones of the last pair found, in Hz; 0 for none yet.
    double measuredShift() const { return measuredShift_; }

  private:
    std::optional<double> search(double low, double high, double gain);

    double rate_;
    std::vector<double> shifts_;
    double shift_;
    double direction_;
    std::size_t size_;
    std::vector<std::complex<float>> ring_;
    std::size_t pos_ = 0;
    std::size_t filled_ = 0;
    std::size_t sinceLast_ = 0;
    std::vector<float> window_;
    std::vector<double> average_;
    std::vector<double> scratch_;
    int blocks_ = 0;
    double measuredShift_ = 0;
    double pairShift_ = 0;
    int pairRuns_ = 0;
    struct Plan;
    std::unique_ptr<Plan> plan_;
};

}  // namespace demod
