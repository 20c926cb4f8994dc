// Quintolin's twelve pieces: their own pivots and handles, their places on the screen and their
// drawing as 19 x 19 squares.
#include "quintolin/catalogue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/graph.h"
#include "tests/support/screen_fixture.h"

namespace {

using quintolin::Catalogue;
using quintolin::kPieceCount;
using shape::Point;
using shape_test::LitPixels;
using shape_test::OutlinePoints;
using Points = std::vector<Point>;

// The falling games' touch-up reads the rows of a 14-pixel lattice; on Quintolin's 20-pixel one
// it would quietly test the wrong pixels, so it must not compile there.
template <typename S>
concept CanTouchUp = requires(const S& s) {
  shape::TouchUpAbove(s);
};
static_assert(!CanTouchUp<quintolin::Shape>);
static_assert(CanTouchUp<shape::Shape<5>>);

class QuintolinCatalogue : public shape_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    quintolin::BuildCatalogue(cat_);
  }
  Catalogue cat_;
};

struct PivotAndHandle {
  int piece;
  Point pivot;
  Point handle;
};

TEST_F(QuintolinCatalogue, PivotsAndHandlesAreThisGamesOwn) {
  // Pieces 2, 4 and 5 turn about other points than in the falling game with the same shapes,
  // and 4 and 5 are held elsewhere.
  const PivotAndHandle expected[] = {
      {1, {10, 50}, {10, 50}},  {2, {40, 40}, {10, 10}},  {3, {30, 30}, {30, 30}},
      {4, {30, 30}, {30, 30}},  {5, {30, 10}, {30, 10}},  {6, {30, 30}, {30, 30}},
      {7, {30, 30}, {30, 30}},  {8, {30, 30}, {30, 10}},  {9, {30, 10}, {30, 10}},
      {10, {30, 30}, {50, 50}}, {11, {30, 30}, {30, 30}}, {12, {30, 10}, {30, 30}},
  };
  for (const PivotAndHandle& row : expected) {
    SCOPED_TRACE("piece " + std::to_string(row.piece));
    const quintolin::Shape& piece = cat_[row.piece];
    EXPECT_EQ(piece.pivot, row.pivot);
    EXPECT_EQ(piece.handle, row.handle);
    // The cursor lands on the handle after a put-down, so it must lie on one of the cells.
    EXPECT_NE(std::find(piece.cells.begin(), piece.cells.end(), piece.handle), piece.cells.end());
  }
}

TEST_F(QuintolinCatalogue, OutlinesReadBackwardsFromTheirPushOrder) {
  EXPECT_EQ(OutlinePoints(cat_[1]), (Points{{0, 0}, {0, 100}, {20, 100}, {20, 0}, {0, 0}}));
  EXPECT_EQ(OutlinePoints(cat_[10]),
            (Points{{40, 0}, {40, 40}, {0, 40}, {0, 60}, {60, 60}, {60, 0}, {40, 0}}));
  EXPECT_EQ(cat_[3].cells,
            (std::array<Point, 5>{{{30, 10}, {50, 30}, {30, 50}, {10, 30}, {30, 30}}}));
  EXPECT_TRUE(shape::OutlineEmpty(cat_[0]));
}

TEST_F(QuintolinCatalogue, PlacedPiecesStandAtTheirOffsetsAndDoNotMeet) {
  quintolin::PlacePieces(cat_);
  for (int n = 1; n <= kPieceCount; ++n) {
    const auto [dx, dy] = quintolin::kDisplayOffsets[n - 1];
    int left = 1000;
    int top = 1000;
    for (const Point& p : OutlinePoints(cat_[n])) {
      left = std::min<int>(left, p.x);
      top = std::min<int>(top, p.y);
    }
    EXPECT_EQ(left, dx) << "piece " << n;
    EXPECT_EQ(top, dy) << "piece " << n;
  }
  // Two lattice squares meet when they share so much as a corner.
  for (int a = 1; a <= kPieceCount; ++a) {
    for (int b = a + 1; b <= kPieceCount; ++b) {
      for (const Point& p : cat_[a].cells) {
        for (const Point& q : cat_[b].cells) {
          EXPECT_GT(std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)), quintolin::kLattice)
              << "pieces " << a << " and " << b << " meet";
        }
      }
    }
  }
}

TEST_F(QuintolinCatalogue, DrawCatalogueFillsNineteenPixelSquaresWithAGapBetween) {
  quintolin::PlacePieces(cat_);
  platform::SetColor(3);
  quintolin::DrawCatalogue(cat_, 1, kPieceCount);
  EXPECT_EQ(platform::GetColor(), 15);
  int filled = 0;
  for (int n = 1; n <= kPieceCount; ++n) {
    for (const Point& c : cat_[n].cells) {
      SCOPED_TRACE("piece " + std::to_string(n) + " cell (" + std::to_string(c.x) + ", " +
                   std::to_string(c.y) + ")");
      EXPECT_EQ(platform::GetPixel(c.x - 9, c.y - 9), n);
      EXPECT_EQ(platform::GetPixel(c.x + 9, c.y + 9), n);
      // The grid lines around every square stay background, between neighbours too.
      EXPECT_EQ(platform::GetPixel(c.x + 10, c.y), 0);
      EXPECT_EQ(platform::GetPixel(c.x, c.y - 10), 0);
      filled += 19 * 19;
    }
  }
  EXPECT_EQ(LitPixels(), filled);
}

TEST_F(QuintolinCatalogue, AnEmptyRangeOnlySetsWhite) {
  quintolin::PlacePieces(cat_);
  for (const auto& [first, last] : {std::pair{1, 0}, std::pair{13, 12}}) {
    platform::SetColor(3);
    quintolin::DrawCatalogue(cat_, first, last);
    EXPECT_EQ(platform::GetColor(), 15) << first << ".." << last;
    EXPECT_EQ(LitPixels(), 0) << first << ".." << last;
  }
}

}  // namespace
