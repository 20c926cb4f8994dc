// What a display shows over time, worked out once for every backend. A backend asks at each
// point where the program waits or polls whether the screen may be shown, and takes the
// background hue of each frame it shows from here; it never changes the screen state itself.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/video.h"

namespace platform {

enum class ShowPoint {
  kWait,  // Delay, or a ReadKey that has to wait for a key
  kPoll,  // KeyPressed
};

namespace detail {

// More background changes than this without a frame between them are old news.
constexpr size_t kHueRunLimit = 64;

// The hues of a run, oldest first, as a ring; the oldest goes when a new one finds no room.
class HueRun {
 public:
  bool Empty() const { return count_ == 0; }
  void Push(uint8_t hue) {
    if (count_ == kHueRunLimit) Pop();
    hues_[(first_ + count_++) % kHueRunLimit] = hue;
  }
  uint8_t Pop() {
    const uint8_t hue = hues_[first_];
    first_ = (first_ + 1) % kHueRunLimit;
    --count_;
    return hue;
  }

 private:
  std::array<uint8_t, kHueRunLimit> hues_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

// What the program's waits and polls have seen of the screen. Asked at every one of them, so
// what a wait asks is answered inline.
struct Timeline {
  uint64_t generationAtLastPoint = ~uint64_t{0};
  std::chrono::nanoseconds changeSeenAt{0};  // when a point first saw the screen as it is
  bool unsettled = false;                    // changed at every poll since `unsettledSince`
  std::chrono::nanoseconds unsettledSince{0};
  HueRun huesWaiting;
};
extern constinit Timeline timeline;

bool ScreenMayBeShownAtPoll(std::chrono::nanoseconds now);

}  // namespace detail

// Whether the screen as it stands may be shown at this point, `now` on the backend's own clock.
// Always at a wait. At a poll only when the screen has stood unchanged for `kHoldTime` at the
// program's waits and polls: a program between two drawing steps (a piece erased after a key,
// drawn again by the next fall step, with a few polls and reads of keys already typed between
// them) is not caught. A program that polls and draws without ever waiting still gets a frame
// once its changes have gone unshown for a frame's time.
inline bool ScreenMayBeShown(ShowPoint point, std::chrono::nanoseconds now) {
  if (point == ShowPoint::kPoll) return detail::ScreenMayBeShownAtPoll(now);
  detail::Timeline& timeline = detail::timeline;
  const uint64_t generation = Video().generation;
  if (generation != timeline.generationAtLastPoint) {
    timeline.generationAtLastPoint = generation;
    timeline.changeSeenAt = now;
  }
  timeline.unsettled = false;
  return true;
}

// The hue that colour number 0 shows in the next graphics frame. Each hue of a run of background
// changes made without a wait between them gets a frame of its own, oldest first.
int TakeFrameBackgroundHue();
// Hues of such a run that have not had their frame yet.
inline bool BackgroundHuesWaiting() {
  return !detail::timeline.huesWaiting.Empty();
}

// How long a frame lasts, for a program that never waits; a display of 60 Hz.
constexpr std::chrono::nanoseconds kFrameTime{16'666'667};
// A picture a polling program keeps for this long is no passing state: far longer than the
// microseconds between two drawing steps, and a quarter of a frame, which no player notices.
constexpr std::chrono::nanoseconds kHoldTime{4'000'000};

}  // namespace platform
