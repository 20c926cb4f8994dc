/*
 * Decides when the next frame goes up by comparing the video state with a record of the last one
 * shown. FrameWanted makes the comparison; NextFrameAt, Due and PlanBefore add the pacing limit
 * from FrameAllowedAt. Shown has to follow a frame put up: it updates the record and the timing
 * that the pacing uses, and without it the same frame stays wanted.
 */
#include "platform/frame_schedule.h"

#include <algorithm>

#include "platform/screen_timeline.h"

namespace platform {

FrameSchedule::FrameSchedule(Clock::time_point epoch) : blinkEpoch_(epoch) {
  Restart(epoch);
}

void FrameSchedule::Restart(Clock::time_point now) {
  redrawRequested_ = true;
  shownGeneration_ = ~uint64_t{0};
  // One interval back, so FrameAllowedAt already lies in the past; the blink epoch stays, keeping
  // the phase steady.
  lastPresentDone_ = now - frameInterval_;
}

bool FrameSchedule::BlinkOn(Clock::time_point now) const {
  return ((now - blinkEpoch_) / kBlinkHalfPeriod) % 2 == 0;
}

FrameSchedule::Clock::time_point FrameSchedule::NextBlinkChange(Clock::time_point now) const {
  const auto halves = (now - blinkEpoch_) / kBlinkHalfPeriod;
  // At 600 ms two halves of 267 ms are complete, so the next change comes at 801 ms.
  return blinkEpoch_ + (halves + 1) * kBlinkHalfPeriod;
}

bool FrameSchedule::SomethingBlinks() {
  const VideoState& video = Video();
  if (video.mode != ScreenMode::kText) return false;
  // The cells are scanned once per generation, since this is asked at every turn of a wait.
  if (blinkCheckedGeneration_ != video.generation) {
    blinkCheckResult_ = TextScreenBlinks(video);
    blinkCheckedGeneration_ = video.generation;
  }
  return blinkCheckResult_;
}

bool FrameSchedule::FrameWanted(Clock::time_point now, bool showable) {
  if (!showable) return false;
  const VideoState& video = Video();
  if (redrawRequested_ || video.generation != shownGeneration_ || video.mode != shownMode_) {
    return true;
  }
  if (video.mode == ScreenMode::kGraphics) {
    return BackgroundHuesWaiting() || video.backgroundHue != shownHue_;
  }
  return SomethingBlinks() && BlinkOn(now) != shownBlinkOn_;
}

FrameSchedule::Clock::time_point FrameSchedule::NextFrameAt(Clock::time_point now, bool showable) {
  if (FrameWanted(now, showable)) return std::max(now, FrameAllowedAt());
  if (showable && SomethingBlinks()) return NextBlinkChange(now);
  return Clock::time_point::max();
}

bool FrameSchedule::Due(Clock::time_point now) {
  return now >= FrameAllowedAt() && FrameWanted(now, true);
}

// With the screen not as it is shown.
FrameSchedule::Plan FrameSchedule::PlanBefore(Clock::time_point now, Clock::time_point deadline) {
  if (!FrameWanted(now, true)) {
    return {Verdict::kNothing, SomethingBlinks() ? NextBlinkChange(now) : Clock::time_point::max()};
  }
  if (now < FrameAllowedAt()) return {Verdict::kNothing, FrameAllowedAt()};
  const bool overrunsWait = now + presentCost_ > deadline;
  // With a 16 ms interval and 2 ms cost, a frame is allowed 13 ms after the last; from 29 ms on it
  // is shown even if it overruns.
  if (overrunsWait && now < FrameAllowedAt() + frameInterval_) return {Verdict::kPutOff, deadline};
  return {Verdict::kShowNow, now};
}

int FrameSchedule::TakeFrameHue(const VideoState& video) {
  if (video.mode == ScreenMode::kGraphics) return TakeFrameBackgroundHue();
  while (BackgroundHuesWaiting()) TakeFrameBackgroundHue();
  // The shown hue is compared only in graphics mode, so 0 triggers no text frame.
  return 0;
}

void FrameSchedule::Shown(const VideoState& video, int hue, bool blinkOn,
                          Clock::time_point startedAt, Clock::time_point doneAt) {
  // A running average, so that a wait can tell whether a frame still fits before its end.
  const auto took = std::min<Clock::duration>(doneAt - startedAt, std::chrono::milliseconds(50));
  // A 10 ms frame moves an average of 2 ms to 3 ms; a one-second stall, capped at 50 ms, moves it
  // only to 8 ms.
  presentCost_ = (presentCost_ * 7 + took) / 8;
  shownGeneration_ = video.generation;
  shownMode_ = video.mode;
  shownHue_ = hue;
  shownBlinkOn_ = blinkOn;
  redrawRequested_ = false;
  lastPresentDone_ = doneAt;
}

}  // namespace platform
