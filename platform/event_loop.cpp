// The loop every key and every frame goes through, the same for every backend (see backend.h):
// the key queue, the display's own keys, holds, and the waits and polls of ReadKey, KeyPressed
// and Delay with the frames a display shows during them.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/frame_schedule.h"
#include "platform/platform_state.h"
#include "platform/screen_timeline.h"
#include "platform/stop_signals.h"

namespace platform {
namespace {

using Clock = Backend::Clock;
using std::chrono::milliseconds;

// A BIOS-like keyboard buffer: keys held down during a long wait do not pile up without end.
constexpr size_t kKeyBufferCodes = 32;
// A fading tone is looked after this often while the program waits for a key.
constexpr milliseconds kSpeakerTending{50};

// The queue as a ring: ReadKey takes from its front, the backend's events add at its back.
class KeyQueue {
 public:
  bool Push(std::span<const uint8_t> codes) {
    if (codes.empty() || count_ + codes.size() > kKeyBufferCodes) return false;
    for (uint8_t code : codes) codes_[(first_ + count_++) % kKeyBufferCodes] = code;
    return true;
  }
  bool Push(uint8_t code) {
    if (count_ == kKeyBufferCodes) return false;
    codes_[(first_ + count_++) % kKeyBufferCodes] = code;
    return true;
  }
  bool Empty() const { return count_ == 0; }
  uint8_t Pop() {
    const uint8_t code = codes_[first_];
    first_ = (first_ + 1) % kKeyBufferCodes;
    --count_;
    return code;
  }
  void Clear() { count_ = 0; }

 private:
  std::array<uint8_t, kKeyBufferCodes> codes_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

struct Loop {
  explicit Loop(Clock::time_point now) : schedule(now) {}

  FrameSchedule schedule;
  KeyQueue keys;
  bool wholeFactorScaling = false;
  bool held = false;
  Clock::time_point heldSince{};
  Clock::duration heldBefore{};  // the holds before the current one
  bool waitingForKey = false;
  uint64_t delaysDone = 0;
};

// Made on first use, on the installed backend's clock; asked at every wait and poll.
constinit Loop* gLoop = nullptr;

[[gnu::noinline]] Loop& NewLoop() {
  gLoop = new Loop(CurrentBackend().Time());
  return *gLoop;
}

inline Loop& State() {
  if (gLoop != nullptr) [[likely]]
    return *gLoop;
  return NewLoop();
}

Clock::duration HeldUntil(const Loop& loop, Clock::time_point now) {
  return loop.heldBefore + (loop.held ? now - loop.heldSince : Clock::duration::zero());
}

void Present(Backend& backend, Loop& loop, Clock::time_point now) {
  const VideoState& video = Video();
  const bool blinkOn = loop.schedule.BlinkOn(now);
  const int hue = FrameSchedule::TakeFrameHue(video);
  backend.ShowFrame({video, hue, blinkOn, loop.wholeFactorScaling, loop.schedule.RedrawRequested(),
                     video.generation != loop.schedule.ShownGeneration()});
  loop.schedule.Shown(video, hue, blinkOn, now, backend.Time());
}

void PresentIfDue(Backend& backend, Loop& loop) {
  // Nothing is due where nothing can be shown: the clock need not be asked then.
  if (!backend.Showable()) return;
  const Clock::time_point now = backend.Time();
  if (loop.schedule.Due(now)) Present(backend, loop, now);
}

// Within a wait ending at `deadline` on a display that can show frames: the frame due now, if
// any; when to look again.
[[gnu::noinline]] Clock::time_point ShowDueFrameBefore(Backend& backend, Loop& loop,
                                                       Clock::time_point now,
                                                       Clock::time_point deadline) {
  const auto [verdict, lookAgainAt] = loop.schedule.DueBefore(now, deadline);
  if (verdict != FrameSchedule::Verdict::kShowNow) return lookAgainAt;
  Present(backend, loop, now);
  return loop.schedule.NextFrameAt(now, true);
}

// Frames and events go on while the program stands still.
void WaitWhileHeld(Backend& backend, Loop& loop, WaitingIn waiting) {
  while (loop.held) {
    HaltIfStopRequested();
    PresentIfDue(backend, loop);
    const bool tending = backend.TendSpeaker();
    const Clock::time_point now = backend.Time();
    Clock::time_point wakeAt = loop.schedule.NextFrameAt(now, backend.Showable());
    if (tending) wakeAt = std::min(wakeAt, now + kSpeakerTending);
    backend.WaitForEvent(wakeAt, waiting);
  }
}

}  // namespace

namespace detail {

void ResetLoop() {
  delete gLoop;
  gLoop = nullptr;
}

TimeOfDay ProgramTimeOfDay() {
  Backend& backend = CurrentBackend();
  const TimeOfDay day = backend.Now();
  const auto held =
      static_cast<uint64_t>(std::chrono::duration_cast<milliseconds>(HeldSoFar()).count());
  if (held == 0) return day;
  constexpr uint64_t kDay = 24ull * 60 * 60 * 1000;
  return TimeOfDayAt(MillisecondsOf(day) + kDay - held % kDay);
}

}  // namespace detail

bool PushKeyCodes(std::span<const uint8_t> codes) {
  return State().keys.Push(codes);
}

bool PushKeyCode(uint8_t code) {
  return State().keys.Push(code);
}

void PushText(std::string_view utf8) {
  for (uint8_t code : Cp437FromTextInput(utf8)) PushKeyCode(code);
}

DisplayKey PressDisplayKey(const PcKeyPress& press, bool repeated) {
  if (IsFullscreenToggle(press)) return DisplayKey::kFullscreen;
  if (!IsScalingToggle(press)) return DisplayKey::kNone;
  if (!repeated) {
    Loop& loop = State();
    loop.wholeFactorScaling = !loop.wholeFactorScaling;
    loop.schedule.RequestRedraw();
  }
  return DisplayKey::kScaling;
}

void DropWaitingKeys() {
  State().keys.Clear();
}

void HoldProgram(bool held) {
  Loop& loop = State();
  if (held == loop.held) return;
  const Clock::time_point now = CurrentBackend().Time();
  if (held) {
    loop.heldSince = now;
  } else {
    loop.heldBefore += now - loop.heldSince;
  }
  loop.held = held;
  loop.schedule.RequestRedraw();
}

bool ProgramHeld() {
  return State().held;
}

Backend::Clock::duration HeldSoFar() {
  return HeldUntil(State(), CurrentBackend().Time());
}

void DisplayOpened(Backend::Clock::duration frameInterval, Backend::Clock::duration presentCost) {
  Loop& loop = State();
  loop.schedule.SetFrameInterval(frameInterval);
  loop.schedule.SetPresentCost(presentCost);
  loop.schedule.Restart(CurrentBackend().Time());
}

void RequestRedraw() {
  State().schedule.RequestRedraw();
}

bool ProgramWaitsForKey() {
  const Loop& loop = State();
  return loop.waitingForKey && loop.keys.Empty();
}

uint64_t DelaysDone() {
  return State().delaysDone;
}

namespace detail {

void LoopDelay(uint16_t milliseconds) {
  Backend& backend = CurrentBackend();
  Loop& loop = State();
  backend.DelayRequested(milliseconds);
  Clock::time_point now = backend.Time();
  // The wait ends this much later, and later again by the time it is held meanwhile.
  const Clock::time_point end = now + std::chrono::milliseconds(milliseconds);
  const Clock::duration heldBefore = loop.heldBefore;
  const Clock::duration heldAtStart = HeldUntil(loop, now);
  Clock::time_point deadline = end;
  // Holds change only while the backend handles its events.
  const auto followHolds = [&] {
    if (loop.heldBefore != heldBefore) deadline = end + (loop.heldBefore - heldAtStart);
  };
  ScreenMayBeShown(ShowPoint::kWait, now.time_since_epoch());
  while (true) {
    HaltIfStopRequested();
    if (loop.held) [[unlikely]] {
      WaitWhileHeld(backend, loop, WaitingIn::kDelay);
      now = backend.Time();
      followHolds();
    }
    const Clock::time_point lookAgainAt = backend.Showable()
                                              ? ShowDueFrameBefore(backend, loop, now, deadline)
                                              : Clock::time_point::max();
    backend.TendSpeaker();
    const Clock::time_point wakeAt = std::min(deadline, lookAgainAt);
    // Also at the deadline itself: what has come meanwhile is handled.
    backend.WaitForEvent(wakeAt, WaitingIn::kDelay);
    now = backend.Time();
    followHolds();
    if (now >= deadline && !loop.held) break;
  }
  ++loop.delaysDone;
}

bool LoopKeyPressed() {
  Backend& backend = CurrentBackend();
  Loop& loop = State();
  HaltIfStopRequested();
  backend.WaitForEvent(Backend::kAlwaysCome, WaitingIn::kPoll);
  if (loop.held) WaitWhileHeld(backend, loop, WaitingIn::kPoll);
  // A program that polls may be between two drawing steps; the timeline knows when it is not.
  if (ScreenMayBeShown(ShowPoint::kPoll, backend.Time().time_since_epoch())) {
    PresentIfDue(backend, loop);
  }
  return !loop.keys.Empty();
}

namespace {

uint8_t TakeKey(Backend& backend, Loop& loop) {
  loop.waitingForKey = false;
  const uint8_t code = loop.keys.Pop();
  backend.KeyTaken();
  return code;
}

// ReadKey once the events waiting at its start brought no key (or a hold).
[[gnu::noinline]] uint8_t WaitForKey(Backend& backend, Loop& loop) {
  bool waiting = false;
  while (true) {
    if (loop.held) WaitWhileHeld(backend, loop, WaitingIn::kKey);
    if (!loop.keys.Empty()) return TakeKey(backend, loop);
    if (!waiting) {
      // Only now does the program wait: what it has drawn so far is a finished picture.
      ScreenMayBeShown(ShowPoint::kWait, backend.Time().time_since_epoch());
      waiting = true;
    }
    PresentIfDue(backend, loop);
    const bool tending = backend.TendSpeaker();
    const Clock::time_point now = backend.Time();
    loop.waitingForKey = !loop.schedule.FrameWanted(now, backend.Showable());
    Clock::time_point wakeAt = loop.schedule.NextFrameAt(now, backend.Showable());
    if (tending) wakeAt = std::min(wakeAt, now + kSpeakerTending);
    backend.WaitForEvent(wakeAt, WaitingIn::kKey);
    HaltIfStopRequested();
    backend.WaitForEvent(Backend::kAlwaysCome, WaitingIn::kKey);
  }
}

}  // namespace

// Mostly a key typed ahead waits already (a program asks KeyPressed first).
uint8_t LoopReadKey() {
  Backend& backend = CurrentBackend();
  if (const std::optional<uint8_t> key = backend.ReadKeyWithoutDisplay()) return *key;
  Loop& loop = State();
  HaltIfStopRequested();
  backend.WaitForEvent(Backend::kAlwaysCome, WaitingIn::kKey);
  if (!loop.held && !loop.keys.Empty()) [[likely]]
    return TakeKey(backend, loop);
  return WaitForKey(backend, loop);
}

}  // namespace detail
}  // namespace platform
