#include "platform/screen_timeline.h"

#include <chrono>
#include <cstdint>

#include "platform/platform_state.h"
#include "platform/video.h"

namespace platform {
namespace detail {

constinit Timeline timeline;

// A poll that saw the screen as the point before it did, or changed.
bool ScreenMayBeShownAtPoll(std::chrono::nanoseconds now) {
  const uint64_t generation = Video().generation;
  const bool changed = generation != timeline.generationAtLastPoint;
  timeline.generationAtLastPoint = generation;
  if (changed) timeline.changeSeenAt = now;
  if (!changed) {
    // Two polls with nothing drawn between them may still be in the middle of the program's
    // work (an extended key's 0 read and ignored, say); a picture it keeps for a while is not.
    if (now - timeline.changeSeenAt < kHoldTime) return false;
    timeline.unsettled = false;
    return true;
  }
  if (!timeline.unsettled) {
    timeline.unsettled = true;
    timeline.unsettledSince = now;
    return false;
  }
  if (now - timeline.unsettledSince < kFrameTime) return false;
  timeline.unsettledSince = now;
  return true;
}

}  // namespace detail

int TakeFrameBackgroundHue() {
  detail::HueRun& hues = detail::timeline.huesWaiting;
  if (hues.Empty()) return Video().backgroundHue & 0x0F;
  return hues.Pop() & 0x0F;
}

namespace detail {

void NoteBackgroundHue(int hue) {
  timeline.huesWaiting.Push(static_cast<uint8_t>(hue & 0x0F));
}

void ResetScreenTimeline() {
  timeline = Timeline{};
}

}  // namespace detail
}  // namespace platform
