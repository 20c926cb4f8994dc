// When a display may show the screen: never between two drawing steps of a program that polls,
// always at a wait, and within a frame for a program that never waits.
#include "platform/screen_timeline.h"

#include <gtest/gtest.h>

#include "platform/graph.h"
#include "tests/support/fresh_platform.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

class ScreenTimelineTest : public FreshPlatform {
 protected:
  void SetUp() override {
    FreshPlatform::SetUp();
    OpenGraphics();
  }
  void Draw() { Line(1, 1, 2, 1); }
};

TEST_F(ScreenTimelineTest, APollBetweenTwoDrawingStepsShowsNothing) {
  EXPECT_TRUE(ScreenMayBeShown(ShowPoint::kWait, milliseconds(0)));
  Draw();  // a piece erased after a key ...
  EXPECT_FALSE(ScreenMayBeShown(ShowPoint::kPoll, milliseconds(0)));
  Draw();  // ... and drawn again before the wait
  EXPECT_TRUE(ScreenMayBeShown(ShowPoint::kWait, milliseconds(0)));
  // Polling a screen that stays as it is shows it, once it has stood for a moment.
  EXPECT_FALSE(ScreenMayBeShown(ShowPoint::kPoll, milliseconds(1)));
  EXPECT_TRUE(ScreenMayBeShown(ShowPoint::kPoll, milliseconds(4)));
  Draw();
  EXPECT_FALSE(ScreenMayBeShown(ShowPoint::kPoll, milliseconds(5)));
  EXPECT_FALSE(ScreenMayBeShown(ShowPoint::kPoll, milliseconds(5)))
      << "two polls without drawing between them: an extended key's 0 read and ignored";
  EXPECT_TRUE(ScreenMayBeShown(ShowPoint::kPoll, milliseconds(9)));
}

TEST_F(ScreenTimelineTest, AProgramThatNeverWaitsIsShownWithinAFrame) {
  EXPECT_TRUE(ScreenMayBeShown(ShowPoint::kWait, milliseconds(0)));
  int shown = 0;
  milliseconds firstShownAt{-1};
  for (int ms = 0; ms < 100; ++ms) {
    Draw();
    if (ScreenMayBeShown(ShowPoint::kPoll, milliseconds(ms))) {
      if (shown++ == 0) firstShownAt = milliseconds(ms);
    }
  }
  EXPECT_GE(firstShownAt.count(), 0);
  EXPECT_LE(firstShownAt, milliseconds(17));
  EXPECT_GE(shown, 5);  // about one a frame over 100 ms
  EXPECT_LE(shown, 6);
}

TEST_F(ScreenTimelineTest, EachHueOfAFlashGetsAFrameAndTheRunIsBounded) {
  for (int hue = 15; hue >= 0; --hue) SetBkColor(hue);
  for (int hue = 15; hue >= 0; --hue) EXPECT_EQ(TakeFrameBackgroundHue(), hue);
  EXPECT_FALSE(BackgroundHuesWaiting());
  for (int i = 0; i < 1000; ++i) SetBkColor(i % 16);
  int frames = 0;
  while (BackgroundHuesWaiting()) {
    TakeFrameBackgroundHue();
    ++frames;
  }
  EXPECT_EQ(frames, 64);  // old news are dropped, not shown for seconds
}

}  // namespace
}  // namespace platform
