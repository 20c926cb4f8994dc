// When a display puts up its next frame: about once per display refresh, whenever the screen
// state, the background hue or a text screen's blink phase differs from what is shown, and never
// a frame that would overrun a short wait by more than a frame's time. Worked out on the
// backend's own clock (a virtual one in the headless twin), the same for every backend.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/screen_timeline.h"
#include "platform/video.h"

namespace platform {

class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  // Half a blink period; text and cursor blink at about 2 Hz as on a PC.
  static constexpr std::chrono::milliseconds kBlinkHalfPeriod{267};

  // Blinking counts from `epoch`; nothing is shown yet, and a frame may be shown at once.
  explicit FrameSchedule(Clock::time_point epoch = Clock::now());

  // A display opened anew: it shows nothing yet, and may show a frame at once.
  void Restart(Clock::time_point now);
  // The picture on the display is gone (exposed, resized, scaled differently).
  void RequestRedraw() { redrawRequested_ = true; }
  bool RedrawRequested() const { return redrawRequested_; }
  void SetFrameInterval(Clock::duration interval) { frameInterval_ = interval; }
  // What putting up a frame is expected to take before the first one was measured.
  void SetPresentCost(Clock::duration cost) { presentCost_ = cost; }

  bool BlinkOn(Clock::time_point now) const;
  // Whether the screen as it stands differs from what the display shows; `showable` is false
  // while there is nothing to show it on (no display, minimized, hidden).
  bool FrameWanted(Clock::time_point now, bool showable);
  // When the screen next needs showing; Clock::time_point::max() when it waits for nothing.
  Clock::time_point NextFrameAt(Clock::time_point now, bool showable);
  // On a display that shows frames: a frame is wanted and allowed now.
  bool Due(Clock::time_point now);

  enum class Verdict { kNothing, kShowNow, kPutOff };
  // On a display that shows frames, within a wait ending at `deadline`: a frame that would
  // overrun the wait is put off to the next wait point, but never by more than a frame. With it,
  // when to look again unless a frame is shown now (then NextFrameAt tells). Asked at every turn
  // of a wait, so the screen is looked at once, and the common case (a graphics screen as it is
  // shown) right here; the plan comes back in registers, not through memory.
  struct Plan {
    Verdict verdict;
    Clock::time_point lookAgainAt;
  };
  Plan DueBefore(Clock::time_point now, Clock::time_point deadline) {
    const VideoState& video = Video();
    if (video.generation == shownGeneration_ && video.mode == ScreenMode::kGraphics &&
        shownMode_ == ScreenMode::kGraphics && !redrawRequested_ &&
        video.backgroundHue == shownHue_ && !BackgroundHuesWaiting()) {
      return {Verdict::kNothing, Clock::time_point::max()};
    }
    return PlanBefore(now, deadline);
  }

  // The hue colour number 0 shows in the frame about to be made: each hue of a quick run of
  // background changes gets a frame of its own; a text frame takes none.
  static int TakeFrameHue(const VideoState& video);
  // A frame of `video` with `hue` in blink phase `blinkOn` was made from `startedAt` and was up
  // at `doneAt`.
  void Shown(const VideoState& video, int hue, bool blinkOn, Clock::time_point startedAt,
             Clock::time_point doneAt);
  uint64_t ShownGeneration() const { return shownGeneration_; }
  int ShownHue() const { return shownHue_; }

 private:
  Plan PlanBefore(Clock::time_point now, Clock::time_point deadline);
  bool SomethingBlinks();
  Clock::time_point NextBlinkChange(Clock::time_point now) const;
  // Frames are finished about once per display frame: a frame may start earlier than a frame
  // after the last one finished by what presenting takes (with room for its ups and downs).
  Clock::time_point FrameAllowedAt() const {
    return lastPresentDone_ + frameInterval_ - presentCost_ * 3 / 2;
  }

  bool redrawRequested_ = true;
  Clock::duration frameInterval_ = std::chrono::milliseconds(16);
  Clock::duration presentCost_ = std::chrono::milliseconds(2);
  Clock::time_point lastPresentDone_{};
  Clock::time_point blinkEpoch_;

  // What the display shows now.
  uint64_t shownGeneration_ = ~uint64_t{0};
  ScreenMode shownMode_ = ScreenMode::kText;
  int shownHue_ = -1;
  bool shownBlinkOn_ = true;
  uint64_t blinkCheckedGeneration_ = ~uint64_t{0};
  bool blinkCheckResult_ = false;
};

}  // namespace platform
