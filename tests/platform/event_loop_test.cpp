// The loop every backend runs (the window and the browser as much as the headless twin): the
// key queue, the poll point, the frames of a run of background hues, the blink and the limit on
// putting frames off, watched through the twin on its virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/headless_script.h"

namespace platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

struct ShownFrame {
  nanoseconds at;  // when it went up, on the virtual clock
  int hue;
  bool blinkOn;
};

// The twin, noting when each frame went up; a ReadKey left without keys fails the test.
class WatchedDisplay : public test_support::ScriptBoundBackend {
 public:
  using ScriptBoundBackend::ScriptBoundBackend;
  void ShowFrame(const Frame& frame) override {
    shown.push_back({Time().time_since_epoch(), frame.backgroundHue, frame.blinkOn});
    ScriptBoundBackend::ShowFrame(frame);
  }
  std::vector<ShownFrame> shown;
};

class EventLoop : public FreshPlatform {
 protected:
  WatchedDisplay& StartWith(const std::string& script, nanoseconds frameTime = {}) {
    HeadlessOptions options;
    ScriptParse parse = ParseScript(script);
    EXPECT_EQ(parse.error, "");
    options.script = std::move(parse.items);
    options.writeFinalSnapshot = false;
    options.frameTime = frameTime;
    ResetPlatformState();
    auto backend = std::make_unique<WatchedDisplay>(std::move(options));
    WatchedDisplay& display = *backend;
    InstallBackend(std::move(backend));
    return display;
  }
};

TEST_F(EventLoop, TheKeyQueueHoldsThirtyTwoCodesAndDropsAKeyThatDoesNotFitWhole) {
  StartWith("");
  for (int code = 1; code <= 40; ++code) {
    const std::array<uint8_t, 1> key = {static_cast<uint8_t>(code)};
    EXPECT_EQ(PushKeyCodes(key), code <= 32) << code;
  }
  for (int code = 1; code <= 32; ++code) EXPECT_EQ(ReadKey(), code);
  EXPECT_FALSE(KeyPressed());
  // With one place left an extended key's two codes do not fit; a plain key does.
  for (int code = 1; code <= 31; ++code) {
    const std::array<uint8_t, 1> key = {static_cast<uint8_t>(code)};
    PushKeyCodes(key);
  }
  const std::array<uint8_t, 2> extended = {0, 72};
  EXPECT_FALSE(PushKeyCodes(extended));
  const std::array<uint8_t, 1> plain = {'a'};
  EXPECT_TRUE(PushKeyCodes(plain));
  for (int code = 1; code <= 31; ++code) EXPECT_EQ(ReadKey(), code);
  EXPECT_EQ(ReadKey(), 'a');
  // A key of one code, as the script's keys come, finds the same room.
  for (int code = 1; code <= 33; ++code) {
    EXPECT_EQ(PushKeyCode(static_cast<uint8_t>(code)), code <= 32) << code;
  }
  for (int code = 1; code <= 32; ++code) EXPECT_EQ(ReadKey(), code);
  EXPECT_FALSE(KeyPressed());
}

// The window shows a picture that has stood for a while at a poll, whether or not a key waits.
TEST_F(EventLoop, APollWithAKeyWaitingIsAPollPointAsInTheWindow) {
  WatchedDisplay& display = StartWith("key a");
  OpenGraphics();
  Delay(100);
  const size_t framesBefore = display.shown.size();
  RequestRedraw();
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(display.shown.size(), framesBefore + 1);
}

TEST_F(EventLoop, EachHueOfAQuickRunOfBackgroundChangesGetsAFrameOfItsOwn) {
  WatchedDisplay& display = StartWith("");
  OpenGraphics();
  Delay(100);
  display.shown.clear();
  for (int hue : {4, 0, 14, 0}) SetBkColor(hue);
  Delay(200);
  std::vector<int> hues;
  for (const ShownFrame& frame : display.shown) hues.push_back(frame.hue);
  EXPECT_EQ(hues, (std::vector<int>{4, 0, 14, 0}));
}

// 267 ms on, 267 ms off, as a PC's text screen blinks; a frame for every change, on time to
// within a frame.
TEST_F(EventLoop, BlinkingTextChangesAboutFourTimesASecond) {
  WatchedDisplay& display = StartWith("wait 3000\nkey a");
  TextColor(128 + 4);
  Write("blinkt");
  EXPECT_EQ(ReadKey(), 'a');
  ASSERT_GE(display.shown.size(), 10u);
  for (size_t k = 1; k < display.shown.size(); ++k) {
    const ShownFrame& before = display.shown[k - 1];
    const ShownFrame& frame = display.shown[k];
    EXPECT_NE(frame.blinkOn, before.blinkOn) << k;
    const auto gap = std::chrono::duration_cast<milliseconds>(frame.at - before.at).count();
    EXPECT_NEAR(static_cast<double>(gap), 267.0, 17.0) << "frame " << k;
  }
}

// A display whose frames take longer than the program's waits: a frame that would overrun a wait
// is put off, but a picture still comes at least every other frame's time.
TEST_F(EventLoop, AFrameIsPutOffPastShortWaitsByNoMoreThanAFramesTime) {
  constexpr nanoseconds kFrameTakes = milliseconds(5);
  WatchedDisplay& display = StartWith("", kFrameTakes);
  OpenGraphics();
  for (int step = 0; step < 400; ++step) {
    SetFillStyle(kSolidFill, 1 + step % 15);
    Bar(0, 0, 9, 9);
    Delay(1);
  }
  ASSERT_GE(display.shown.size(), 2u);
  const nanoseconds end = display.Time().time_since_epoch();
  const nanoseconds limit = 2 * nanoseconds(16'666'667) + kFrameTakes;
  for (size_t k = 1; k < display.shown.size(); ++k) {
    EXPECT_LE(display.shown[k].at - display.shown[k - 1].at, limit) << "frame " << k;
  }
  EXPECT_LE(end - display.shown.back().at, limit);
}

// A pause of half a second at the program's first wait, as a Pause key or a minimised window
// would make it: over the backend's next few waits, or begun and ended while it handles the
// events of one (a window minimised and brought back at once).
class PausingDisplay : public test_support::ScriptBoundBackend {
 public:
  PausingDisplay(HeadlessOptions options, bool withinOneWait)
      : ScriptBoundBackend(std::move(options)), withinOneWait_(withinOneWait) {}
  void WaitForEvent(Clock::time_point until, WaitingIn waiting) override {
    if (!paused_ && waiting == WaitingIn::kDelay) {
      paused_ = true;
      HoldProgram(true);
      resumeAt_ = Time() + milliseconds(500);
      if (withinOneWait_) {
        ScriptBoundBackend::WaitForEvent(resumeAt_, waiting);
        HoldProgram(false);
      }
    }
    if (ProgramHeld()) {
      if (Time() >= resumeAt_) HoldProgram(false);
      until = std::min(until, resumeAt_);
    }
    ScriptBoundBackend::WaitForEvent(until, waiting);
  }

 private:
  bool withinOneWait_;
  bool paused_ = false;
  Clock::time_point resumeAt_{};
};

class HeldProgram : public EventLoop, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldProgram, StandsStillAndItsClockLeavesTheHeldTimeOut) {
  ResetPlatformState();
  auto backend = std::make_unique<PausingDisplay>(HeadlessOptions{}, GetParam());
  PausingDisplay& display = *backend;
  InstallBackend(std::move(backend));
  uint16_t hour, minute, second, hundredths;
  GetTime(hour, minute, second, hundredths);
  const int before = second * 100 + hundredths;
  Delay(100);
  GetTime(hour, minute, second, hundredths);
  EXPECT_EQ(second * 100 + hundredths - before, 10);
  EXPECT_EQ(display.ElapsedMilliseconds(), 600u);
}

INSTANTIATE_TEST_SUITE_P(OverWaitsOrWithinOne, HeldProgram, ::testing::Bool());

}  // namespace
}  // namespace platform
