// Outlines and filled cells on the screen, and the pixel probes that decide where a piece fits.
#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/graph.h"
#include "shape/shape.h"
#include "tests/support/screen_fixture.h"

namespace {

using shape::Point;
using Sixfall = shape::Shape<6>;
using Quintolin = shape::Shape<5, 9>;
using shape_test::LitPixels;
using shape_test::PushAll;

// Places shapes at known coordinates, draws or probes them and compares single pixels and the
// count of lit ones with what the geometry demands. Rectangle and ExpectRectangleDrawn serve the
// outline tests; CellsAt and Plot set up cells and obstacles for CellsFree and TouchUpAbove.
// Drawing colour, background and fill style are state shared with the platform, so tests set what
// they depend on before the call and several check what the call leaves behind.
class ShapeDrawing : public shape_test::ScreenTest {};

// The 14 x 84 rectangle (list (0, 0), (0, 84), (14, 84), (14, 0), (0, 0)) moved to (100, 50).
Sixfall Rectangle() {
  Sixfall s;
  PushAll(s, {{0, 0}, {14, 0}, {14, 84}, {0, 84}, {0, 0}});
  // Shifts every corner by the offset, so the border runs from (100, 50) to (114, 134), the limits
  // OnRectangleBorder uses.
  shape::MoveShape(s, 100, 50);
  return s;
}

bool OnRectangleBorder(int x, int y) {
  const bool insideBox = x >= 100 && x <= 114 && y >= 50 && y <= 134;
  return insideBox && (x == 100 || x == 114 || y == 50 || y == 134);
}

// Every pixel of the rectangle's border shows `color` and nothing else is lit.
void ExpectRectangleDrawn(int color) {
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const int expected = OnRectangleBorder(x, y) ? color : 0;
      if (platform::GetPixel(x, y) != expected) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << platform::GetPixel(x, y)
                      << ", expected " << expected;
        // Stops at the first wrong pixel; a misplaced outline would otherwise report a great many.
        return;
      }
    }
  }
}

// A shape whose cells all stand far to the right in an empty part of the screen, with cell 1
// replaced where a test wants it.
Sixfall CellsAt(std::vector<Point> first) {
  Sixfall s;
  // Two rows of three: i = 4 stands at (514, 113). The heights 99 and 113 are no multiples of 14,
  // so TouchUpAbove passes these cells over.
  for (int i = 0; i < 6; ++i) shape::SetPoint(s.cells[i], 500 + 14 * (i % 3), 99 + 14 * (i / 3));
  // Takes at most six points, the size of `cells`; the cells not named keep their place on the
  // right.
  for (size_t i = 0; i < first.size(); ++i) s.cells[i] = first[i];
  return s;
}

void Plot(int x, int y, int color) {
  platform::SetFillStyle(platform::kSolidFill, color);
  // Both corners belong to a bar, so equal corners fill one pixel. The fill style stays changed
  // afterwards.
  platform::Bar(x, y, x, y);
}

TEST_F(ShapeDrawing, DrawOutlineOfEmptyAndOneVertexOutlinesDrawsNothing) {
  platform::SetColor(14);
  Sixfall empty;
  shape::DrawOutline(empty);
  Sixfall single;
  shape::PushVertex(single, 300, 300);
  shape::DrawOutline(single);
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(ShapeDrawing, DrawOutlineDrawsTheClosedRectangle) {
  platform::SetColor(14);
  shape::DrawOutline(Rectangle());
  ExpectRectangleDrawn(14);
  EXPECT_EQ(platform::GetColor(), 14);
}

// An outline of more corners than the games' pieces have (a staircase of 40 steps and back) is
// drawn in parts: every segment shows, the ones where the parts meet as well.
TEST_F(ShapeDrawing, ALongOutlineDrawsEverySegment) {
  std::vector<Point> stairs = {{0, 0}};
  // Each step adds two corners, 7 right and 7 down, ending at (280, 280). With the start and the
  // two closing points the outline has 83 points.
  for (int step = 0; step < 40; ++step) {
    stairs.push_back({static_cast<int16_t>(7 * step + 7), static_cast<int16_t>(7 * step)});
    stairs.push_back({static_cast<int16_t>(7 * step + 7), static_cast<int16_t>(7 * step + 7)});
  }
  stairs.push_back({0, 280});
  stairs.push_back({0, 0});
  Sixfall s;
  PushAll(s, stairs);
  shape::MoveShape(s, 100, 50);
  platform::SetColor(14);
  shape::DrawOutline(s);
  const std::vector<Point> points = shape_test::OutlinePoints(s);
  int lit = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const Point a = points[i - 1];
    const Point b = points[i];
    // A segment's length counts its pixels without one end, so around a closed outline each corner
    // counts once. Here that makes 40 * 14 + 280 + 280 = 1120.
    lit += std::abs(b.x - a.x) + std::abs(b.y - a.y);
    for (int k = 0; k <= std::abs(b.x - a.x) + std::abs(b.y - a.y); ++k) {
      // Walks from a to b in the direction of the segment; the coordinate that does not change
      // gets 0. Both ends are included, which covers the corners where two parts may meet.
      const int x = a.x + (b.x > a.x ? k : b.x < a.x ? -k : 0);
      const int y = a.y + (b.y > a.y ? k : b.y < a.y ? -k : 0);
      ASSERT_EQ(platform::GetPixel(x, y), 14) << "segment " << i << " at " << x << ", " << y;
    }
  }
  EXPECT_EQ(LitPixels(), lit);
}

TEST_F(ShapeDrawing, ACopyInReverseOrderDrawsTheSameRectangle) {
  const Sixfall original = Rectangle();
  Sixfall copy;
  shape::CopyShape(copy, original);
  platform::SetColor(3);
  shape::DrawOutline(copy);
  ExpectRectangleDrawn(3);
}

TEST_F(ShapeDrawing, OutlineColourIsShownModuloSixteen) {
  // 22 % 16 = 6 is what the pixels show, while GetColor still returns the full 22.
  platform::SetColor(22);
  shape::DrawOutline(Rectangle());
  ExpectRectangleDrawn(6);
  EXPECT_EQ(platform::GetColor(), 22);
}

TEST_F(ShapeDrawing, EraseOutlineDrawsInTheBackgroundAndKeepsTheColour) {
  struct Case {
    int background;
    int erased;
  };
  for (const Case c : {Case{0, 0}, Case{5, 5}}) {
    SCOPED_TRACE("background " + std::to_string(c.background));
    platform::ClearDevice();
    platform::SetBkColor(0);
    platform::SetColor(12);
    const Sixfall s = Rectangle();
    shape::DrawOutline(s);
    // Changed only after the outline is drawn, so that erasing has to use the background valid at
    // that moment. With 5 the border then reads 5 and the rest of the screen still 0.
    platform::SetBkColor(c.background);
    shape::EraseOutline(s);
    EXPECT_EQ(platform::GetColor(), 12);
    ExpectRectangleDrawn(c.erased);
  }
}

TEST_F(ShapeDrawing, FillCellsDrawsThirteenPixelSquaresInTheDrawingColour) {
  Sixfall s;
  for (int i = 0; i < 6; ++i) shape::SetPoint(s.cells[i], 259, 36 + 14 * i);
  platform::SetColor(22);
  shape::FillCells(s);
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      // The cells are centred 14 apart from y = 36, so the first covers 30 to 42 and row 43 is the
      // gap, where (43 - 30) % 14 = 13. The last one is centred at 106 and ends at 112, the upper
      // limit here.
      const bool inCell =
          x >= 253 && x <= 265 && y >= 30 && y <= 30 + 14 * 6 - 2 && (y - 30) % 14 != 13;
      ASSERT_EQ(platform::GetPixel(x, y), inCell ? 6 : 0) << "(" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(platform::GetColor(), 22);
  // The fill setting stays at 22: a later Bar shows it.
  platform::Bar(0, 0, 0, 0);
  EXPECT_EQ(platform::GetPixel(0, 0), 6);
}

TEST_F(ShapeDrawing, QuintolinFillsNineteenPixelSquares) {
  Quintolin s;
  // Centres 20 apart with 9 pixels to each side: the first cell covers x 101 to 119 and the next
  // begins at 121.
  for (int i = 0; i < 5; ++i) shape::SetPoint(s.cells[i], 110 + 20 * i, 210);
  platform::SetColor(9);
  shape::FillCells(s);
  EXPECT_EQ(LitPixels(), 5 * 19 * 19);
  EXPECT_EQ(platform::GetPixel(101, 201), 9);
  EXPECT_EQ(platform::GetPixel(119, 219), 9);
  EXPECT_EQ(platform::GetPixel(120, 219), 0);  // the one-pixel gap between two cells
  EXPECT_EQ(platform::GetPixel(100, 210), 0);
}

TEST_F(ShapeDrawing, CellsFreeRefusesABarDirectlyUnderTheCell) {
  platform::SetFillStyle(platform::kSolidFill, 7);
  platform::Bar(253, 422, 265, 434);  // the square centred at (259, 428)
  // Makes sure the rows above the bar are empty, so the refusal below can come only from points
  // under the cell.
  for (int y = 414; y <= 421; ++y) {
    for (int x = 253; x <= 265; ++x) ASSERT_EQ(platform::GetPixel(x, y), 0);
  }
  // The points at y 428 and 429 fall inside the bar, which covers 422 to 434.
  EXPECT_FALSE(shape::CellsFree(CellsAt({{259, 420}}), 0));
  EXPECT_TRUE(shape::CellsFree(CellsAt({{259, 412}}), 0));  // samples end at y 421
}

TEST_F(ShapeDrawing, CellsFreeAcceptsACellHalfACellBelowABar) {
  platform::SetFillStyle(platform::kSolidFill, 7);
  platform::Bar(253, 394, 265, 406);  // bottom at y 406
  // No point is read above the centre, so a bar that ends at y 406 goes unnoticed from 407 on,
  // though the cell's upper half overlaps it. At 406 the centre itself hits the bar.
  EXPECT_TRUE(shape::CellsFree(CellsAt({{259, 407}}), 0));
  EXPECT_FALSE(shape::CellsFree(CellsAt({{259, 406}}), 0));
}

// Exactly the centre and the points (x - 6, y + 9), (x + 6, y + 9) and (x, y + 8) are read.
TEST_F(ShapeDrawing, CellsFreeSamplesFourFixedPointsPerCell) {
  struct Case {
    int dx, dy;
    bool free;
  };
  // The first four offsets are the points read; the others lie mostly right beside them and must
  // have no effect.
  const Case cases[] = {
      {0, 0, false}, {-6, 9, false}, {6, 9, false}, {0, 8, false},  {0, 9, true},
      {-6, 8, true}, {6, 8, true},   {-5, 9, true}, {5, 9, true},   {-7, 9, true},
      {7, 9, true},  {0, 7, true},   {0, 10, true}, {-6, 10, true}, {0, -1, true},
      {-6, 0, true}, {6, 0, true},   {1, 8, true},  {-1, 8, true},  {3, 3, true},
  };
  for (const Case& c : cases) {
    for (int cell = 0; cell < 6; ++cell) {
      SCOPED_TRACE("offset (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) +
                   ") under cell " + std::to_string(cell + 1));
      platform::ClearDevice();
      // Five cells are placed and the sixth stays at (528, 113). They are far enough apart that a
      // pixel plotted for one never meets a point of another: the closest are 20 apart, against at
      // most 7 + 6.
      const Sixfall s = CellsAt({{259, 204}, {300, 204}, {320, 204}, {259, 250}, {300, 250}});
      Plot(s.cells[cell].x + c.dx, s.cells[cell].y + c.dy, 4);
      EXPECT_EQ(shape::CellsFree(s, 0), c.free);
    }
  }
}

// Off the screen every point reads 0: on a screen all in colour 7 a cell near an edge is free in
// 7 exactly when its four points lie on the screen, and always free in 0 on a black one.
TEST_F(ShapeDrawing, CellsFreeNearTheEdgesReadsPointsOffTheScreenAs0) {
  const auto onScreen = [](int x, int y) {
    return x >= 0 && y >= 0 && x < platform::kScreenWidth && y < platform::kScreenHeight;
  };
  // The limits lie at 6 and 633, where x - 6 is 0 and x + 6 is 639.
  const int xs[] = {-1, 0, 5, 6, 7, 320, 632, 633, 634, 639, 640};
  // 470 is the last height whose lower points, at y + 9 = 479, are on the screen. At -9 and -8
  // lower points are on it while the centre is not.
  const int ys[] = {-9, -8, -1, 0, 1, 240, 469, 470, 471, 472, 479, 480};
  for (int fill : {7, 0}) {
    platform::SetFillStyle(platform::kSolidFill, fill);
    platform::Bar(0, 0, 639, 479);
    for (int x : xs) {
      for (int y : ys) {
        SCOPED_TRACE("colour " + std::to_string(fill) + ", cell at (" + std::to_string(x) + ", " +
                     std::to_string(y) + ")");
        const bool allOn = onScreen(x, y) && onScreen(x - 6, y + 9) && onScreen(x + 6, y + 9) &&
                           onScreen(x, y + 8);
        // The piece's other cells stand in the middle, free in either colour.
        const Sixfall s = CellsAt({{259, 204}, {static_cast<int16_t>(x), static_cast<int16_t>(y)}});
        EXPECT_EQ(shape::CellsFree(s, fill), fill == 0 || allOn);
      }
    }
  }
}

TEST_F(ShapeDrawing, CellsFreeComparesWithTheColourAsked) {
  platform::SetFillStyle(platform::kSolidFill, 7);
  platform::Bar(0, 0, 639, 479);
  const Sixfall s = CellsAt({{259, 204}});
  EXPECT_TRUE(shape::CellsFree(s, 7));
  EXPECT_FALSE(shape::CellsFree(s, 0));
  // Blackens one of the four points, (265, 213): a single point of another colour is enough to
  // refuse the cell.
  Plot(259 + 6, 204 + 9, 0);
  EXPECT_FALSE(shape::CellsFree(s, 7));
}

struct TouchUpCase {
  const char* name;
  int16_t cellY;
  int aboveColor;  // pixel (259, cellY - 15)
  int cutColor;    // pixel (259, cellY - 14)
  bool draws;
  friend void PrintTo(const TouchUpCase& c, std::ostream* os) { *os << c.name; }
};

class TouchUpAboveCases : public shape_test::ScreenTest,
                          public ::testing::WithParamInterface<TouchUpCase> {};

TEST_P(TouchUpAboveCases, RedrawsTheCutMiddleRowOnlyWhenAllThreeTestsHold) {
  const TouchUpCase& c = GetParam();
  Plot(259, c.cellY - 15, c.aboveColor);
  Plot(259, c.cellY - 14, c.cutColor);
  platform::SetColor(12);
  // Counted after both pixels are plotted, so the difference later is what TouchUpAbove itself
  // added.
  const int litBefore = LitPixels();

  shape::TouchUpAbove(CellsAt({{259, c.cellY}}));

  if (c.draws) {
    for (int x = 253; x <= 265; ++x) EXPECT_EQ(platform::GetPixel(x, c.cellY - 14), c.aboveColor);
    EXPECT_EQ(platform::GetPixel(252, c.cellY - 14), 0);
    EXPECT_EQ(platform::GetPixel(266, c.cellY - 14), 0);
    // The whole row of 13 is new, the cut pixel included, because that one was 0 before.
    EXPECT_EQ(LitPixels(), litBefore + 13);
    // The colour is not put back: after a redraw the drawing colour is the one read above the
    // cell.
    EXPECT_EQ(platform::GetColor(), c.aboveColor);
  } else {
    EXPECT_EQ(LitPixels(), litBefore);
    EXPECT_EQ(platform::GetColor(), 12);
  }
}

// The height 406 is 29 * 14, while 399 lies half a cell off at 28 * 14 + 7. Each case that draws
// nothing breaks just one of the three conditions.
INSTANTIATE_TEST_SUITE_P(Cases, TouchUpAboveCases,
                         ::testing::Values(TouchUpCase{"CutBelowAColouredRow", 406, 5, 0, true},
                                           TouchUpCase{"CellNotOnAMultipleOf14", 399, 5, 0, false},
                                           TouchUpCase{"NothingAbove", 406, 0, 0, false},
                                           TouchUpCase{"NoCut", 406, 5, 3, false},
                                           TouchUpCase{"AnotherColour", 406, 13, 0, true}),
                         [](const ::testing::TestParamInfo<TouchUpCase>& info) {
                           return info.param.name;
                         });

TEST_F(ShapeDrawing, TouchUpAboveVisitsEveryCell) {
  // Cuts above cells 2 and 6, nothing above the others.
  const Sixfall s =
      CellsAt({{100, 406}, {200, 406}, {300, 406}, {400, 392}, {450, 392}, {500, 378}});
  // 15 above cell 2, at 406 - 15 = 391; the pixel below it, at 392, stays black and forms the cut.
  // All six heights are multiples of 14, so the other cells are left alone only because nothing
  // stands above them.
  Plot(200, 391, 3);
  Plot(500, 363, 9);
  platform::SetColor(12);
  shape::TouchUpAbove(s);
  // The left end of the row redrawn above cell 2, 200 - 6; the next line looks at the right end
  // above cell 6, 500 + 6.
  EXPECT_EQ(platform::GetPixel(194, 392), 3);
  EXPECT_EQ(platform::GetPixel(506, 364), 9);
  EXPECT_EQ(platform::GetColor(), 9);  // the colour read last
}

}  // namespace
