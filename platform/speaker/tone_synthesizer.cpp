#include "platform/speaker/tone_synthesizer.h"

#include <algorithm>

namespace platform {
namespace {

// The polynomial band-limited step: subtracted around each edge of the naive square, it removes
// most of the energy that would fold back below the Nyquist frequency as audible whine.
double PolyBlep(double phase, double increment) {
  if (phase < increment) {
    const double t = phase / increment;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - increment) {
    const double t = (phase - 1.0) / increment;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

ToneSynthesizer::ToneSynthesizer(int sampleRate)
    : sampleRate_(std::max(sampleRate, 1)), rampStep_(1.0 / (kRampSeconds * sampleRate_)) {}

void ToneSynthesizer::Sound(uint16_t hertz) {
  if (hertz < kLowestAudibleHertz) return;
  // A tone far above hearing would only alias; the speaker could not play it either.
  hertz_ = static_cast<uint16_t>(std::min<int>(hertz, sampleRate_ / 2 - 1));
  sounding_ = true;
}

void ToneSynthesizer::NoSound() {
  sounding_ = false;
}

double ToneSynthesizer::NextSample() {
  const double target = sounding_ ? 1.0 : 0.0;
  if (amplitude_ < target) amplitude_ = std::min(target, amplitude_ + rampStep_);
  if (amplitude_ > target) amplitude_ = std::max(target, amplitude_ - rampStep_);
  if (amplitude_ <= 0.0 || hertz_ == 0) return 0.0;

  const double increment = static_cast<double>(hertz_) / sampleRate_;
  double value = phase_ < 0.5 ? 1.0 : -1.0;
  value += PolyBlep(phase_, increment);
  double fallingEdgePhase = phase_ + 0.5;
  if (fallingEdgePhase >= 1.0) fallingEdgePhase -= 1.0;
  value -= PolyBlep(fallingEdgePhase, increment);
  phase_ += increment;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return value * amplitude_ * kPeakLevel;
}

void ToneSynthesizer::Render(float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(NextSample());
}

}  // namespace platform
