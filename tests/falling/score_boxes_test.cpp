// The score and lines boxes the round shows before every piece: the lines box is passed over
// while it shows its count still, so whatever was drawn into it since must bring it back.
#include <string>
#include <vector>

#include "falling/round.h"
#include "gtest/gtest.h"
#include "platform/graph.h"
#include "tests/support/screen_fixture.h"

namespace {

using falling::RoundResult;

class ScoreBoxes : public shape_test::ScreenTest {};

// The boxes as plain Bars and texts give them, `dx` pixels to the right of their place.
void DrawBoxesMoved(int dx, const RoundResult& result) {
  platform::SetFillStyle(platform::kSolidFill, 15);
  platform::Bar(28 + dx, 146, 160 + dx, 160);
  platform::Bar(28 + dx, 166, 160 + dx, 180);
  platform::SetColor(0);
  platform::OutTextXY(30 + dx, 150, "Score:" + std::to_string(result.score));
  platform::OutTextXY(30 + dx, 170, "Lines:" + std::to_string(result.lines));
}

// Whether the boxes at their place show `result`, against the boxes drawn beside them (and
// blackened again).
::testing::AssertionResult BoxesShow(const RoundResult& result) {
  constexpr int kBeside = 300;
  DrawBoxesMoved(kBeside, result);
  ::testing::AssertionResult same = ::testing::AssertionSuccess();
  for (int y = 146; y <= 180 && same; ++y) {
    if (y > 160 && y < 166) continue;  // between the boxes
    for (int x = 28; x <= 160 && same; ++x) {
      if (platform::GetPixel(x, y) != platform::GetPixel(x + kBeside, y)) {
        same = ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
      }
    }
  }
  platform::SetFillStyle(platform::kSolidFill, 0);
  platform::Bar(28 + kBeside, 146, 160 + kBeside, 180);
  return same;
}

TEST_F(ScoreBoxes, ShowTheRoundsCountsWhateverWasDrawnIntoThemSince) {
  struct Step {
    const char* name;
    void (*drawSince)();
    RoundResult result;
  };
  const std::vector<Step> steps = {
      {"the first piece", [] {}, {0, 0}},
      {"another score", [] {}, {40, 0}},
      {"the same again", [] {}, {40, 0}},
      {"a bar into the lines box",
       [] {
         platform::SetFillStyle(platform::kSolidFill, 4);
         platform::Bar(100, 170, 110, 175);
       },
       {80, 0}},
      {"a line across it",
       [] {
         platform::SetColor(2);
         platform::Line(0, 172, 639, 172);
       },
       {120, 0}},
      {"a text over it",
       [] {
         platform::SetColor(5);
         platform::OutTextXY(40, 168, "XX");
       },
       {160, 0}},
      {"a path through it",
       [] {
         platform::SetColor(6);
         platform::Polyline(std::vector<platform::PathPoint>{{150, 100}, {150, 200}});
       },
       {200, 0}},
      {"bars into it",
       [] {
         platform::SetFillStyle(platform::kSolidFill, 9);
         platform::Bars(std::vector<platform::BarBounds>{{30, 178, 40, 190}});
       },
       {240, 0}},
      {"a clear", [] { platform::ClearDevice(); }, {280, 0}},
      {"a new count", [] {}, {320, 1}},
      {"a new graphics mode", [] { platform::SetGraphMode(platform::GetGraphMode()); }, {360, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.drawSince();
    falling::ShowScoreBoxes(step.result);
    EXPECT_TRUE(BoxesShow(step.result));
  }
}

}  // namespace
