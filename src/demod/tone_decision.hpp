// The mark/space decision that copes with one tone fading: each tone's envelope and
// the noise floor are tracked, and the decision is the optimal threshold for two tones
// of unequal strength,
//   (m-n)(M-n) - (s-n)(S-n) - 1/4 [(M-n)^2 - (S-n)^2] > 0  for mark,
// with m, s the filter outputs, M, S their envelopes and n the noise floor. The soft
// value is that expression scaled by the envelopes, so about +1 for a clean mark and
// -1 for a clean space whatever the level.
#pragma once

#include <algorithm>

namespace demod {

class ToneDecision {
  public:
    // Time constants in samples: the envelopes follow a fade within a few elements.
    explicit ToneDecision(double samplesPerElement)
        : attack_(1.0 / (0.5 * samplesPerElement)),
          decay_(1.0 / (6.0 * samplesPerElement)),
          floor_(1.0 / (8.0 * samplesPerElement)) {}

    // Soft value for the filter magnitudes m (mark) and s (space); the trackers move on.
    float push(float m, float s) {
        track(mark_, m);
        track(space_, s);
        noise_ += floor_ * (std::min(m, s) - noise_);
        const float n = noise_;
        const float em = std::max(mark_ - n, 0.0f);
        const float es = std::max(space_ - n, 0.0f);
        // The threshold's weight: a quarter while the tones are about as strong (the
        // least noise from the envelopes' own wander), up to a half as one fades away
        // (where a lone tone is keyed on and off).
        const float imbalance = (em - es) / (em + es + 1e-30f);
        const float weight = 0.25f + 0.25f * imbalance * imbalance;
        const float d = (m - n) * em - (s - n) * es - weight * (em * em - es * es);
        const float norm = 0.5f * (em * em + es * es) + 1e-30f;
        return d / norm;
    }

    float markEnvelope() const { return mark_; }
    float spaceEnvelope() const { return space_; }
    float noiseFloor() const { return noise_; }

  private:
    void track(float& envelope, float x) const {
        envelope += static_cast<float>(x > envelope ? attack_ : decay_) * (x - envelope);
    }

    double attack_, decay_, floor_;
    float mark_ = 0, space_ = 0, noise_ = 0;
};

}  // namespace demod
