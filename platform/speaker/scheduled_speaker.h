// The speaker as the sound device plays it: changes made between two buffers take effect at
// the sample they were meant for, not at the next buffer boundary, so that a quick run of tones
// (a sweep of short steps) keeps its rhythm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/speaker/tone_synthesizer.h"

namespace platform {

class ScheduledSpeaker {
 public:
  explicit ScheduledSpeaker(int sampleRate) : synthesizer_(sampleRate) {}

  // Both take effect when `atSample` is rendered; a time already rendered means at once.
  void Sound(uint16_t hertz, int64_t atSample) { changes_.push_back({atSample, hertz, true}); }
  void NoSound(int64_t atSample) { changes_.push_back({atSample, 0, false}); }

  void Render(float* samples, size_t count);

  int64_t RenderedSamples() const { return rendered_; }
  // Nothing audible is left and nothing waits to be played.
  bool Silent() const { return changes_.empty() && synthesizer_.Silent(); }
  int SampleRate() const { return synthesizer_.SampleRate(); }

 private:
  struct Change {
    int64_t atSample;
    uint16_t hertz;
    bool sound;
  };

  ToneSynthesizer synthesizer_;
  std::deque<Change> changes_;
  int64_t rendered_ = 0;
};

}  // namespace platform
