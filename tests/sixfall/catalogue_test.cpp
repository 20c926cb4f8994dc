// The 34 six-cell pieces: as tabled, their colours, task-screen places and storage. What every
// catalogue keeps (outlines, cells, pivots, no two pieces alike) is checked for all games alike.
#include "sixfall/catalogue.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/graph.h"
#include "platform/heap.h"
#include "tests/support/screen_fixture.h"

namespace {

using shape::Point;
using shape_test::OutlinePoints;
using sixfall::Catalogue;
using sixfall::kPieceCount;
using Points = std::vector<Point>;

std::set<std::pair<int, int>> CellSet(const sixfall::Shape& piece) {
  std::set<std::pair<int, int>> cells;
  for (const Point& c : piece.cells) cells.insert({c.x, c.y});
  return cells;
}

class CataloguePiece : public shape_test::ScreenTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sixfall::BuildCatalogue(cat_);
  }
  const sixfall::Shape& piece() const { return cat_[GetParam()]; }

  Catalogue cat_;
};

TEST_P(CataloguePiece, ColourIsItsNumberExceptSixteenAndThirtyTwo) {
  const int n = GetParam();
  const int expected = n == 16 ? 11 : n == 32 ? 22 : n;
  EXPECT_EQ(sixfall::PieceColor(n), expected);
  EXPECT_NE(sixfall::PieceColor(n) % 16, 0) << "a piece must never show as the background";
}

INSTANTIATE_TEST_SUITE_P(AllPieces, CataloguePiece, ::testing::Range(1, kPieceCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Piece" + std::to_string(info.param);
                         });

class CatalogueTest : public shape_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sixfall::BuildCatalogue(cat_);
  }
  Catalogue cat_;
};

TEST_F(CatalogueTest, PiecesAreBuiltAsTabled) {
  EXPECT_EQ(OutlinePoints(cat_[1]), (Points{{0, 0}, {0, 84}, {14, 84}, {14, 0}, {0, 0}}));
  EXPECT_EQ(cat_[4].pivot, (Point{14, 14}));
  EXPECT_EQ(cat_[4].cells,
            (std::array<Point, 6>{{{7, 7}, {21, 7}, {21, 21}, {7, 35}, {7, 21}, {21, 35}}}));
  EXPECT_EQ(cat_[5].handle, (Point{35, 21}));
  // Piece 10 turns about the centre of an empty square of its bounding box.
  EXPECT_EQ(cat_[10].pivot, (Point{21, 21}));
  EXPECT_EQ(CellSet(cat_[10]).count({21, 21}), 0u);
  EXPECT_EQ(OutlinePoints(cat_[34]), (Points{{0, 0},
                                             {0, 42},
                                             {14, 42},
                                             {14, 28},
                                             {28, 28},
                                             {28, 42},
                                             {42, 42},
                                             {42, 14},
                                             {14, 14},
                                             {14, 0},
                                             {0, 0}}));
  EXPECT_TRUE(shape::OutlineEmpty(cat_[0]));
}

// Every piece at its place in its colour, alone on the screen, is checked for every game alike
// (tests/shape); here what only Sixfall's task screen shows.
TEST_F(CatalogueTest, TaskScreenShowsTheBarExactlyAndThePiecesOfOtherColours) {
  sixfall::ShowCatalogue(cat_);
  // The straight bar fills the squares centred at (27, 27), (27, 41), ..., (27, 97).
  for (int y = 21; y <= 103; ++y) {
    for (int x = 19; x <= 35; ++x) {
      const bool inSquare = x >= 21 && x <= 33 && (y - 21) % 14 <= 12;
      ASSERT_EQ(platform::GetPixel(x, y), inSquare ? 1 : 0) << "(" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(platform::GetPixel(80 + 7, 330 + 7), 11);   // piece 16
  EXPECT_EQ(platform::GetPixel(390 + 7, 380 + 21), 6);  // piece 32, colour 22
  EXPECT_EQ(platform::GetPixel(20 + 7, 400 + 7), 1);    // piece 17 looks like piece 1
}

TEST_F(CatalogueTest, DrawCatalogueLeavesTheFillSettingAtTheLastPiecesColour) {
  sixfall::DrawCatalogue(cat_, 32, 32);
  EXPECT_EQ(platform::GetPixel(7, 21), 6);
  EXPECT_EQ(platform::GetColor(), 15);
  platform::Bar(600, 400, 600, 400);
  EXPECT_EQ(platform::GetPixel(600, 400), 6);
}

TEST_F(CatalogueTest, PerPieceReleaseKeepsTheCatalogueOutlines) {
  std::vector<Points> outlines;
  for (int n = 1; n <= kPieceCount; ++n) outlines.push_back(OutlinePoints(cat_[n]));
  sixfall::Shape current;
  sixfall::Shape trial;
  for (int piece = 0; piece < 20; ++piece) {
    const platform::HeapMark mark = platform::Mark();
    shape::CopyShape(current, cat_[piece % kPieceCount + 1]);
    shape::MoveShape(current, 266, 22);
    for (int step = 0; step < 40; ++step) {
      shape::CopyShape(trial, current);
      shape::MoveShape(trial, 0, 7);
      shape::RotateShape(trial);
      shape::CopyShape(current, trial);
    }
    platform::Release(mark);
    EXPECT_EQ(platform::HeapUsed(), mark.used);
  }
  // After the releases the copies' blocks were handed out again; the catalogue's were not.
  for (int n = 1; n <= kPieceCount; ++n) EXPECT_EQ(OutlinePoints(cat_[n]), outlines[n - 1]);
  sixfall::ShowCatalogue(cat_);
  EXPECT_EQ(platform::GetPixel(27, 97), 1);
}

}  // namespace
