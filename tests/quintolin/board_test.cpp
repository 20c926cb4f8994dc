// The boards: every piece tripled, boards 1 and 2 turned, all placed clear of the small pieces.
#include "quintolin/board.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "quintolin/catalogue.h"
#include "tests/support/screen_fixture.h"

namespace {

using quintolin::Catalogue;
using quintolin::kPieceCount;
using shape::Point;
using shape_test::OutlinePoints;
using Points = std::vector<Point>;

// origin_ keeps the pieces unplaced, as BuildCatalogue leaves them, and every board is made from
// it. The base SetUp runs first, before the catalogue is built.
class QuintolinBoard : public shape_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    quintolin::BuildCatalogue(origin_);
  }
  quintolin::Shape Board(int choice) {
    quintolin::Shape board;
    quintolin::MakeBoard(origin_, choice, board);
    return board;
  }
  Catalogue origin_;
};

// Piece 1 is 20 x 100 in the catalogue; tripled it is 60 x 300, and turned it lies 300 wide and 60
// high. The outline is closed, so its first point comes again at the end.
TEST_F(QuintolinBoard, BoardOneLiesAlongTheScreen) {
  EXPECT_EQ(OutlinePoints(Board(1)),
            (Points{{120, 360}, {120, 300}, {420, 300}, {420, 360}, {120, 360}}));
}

// In tripled cells of 60 pixels this is four along the bottom, from x 200 to 440, and one above
// the left end.
TEST_F(QuintolinBoard, BoardTwoHasItsLongArmAlongTheBottom) {
  EXPECT_EQ(
      OutlinePoints(Board(2)),
      (Points{{200, 380}, {200, 260}, {260, 260}, {260, 320}, {440, 320}, {440, 380}, {200, 380}}));
}

TEST_F(QuintolinBoard, BoardThreeIsTheCrossWithArmsThreeCellsWide) {
  EXPECT_EQ(OutlinePoints(Board(3)), (Points{{240, 240},
                                             {300, 240},
                                             {300, 180},
                                             {360, 180},
                                             {360, 240},
                                             {420, 240},
                                             {420, 300},
                                             {360, 300},
                                             {360, 360},
                                             {300, 360},
                                             {300, 300},
                                             {240, 300},
                                             {240, 240}}));
}

// The defaulted comparison lets one EXPECT_EQ check all four edges.
struct Area {
  int left, right, top, bottom;
  friend bool operator==(const Area&, const Area&) = default;
};

Area AreaOf(const quintolin::Shape& board) {
  // The limits start inside out, so the first point replaces all four. An empty outline would
  // leave them as they are and match no expected area.
  Area area{1000, -1000, 1000, -1000};
  for (const Point& p : OutlinePoints(board)) {
    area.left = std::min<int>(area.left, p.x);
    area.right = std::max<int>(area.right, p.x);
    area.top = std::min<int>(area.top, p.y);
    area.bottom = std::max<int>(area.bottom, p.y);
  }
  return area;
}

TEST_F(QuintolinBoard, EveryBoardCoversItsAreaAndMeetsNoPlacedPiece) {
  const Area expected[kPieceCount] = {
      {120, 420, 300, 360}, {200, 440, 260, 380}, {240, 420, 180, 360}, {240, 360, 180, 360},
      {240, 480, 180, 300}, {240, 420, 180, 360}, {240, 420, 180, 360}, {240, 420, 180, 360},
      {240, 480, 180, 300}, {240, 420, 180, 360}, {240, 420, 180, 360}, {240, 420, 180, 300},
  };
  // A second catalogue is placed for display, because PlacePieces moves the pieces and the boards
  // must still be made from the unplaced ones in origin_.
  Catalogue display;
  quintolin::BuildCatalogue(display);
  quintolin::PlacePieces(display);
  for (int choice = 1; choice <= kPieceCount; ++choice) {
    SCOPED_TRACE("board " + std::to_string(choice));
    const Area area = AreaOf(Board(choice));
    // Choices count from 1 and the table from 0.
    EXPECT_EQ(area, expected[choice - 1]);
    for (int n = 1; n <= kPieceCount; ++n) {
      // Each cell is the centre of a 20-pixel square, hence the 10 on every side. The comparisons
      // are strict, so touching counts as meeting: left of board 1, whose edge is at 120, a centre
      // at x = 109 is apart but one at 110 is not. The area is the rectangle around the outline,
      // so a piece in the empty corner of a cross would fail too.
      for (const Point& c : display[n].cells) {
        // The cell's lattice square, edges included, lies wholly beside the area.
        const bool apart = c.x + 10 < area.left || c.x - 10 > area.right || c.y + 10 < area.top ||
                           c.y - 10 > area.bottom;
        EXPECT_TRUE(apart) << "piece " << n;
      }
    }
  }
}

}  // namespace
