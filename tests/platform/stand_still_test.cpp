/*
 * Checks the clock that measures how long a program is held, by a pause or by an unseen display,
 * with made-up time points passed in so that nothing has to sleep.
 */
#include "platform/stand_still.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using std::chrono::seconds;
using TimePoint = StandStill::Clock::time_point;

TEST(StandStill, APauseHoldsUntilTheNextKeyWhichItTakes) {
  StandStill still;
  const TimePoint start{seconds(100)};
  EXPECT_FALSE(still.EndsPause(start)) << "a key without a pause is the program's";
  still.Pause(start);
  EXPECT_TRUE(still.Holding());
  EXPECT_EQ(still.HeldSoFar(start + seconds(2)), seconds(2));
  EXPECT_TRUE(still.EndsPause(start + seconds(3)));
  EXPECT_FALSE(still.Holding());
  EXPECT_FALSE(still.EndsPause(start + seconds(4))) << "only the first key after Pause";
  EXPECT_EQ(still.HeldSoFar(start + seconds(10)), seconds(3));
}

// A pause and an unseen display overlapping count their time once, and the program goes on
// only when both are over.
TEST(StandStill, PauseAndUnseenDisplayOverlapping) {
  StandStill still;
  const TimePoint start{seconds(100)};
  still.SetUnseen(true, start);
  still.Pause(start + seconds(1));
  still.SetUnseen(false, start + seconds(2));
  EXPECT_TRUE(still.Holding()) << "still paused";
  still.EndsPause(start + seconds(5));
  EXPECT_FALSE(still.Holding());
  still.SetUnseen(true, start + seconds(6));
  still.SetUnseen(false, start + seconds(8));
  // 0 to 5 s is one stretch and 6 to 8 s another, so 5 + 2 = 7; adding up both causes separately
  // would give 2 + 4 + 2 = 8.
  EXPECT_EQ(still.HeldSoFar(start + seconds(20)), seconds(7));
}

}  // namespace
}  // namespace platform
