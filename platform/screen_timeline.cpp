#include "platform/screen_timeline.h"

#include <cstdint>
#include <deque>

#include "platform/platform_state.h"
#include "platform/video.h"

namespace platform {
namespace {

// More background changes than this without a frame between them are old news.
constexpr size_t kHueRunLimit = 64;

struct Timeline {
  uint64_t generationAtLastPoint = ~uint64_t{0};
  std::chrono::nanoseconds changeSeenAt{0};  // when a point first saw the screen as it is
  bool unsettled = false;                    // changed at every poll since `unsettledSince`
  std::chrono::nanoseconds unsettledSince{0};
  std::deque<uint8_t> huesWaiting;
};

Timeline& State() {
  static Timeline timeline;
  return timeline;
}

}  // namespace

bool ScreenMayBeShown(ShowPoint point, std::chrono::nanoseconds now) {
  Timeline& timeline = State();
  const uint64_t generation = Video().generation;
  const bool changed = generation != timeline.generationAtLastPoint;
  timeline.generationAtLastPoint = generation;
  if (changed) timeline.changeSeenAt = now;
  if (point == ShowPoint::kWait) {
    timeline.unsettled = false;
    return true;
  }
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

int TakeFrameBackgroundHue() {
  std::deque<uint8_t>& hues = State().huesWaiting;
  if (hues.empty()) return Video().backgroundHue & 0x0F;
  const int hue = hues.front() & 0x0F;
  hues.pop_front();
  return hue;
}

bool BackgroundHuesWaiting() {
  return !State().huesWaiting.empty();
}

namespace detail {

void NoteBackgroundHue(int hue) {
  std::deque<uint8_t>& hues = State().huesWaiting;
  hues.push_back(static_cast<uint8_t>(hue & 0x0F));
  while (hues.size() > kHueRunLimit) hues.pop_front();
}

void ResetScreenTimeline() {
  State() = Timeline{};
}

}  // namespace detail
}  // namespace platform
