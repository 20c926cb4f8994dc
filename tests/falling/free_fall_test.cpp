// A dropped piece's fall worked out before its first step gives the steps the probe one step at a
// time gives: every piece of both games, turned every way, over a screen strewn with bars, from
// above the top to the bottom edge and at both side edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "falling/falling_pieces.h"
#include "fivefall/catalogue.h"
#include "platform/graph.h"
#include "shape/shape.h"
#include "sixfall/catalogue.h"
#include "tests/support/screen_fixture.h"

namespace {

class FreeFallTest : public shape_test::ScreenTest {
 protected:
  // Bars of every size in a few colours, with black between them.
  void StrewBars(uint32_t seed) {
    std::mt19937 random(seed);
    platform::ClearDevice();
    for (int bar = 0; bar < 40; ++bar) {
      const int x = static_cast<int>(random() % platform::kScreenWidth);
      const int y = static_cast<int>(random() % platform::kScreenHeight);
      const int width = static_cast<int>(random() % 60);
      const int height = static_cast<int>(random() % 30);
      platform::SetFillStyle(platform::kSolidFill, static_cast<int>(1 + random() % 15));
      platform::Bar(x, y, x + width, y + height);
    }
  }

  template <typename S>
  static int StepByStep(S s) {
    int steps = 0;
    while (falling::CellsFreeOnScreen(s)) {
      shape::MoveCells(s, 0, falling::kFallStep);
      ++steps;
    }
    return steps;
  }

  template <typename Catalogue>
  void CheckEveryPiece(Catalogue& catalogue) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      StrewBars(seed);
      for (size_t number = 1; number < catalogue.size(); ++number) {
        auto piece = catalogue[number];
        for (int turn = 0; turn < 4; ++turn) {
          shape::RotateShape(piece);
          for (int x = -20; x <= platform::kScreenWidth + 20; x += 33) {
            for (int y = -60; y <= platform::kScreenHeight; y += 41) {
              auto placed = piece;
              shape::MoveCells(placed, x - placed.pivot.x, y - placed.pivot.y);
              ASSERT_EQ(falling::FreeFallSteps(placed), StepByStep(placed))
                  << "piece " << number << " turned " << turn << " at " << x << "," << y
                  << " over bars " << seed;
            }
          }
        }
      }
    }
  }
};

TEST_F(FreeFallTest, EveryPieceFallsAsFarAsItsStepsOneByOne) {
  sixfall::Catalogue sixfall{};
  sixfall::BuildCatalogue(sixfall);
  CheckEveryPiece(sixfall);
  fivefall::Catalogue fivefall{};
  fivefall::BuildCatalogue(fivefall);
  CheckEveryPiece(fivefall);
}

}  // namespace
