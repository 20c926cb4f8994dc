// A PC speaker as a listener would like it: a square wave whose edges are band-limited (no
// aliasing whine at high pitches), whose phase runs on when the pitch changes, and whose
// amplitude ramps over a few milliseconds at start and stop so that no click is heard.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class ToneSynthesizer {
 public:
  static constexpr double kPeakLevel = 0.2;  // of full scale: loud enough, never harsh
  static constexpr double kRampSeconds = 0.003;
  static constexpr uint16_t kLowestAudibleHertz = 19;  // the speaker ignores 18 Hz or less

  explicit ToneSynthesizer(int sampleRate);

  // Starts the tone or moves it to `hertz`; 18 Hz or less changes nothing.
  void Sound(uint16_t hertz);
  void NoSound();  // fades out; the next Sound fades in again

  // Writes `count` mono samples in -1..1.
  void Render(float* samples, size_t count);

  bool Sounding() const { return sounding_; }
  // Nothing audible is left: stopped and faded out completely.
  bool Silent() const { return !sounding_ && amplitude_ <= 0.0; }
  uint16_t Hertz() const { return hertz_; }
  double Phase() const { return phase_; }  // 0..1 within the current period
  int SampleRate() const { return sampleRate_; }

 private:
  double NextSample();

  int sampleRate_;
  double rampStep_;  // amplitude change per sample while ramping
  uint16_t hertz_ = 0;
  bool sounding_ = false;
  double phase_ = 0.0;
  double amplitude_ = 0.0;  // 0..1, scaled by kPeakLevel on output
};

}  // namespace platform
