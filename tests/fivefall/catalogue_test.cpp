// The twelve five-cell pieces: what the table says of them, their colours and their places on
// the task and statistics screens.
#include "fivefall/catalogue.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/graph.h"
#include "tests/support/screen_fixture.h"

namespace {

using fivefall::Catalogue;
using shape::Point;
using shape_test::OutlinePoints;
using Points = std::vector<Point>;

class FivefallCatalogue : public shape_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    fivefall::BuildCatalogue(cat_);
  }
  Catalogue cat_;
};

bool HasCell(const fivefall::Shape& piece, Point p) {
  return std::find(piece.cells.begin(), piece.cells.end(), p) != piece.cells.end();
}

TEST_F(FivefallCatalogue, PiecesAreBuiltAsTabled) {
  EXPECT_EQ(OutlinePoints(cat_[1]), (Points{{0, 0}, {0, 70}, {14, 70}, {14, 0}, {0, 0}}));
  // The speed check falls with piece 4.
  EXPECT_EQ(cat_[4].pivot, (Point{14, 14}));
  EXPECT_EQ(cat_[4].cells, (std::array<Point, 5>{{{7, 7}, {21, 7}, {21, 21}, {7, 35}, {7, 21}}}));
  EXPECT_EQ(cat_[8].handle, (Point{21, 7}));
  // Pieces 10 and 12 turn about the centre of an empty square of their bounding box.
  EXPECT_EQ(cat_[10].pivot, (Point{21, 21}));
  EXPECT_FALSE(HasCell(cat_[10], cat_[10].pivot));
  EXPECT_EQ(cat_[12].pivot, (Point{21, 7}));
  EXPECT_FALSE(HasCell(cat_[12], cat_[12].pivot));
  EXPECT_EQ(
      OutlinePoints(cat_[12]),
      (Points{{0, 0}, {0, 28}, {42, 28}, {42, 0}, {28, 0}, {28, 14}, {14, 14}, {14, 0}, {0, 0}}));
  EXPECT_TRUE(shape::OutlineEmpty(cat_[0]));
}

// Every piece at its place in its colour, alone on the screen, showing twice alike and drawing
// piece by piece are checked for every game alike (tests/shape); here Fivefall's own piece 12.
TEST_F(FivefallCatalogue, ShownPieceTwelveHasItsGapBetweenTheUpperCells) {
  fivefall::ShowCatalogue(cat_);
  // Piece 12: two upper cells with a gap, three lower cells.
  const Points squares = {{27, 147}, {55, 147}, {27, 161}, {41, 161}, {55, 161}};
  for (int y = 138; y <= 170; ++y) {
    for (int x = 18; x <= 64; ++x) {
      const bool inSquare = std::any_of(squares.begin(), squares.end(), [&](Point c) {
        return std::abs(x - c.x) <= 6 && std::abs(y - c.y) <= 6;
      });
      ASSERT_EQ(platform::GetPixel(x, y), inSquare ? 12 : 0) << "(" << x << ", " << y << ")";
    }
  }
}

}  // namespace
