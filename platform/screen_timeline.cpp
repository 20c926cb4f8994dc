#include "platform/screen_timeline.h"

#include <array>
#include <cstdint>

#include "platform/platform_state.h"
#include "platform/video.h"

namespace platform {
namespace {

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

struct Timeline {
  uint64_t generationAtLastPoint = ~uint64_t{0};
  std::chrono::nanoseconds changeSeenAt{0};  // when a point first saw the screen as it is
  bool unsettled = false;                    // changed at every poll since `unsettledSince`
  std::chrono::nanoseconds unsettledSince{0};
  HueRun huesWaiting;
};

// Asked at every wait and poll: a plain variable, not one made on first use.
constinit Timeline gTimeline;

Timeline& State() {
  return gTimeline;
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
  HueRun& hues = State().huesWaiting;
  if (hues.Empty()) return Video().backgroundHue & 0x0F;
  return hues.Pop() & 0x0F;
}

bool BackgroundHuesWaiting() {
  return !State().huesWaiting.Empty();
}

namespace detail {

void NoteBackgroundHue(int hue) {
  State().huesWaiting.Push(static_cast<uint8_t>(hue & 0x0F));
}

void ResetScreenTimeline() {
  State() = Timeline{};
}

}  // namespace detail
}  // namespace platform
