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
#include "platform/video.h"
#include "tests/support/screen_fixture.h"

namespace {

using fivefall::Catalogue;
using fivefall::kPieceCount;
using shape::Point;
using shape_test::LitPixels;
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

TEST_F(FivefallCatalogue, ShownPiecesStandAtTheirPlacesInTheirColours) {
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
  for (int n = 1; n <= kPieceCount; ++n) {
    const auto [dx, dy] = fivefall::kDisplayOffsets[n - 1];
    for (const Point& c : cat_[n].cells) {
      EXPECT_EQ(platform::GetPixel(c.x + dx, c.y + dy), n) << "piece " << n;
    }
  }
  EXPECT_EQ(LitPixels(), kPieceCount * 5 * 13 * 13);  // no two pieces overlap, nothing else
  EXPECT_EQ(platform::GetColor(), 15);
}

TEST_F(FivefallCatalogue, ShowingTwiceDrawsTheSamePictureAndLeavesThePiecesWhereTheyWere) {
  std::vector<Points> outlines;
  for (int n = 1; n <= kPieceCount; ++n) outlines.push_back(OutlinePoints(cat_[n]));
  const Catalogue before = cat_;

  fivefall::ShowCatalogue(cat_);
  const auto firstPicture = platform::Video().pixels;
  platform::ClearDevice();
  fivefall::ShowCatalogue(cat_);
  EXPECT_TRUE(platform::Video().pixels == firstPicture);

  for (int n = 1; n <= kPieceCount; ++n) {
    SCOPED_TRACE("piece " + std::to_string(n));
    EXPECT_EQ(cat_[n].pivot, before[n].pivot);
    EXPECT_EQ(cat_[n].handle, before[n].handle);
    EXPECT_EQ(cat_[n].cells, before[n].cells);
    EXPECT_EQ(cat_[n].outline, before[n].outline);  // moved in place, not copied
    EXPECT_EQ(OutlinePoints(cat_[n]), outlines[n - 1]);
  }
}

TEST_F(FivefallCatalogue, DrawCatalogueFillsPieceNInColourNAndEndsInWhite) {
  for (int n = 1; n <= kPieceCount; ++n) {
    platform::ClearDevice();
    platform::SetColor(0);
    fivefall::DrawCatalogue(cat_, n, n);
    for (const Point& c : cat_[n].cells) EXPECT_EQ(platform::GetPixel(c.x, c.y), n);
    EXPECT_EQ(LitPixels(), 5 * 13 * 13) << "piece " << n;
    EXPECT_EQ(platform::GetColor(), 15);
  }
  platform::ClearDevice();
  platform::SetColor(3);
  fivefall::DrawCatalogue(cat_, 5, 4);
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(platform::GetColor(), 15);
}

}  // namespace
