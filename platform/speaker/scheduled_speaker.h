// The speaker as the sound device plays it. Every change carries the time it was made; the
// device renders it at the sample that keeps its distance in time to the changes before it, so
// a tone lasts as long as the program waited, however the device's buffers fall.
//
// The times are mapped to samples from an origin taken when the first change after a silence
// is rendered: that change starts in the buffer being rendered (made only just now, a little
// later, so that the changes following it are known before their samples are due), and all the
// following ones keep their spacing relative to it. A device that was closed, paused or slow to
// start therefore delays a tone a little but never shortens it. After a silence of kForgetAfter
// with nothing waiting the origin is given up, and the next tone sets a fresh one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/speaker/tone_synthesizer.h"

namespace platform {

class ScheduledSpeaker {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::milliseconds kForgetAfter{100};

  explicit ScheduledSpeaker(int sampleRate) : synthesizer_(sampleRate) {}

  // 18 Hz or less changes nothing and is not kept.
  void Sound(uint16_t hertz, Time at);
  void NoSound(Time at);

  // Renders the next `count` samples; `now` is when the device asks for them. Nothing made
  // after `now` can be known yet, so no sample of this buffer stands for a later time.
  void Render(float* samples, size_t count, Time now);
  // The device starts anew (opened again): how it asked for samples before says nothing now.
  void Restart() { paced_ = false; }

  // Nothing audible is left and nothing waits to be played.
  bool Silent() const { return changes_.empty() && synthesizer_.Silent(); }
  // How long the output has been silent with nothing waiting, in samples.
  int64_t SilentSamples() const { return silentSamples_; }
  bool Anchored() const { return anchored_; }
  int SampleRate() const { return synthesizer_.SampleRate(); }

 private:
  struct Change {
    Time at;
    uint16_t hertz;
    bool sound;
  };
  using Duration = std::chrono::steady_clock::duration;

  static Duration Seconds(double seconds);
  double SecondsOf(int64_t samples) const;
  double Pace(size_t count, Time now);
  void Anchor(size_t count, Time now, double ahead);
  int64_t SampleFor(Time at) const;

  ToneSynthesizer synthesizer_;
  std::deque<Change> changes_;
  int64_t rendered_ = 0;
  int64_t silentSamples_ = 0;
  bool anchored_ = false;
  Time originTime_{};
  int64_t originSample_ = 0;
  // How far ahead of the clock the device asks for samples: the most in the current and the
  // previous window of kPaceWindow, measured from a reference set when the device started.
  bool paced_ = false;
  Time paceTime_{};
  int64_t paceSample_ = 0;
  Time lastCall_{};
  Time windowStart_{};
  double windowAhead_ = 0.0;
  double earlierAhead_ = 0.0;
};

}  // namespace platform
