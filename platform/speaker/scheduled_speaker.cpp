#include "platform/speaker/scheduled_speaker.h"

#include <algorithm>

namespace platform {

void ScheduledSpeaker::Render(float* samples, size_t count) {
  const int64_t end = rendered_ + static_cast<int64_t>(count);
  while (rendered_ < end) {
    while (!changes_.empty() && changes_.front().atSample <= rendered_) {
      const Change change = changes_.front();
      changes_.pop_front();
      if (change.sound) {
        synthesizer_.Sound(change.hertz);
      } else {
        synthesizer_.NoSound();
      }
    }
    const int64_t until = changes_.empty() ? end : std::min(end, changes_.front().atSample);
    synthesizer_.Render(samples, static_cast<size_t>(until - rendered_));
    samples += until - rendered_;
    rendered_ = until;
  }
}

}  // namespace platform
