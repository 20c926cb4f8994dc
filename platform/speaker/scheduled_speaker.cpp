#include "platform/speaker/scheduled_speaker.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// A device that once asked this far ahead is not believed to do so for ever.
constexpr double kMostExtraLead = 0.05;
// How long the device's way of asking is remembered, and a break after which it is forgotten.
constexpr std::chrono::milliseconds kPaceWindow{500};
constexpr std::chrono::milliseconds kPaceLost{200};

}  // namespace

void ScheduledSpeaker::Sound(uint16_t hertz, Time at) {
  if (hertz < ToneSynthesizer::kLowestAudibleHertz) return;
  changes_.push_back({at, hertz, true});
  silentSamples_ = 0;
}

void ScheduledSpeaker::NoSound(Time at) {
  // Stopping what does not sound would only set an origin for nothing.
  const bool sounding = changes_.empty() ? synthesizer_.Sounding() : changes_.back().sound;
  if (!sounding) return;
  changes_.push_back({at, 0, false});
  silentSamples_ = 0;
}

ScheduledSpeaker::Duration ScheduledSpeaker::Seconds(double seconds) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

double ScheduledSpeaker::SecondsOf(int64_t samples) const {
  return static_cast<double>(samples) / SampleRate();
}

int64_t ScheduledSpeaker::SampleFor(Time at) const {
  const double seconds = std::chrono::duration<double>(at - originTime_).count();
  return originSample_ + std::llround(seconds * SampleRate());
}

// How far the end of this buffer runs ahead of the clock, measured from a reference the device
// set. A steady device asks the same distance ahead each time; one that asks for several buffers
// at once goes further ahead with each of them.
double ScheduledSpeaker::Pace(size_t count, Time now) {
  if (!paced_ || now - lastCall_ > kPaceLost) {
    paced_ = true;
    paceTime_ = now;
    paceSample_ = rendered_;
    windowStart_ = now;
    windowAhead_ = earlierAhead_ = SecondsOf(static_cast<int64_t>(count));
  }
  lastCall_ = now;
  const double ahead = SecondsOf(rendered_ + static_cast<int64_t>(count) - paceSample_) -
                       std::chrono::duration<double>(now - paceTime_).count();
  if (now - windowStart_ >= kPaceWindow) {
    earlierAhead_ = windowAhead_;
    windowAhead_ = ahead;
    windowStart_ = now;
  } else {
    windowAhead_ = std::max(windowAhead_, ahead);
  }
  return ahead;
}

// The first change starts this buffer when it was made at least a buffer's time before `now`
// (a device that was opened or woken for it); made later, it starts as far into the buffer, so
// that the changes following it within a buffer's time are known when their samples come. A
// device seen asking further ahead lately gets that much more in hand, and one just started,
// whose way is not known yet, a buffer more: enough for the common burst of two.
void ScheduledSpeaker::Anchor(size_t count, Time now, double ahead) {
  double extra = std::max(windowAhead_, earlierAhead_) - ahead;
  const double buffer = SecondsOf(static_cast<int64_t>(count));
  if (now - paceTime_ < kPaceWindow) extra = std::max(extra, buffer);
  extra = std::clamp(extra, 0.0, kMostExtraLead);
  const Time latestOrigin = now - Seconds(buffer + extra);
  originTime_ = std::min(changes_.front().at, latestOrigin);
  originSample_ = rendered_;
  anchored_ = true;
}

void ScheduledSpeaker::Render(float* samples, size_t count, Time now) {
  if (count == 0) return;
  const int64_t end = rendered_ + static_cast<int64_t>(count);
  const double ahead = Pace(count, now);
  if (!anchored_ && !changes_.empty()) Anchor(count, now, ahead);
  if (anchored_) {
    // Asked further ahead than foreseen, the changes still to come would be played late;
    // everything from here on moves later by as much instead, keeping its spacing.
    const Time endTime = originTime_ + Seconds(SecondsOf(end - originSample_));
    if (endTime > now) originTime_ -= endTime - now;
  }
  while (rendered_ < end) {
    int64_t until = end;
    while (!changes_.empty()) {
      const int64_t at = SampleFor(changes_.front().at);
      if (at > rendered_) {
        until = std::min(end, at);
        break;
      }
      const Change change = changes_.front();
      changes_.pop_front();
      if (change.sound) {
        synthesizer_.Sound(change.hertz);
      } else {
        synthesizer_.NoSound();
      }
    }
    const int64_t length = until - rendered_;
    synthesizer_.Render(samples, static_cast<size_t>(length));
    samples += length;
    rendered_ = until;
    silentSamples_ = Silent() ? silentSamples_ + length : 0;
  }
  const double forgetAfter = std::chrono::duration<double>(kForgetAfter).count();
  if (anchored_ && silentSamples_ >= std::llround(forgetAfter * SampleRate())) anchored_ = false;
}

}  // namespace platform
