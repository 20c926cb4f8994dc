// Building, moving, turning, mirroring and copying shapes: coordinates and list order.
#include <set>
#include <vector>

#include "gtest/gtest.h"
#include "platform/heap.h"
#include "shape/shape.h"
#include "tests/support/screen_fixture.h"

namespace {

using shape::Point;
using Sixfall = shape::Shape<6>;
using Quintolin = shape::Shape<5, 9>;
using shape_test::OutlinePoints;
using shape_test::PushAll;
using Points = std::vector<Point>;

// Checks shape operations by exact coordinates and by the order of the outline's vertex list.
// Three builders supply known shapes; each test applies one or more operations and compares the
// result with numbers worked out by hand. Points (pivot, handle, cells) and outline are compared
// separately, because pushing puts a vertex at the front and a copy therefore lists its outline in
// reverse. The later tests turn to storage: copies must have nodes of their own, and releasing the
// heap to a mark must spare outlines built before it.
class ShapeGeometry : public shape_test::ScreenTest {};

// The straight bar, pushed as a catalogue pushes it, so that the list reads
// (0, 0), (0, 84), (14, 84), (14, 0), (0, 0).
Sixfall StraightBar() {
  Sixfall s;
  shape::SetPoint(s.pivot, 7, 35);
  shape::SetPoint(s.handle, 7, 35);
  // Cell centres lie 14 apart, at y = 7, 21, 35, 49, 63 and 77, so the pivot (7, 35) is the centre
  // of the third cell.
  for (int i = 0; i < 6; ++i) shape::SetPoint(s.cells[i], 7, 7 + 14 * i);
  PushAll(s, {{0, 0}, {14, 0}, {14, 84}, {0, 84}, {0, 0}});
  return s;
}

// The 2 x 3 block, whose pivot is a lattice corner.
Sixfall Block() {
  Sixfall s;
  shape::SetPoint(s.pivot, 14, 14);
  shape::SetPoint(s.handle, 14, 14);
  // The turn and mirror tests compare cells by index, so changing this order would break their
  // expected values.
  const Points cells = {{7, 7}, {21, 7}, {21, 21}, {7, 35}, {7, 21}, {21, 35}};
  for (int i = 0; i < 6; ++i) s.cells[i] = cells[i];
  PushAll(s, {{0, 0}, {28, 0}, {28, 42}, {0, 42}, {0, 0}});
  return s;
}

// An L of five cells on Quintolin's 20-pixel lattice with its handle on a cell.
Quintolin LargeL() {
  Quintolin s;
  shape::SetPoint(s.pivot, 10, 30);
  shape::SetPoint(s.handle, 30, 70);
  const Points cells = {{10, 10}, {10, 30}, {10, 50}, {10, 70}, {30, 70}};
  for (int i = 0; i < 5; ++i) s.cells[i] = cells[i];
  PushAll(s, {{0, 0}, {20, 0}, {20, 60}, {40, 60}, {40, 80}, {0, 80}, {0, 0}});
  return s;
}

// Leaves the outline out on purpose: a copy has equal points but a reversed vertex list, so
// callers check outlines with OutlinePoints.
template <typename S>
void ExpectSamePoints(const S& actual, const S& expected) {
  EXPECT_EQ(actual.pivot, expected.pivot);
  EXPECT_EQ(actual.handle, expected.handle);
  EXPECT_EQ(actual.cells, expected.cells);
}

TEST_F(ShapeGeometry, PushingAddsAtTheFront) {
  const Sixfall s = StraightBar();
  EXPECT_EQ(OutlinePoints(s), (Points{{0, 0}, {0, 84}, {14, 84}, {14, 0}, {0, 0}}));

  Sixfall empty;
  EXPECT_TRUE(shape::OutlineEmpty(empty));
  // A negative coordinate is kept as given, and a single vertex already makes the outline
  // non-empty.
  shape::PushVertex(empty, -3, 5);
  EXPECT_FALSE(shape::OutlineEmpty(empty));
  EXPECT_EQ(OutlinePoints(empty), (Points{{-3, 5}}));
}

TEST_F(ShapeGeometry, ClearOutlineEmptiesOnlyTheOutline) {
  Sixfall s = StraightBar();
  const Sixfall before = s;
  shape::ClearOutline(s);
  EXPECT_TRUE(shape::OutlineEmpty(s));
  ExpectSamePoints(s, before);
}

// With the pivot (px, py), a turn takes (x, y) to (px + y - py, py - x + px). Cell 0 at (7, 7)
// goes to (7 - 28, 35 - 0) = (-21, 35), and the vertex (0, 84) to (7 + 49, 35 + 7) = (56, 42).
// Results may be negative, and the list order stays as it was.
TEST_F(ShapeGeometry, QuarterTurnOfTheStraightBar) {
  Sixfall s = StraightBar();
  shape::RotateShape(s);
  EXPECT_EQ(s.cells,
            (std::array<Point, 6>{{{-21, 35}, {-7, 35}, {7, 35}, {21, 35}, {35, 35}, {49, 35}}}));
  EXPECT_EQ(OutlinePoints(s), (Points{{-28, 42}, {56, 42}, {56, 28}, {-28, 28}, {-28, 42}}));
  EXPECT_EQ(s.pivot, (Point{7, 35}));
  EXPECT_EQ(s.handle, (Point{7, 35}));
}

// The pivot (14, 14) is a corner shared by four cells, so centres must land on centres again: (7,
// 7) goes to (7, 21), not between two squares.
TEST_F(ShapeGeometry, QuarterTurnAboutALatticeCornerStaysOnTheLattice) {
  Sixfall s = Block();
  shape::RotateShape(s);
  EXPECT_EQ(s.cells,
            (std::array<Point, 6>{{{7, 21}, {7, 7}, {21, 7}, {35, 21}, {21, 21}, {35, 7}}}));
  EXPECT_EQ(OutlinePoints(s), (Points{{0, 28}, {42, 28}, {42, 0}, {0, 0}, {0, 28}}));
}

// Screen y grows downwards, so a smaller y is higher up; this fixes the direction of the turn
// without relying on a whole piece.
TEST_F(ShapeGeometry, QuarterTurnIsCounterClockwiseOnTheScreen) {
  Sixfall s;
  shape::SetPoint(s.pivot, 100, 100);
  shape::SetPoint(s.handle, 114, 100);   // right of the pivot ...
  shape::SetPoint(s.cells[0], 100, 86);  // ... and above it
  shape::RotateShape(s);
  EXPECT_EQ(s.handle, (Point{100, 86}));    // right goes above
  EXPECT_EQ(s.cells[0], (Point{86, 100}));  // above goes left
}

TEST_F(ShapeGeometry, MirrorReflectsAboutTheVerticalThroughThePivot) {
  Sixfall s = Block();
  // The block's handle sits on its pivot, where mirroring would not move it. Set 7 to the right,
  // it has to come out 7 to the left: 2 * 14 - 21 = 7, with y unchanged.
  shape::SetPoint(s.handle, 21, 35);
  shape::MirrorShape(s);
  EXPECT_EQ(s.cells,
            (std::array<Point, 6>{{{21, 7}, {7, 7}, {7, 21}, {21, 35}, {21, 21}, {7, 35}}}));
  EXPECT_EQ(s.handle, (Point{7, 35}));
  EXPECT_EQ(s.pivot, (Point{14, 14}));
  EXPECT_EQ(OutlinePoints(s), (Points{{28, 0}, {28, 42}, {0, 42}, {0, 0}, {28, 0}}));
}

template <typename S>
void ExpectTurnsAndMirrorsRestore(const S& original) {
  S turned;
  shape::CopyShape(turned, original);
  S mirrored;
  shape::CopyShape(mirrored, original);
  // The order is taken from the copy, not from the original, because CopyShape has already
  // reversed it once. Turns and mirrors must then leave that order alone.
  const Points copiedOrder = OutlinePoints(turned);
  for (int i = 0; i < 4; ++i) shape::RotateShape(turned);
  for (int i = 0; i < 2; ++i) shape::MirrorShape(mirrored);
  ExpectSamePoints(turned, original);
  ExpectSamePoints(mirrored, original);
  EXPECT_EQ(OutlinePoints(turned), copiedOrder);
  EXPECT_EQ(OutlinePoints(mirrored), copiedOrder);
}

TEST_F(ShapeGeometry, FourTurnsAndTwoMirrorsRestoreEverything) {
  ExpectTurnsAndMirrorsRestore(StraightBar());
  ExpectTurnsAndMirrorsRestore(Block());
  ExpectTurnsAndMirrorsRestore(LargeL());
}

TEST_F(ShapeGeometry, MoveShapeMovesEveryPointAndVertex) {
  Sixfall s = StraightBar();
  shape::MoveShape(s, 266, 22);
  EXPECT_EQ(s.pivot, (Point{273, 57}));
  EXPECT_EQ(s.handle, (Point{273, 57}));
  EXPECT_EQ(s.cells[0], (Point{273, 29}));
  EXPECT_EQ(s.cells[5], (Point{273, 99}));
  EXPECT_EQ(OutlinePoints(s), (Points{{266, 22}, {266, 106}, {280, 106}, {280, 22}, {266, 22}}));

  const Sixfall before = s;
  const Points outlineBefore = OutlinePoints(s);
  // A move by zero must change neither the coordinates nor the vertex order.
  shape::MoveShape(s, 0, 0);
  ExpectSamePoints(s, before);
  EXPECT_EQ(OutlinePoints(s), outlineBefore);
}

TEST_F(ShapeGeometry, MoveOutlineMovesOnlyTheOutline) {
  Sixfall s = StraightBar();
  const Sixfall before = s;
  shape::MoveOutline(s, -14, 7);
  ExpectSamePoints(s, before);
  EXPECT_EQ(OutlinePoints(s), (Points{{-14, 7}, {-14, 91}, {0, 91}, {0, 7}, {-14, 7}}));
}

TEST_F(ShapeGeometry, AnEmptyOutlineIsLegalEverywhere) {
  Sixfall s = StraightBar();
  shape::ClearOutline(s);
  shape::MoveShape(s, 10, -20);
  EXPECT_EQ(s.pivot, (Point{17, 15}));
  EXPECT_EQ(s.cells[5], (Point{17, 57}));
  // With no vertices to visit, turning, mirroring and copying must still handle the points and
  // leave the outline empty.
  shape::RotateShape(s);
  shape::MirrorShape(s);
  Sixfall copy;
  shape::CopyShape(copy, s);
  EXPECT_TRUE(shape::OutlineEmpty(s));
  EXPECT_TRUE(shape::OutlineEmpty(copy));
  ExpectSamePoints(copy, s);
}

TEST_F(ShapeGeometry, CopyReversesTheOrderAndCopyOfCopyRestoresIt) {
  const Sixfall original = StraightBar();
  Sixfall copy = Block();  // its old outline must disappear, not be added to
  shape::CopyShape(copy, original);
  EXPECT_EQ(OutlinePoints(copy), (Points{{0, 0}, {14, 0}, {14, 84}, {0, 84}, {0, 0}}));
  ExpectSamePoints(copy, original);

  // The second copy reverses the list again, so an even number of copies gives back the original
  // order.
  Sixfall second;
  shape::CopyShape(second, copy);
  EXPECT_EQ(OutlinePoints(second), OutlinePoints(original));
}

TEST_F(ShapeGeometry, CopyNeverSharesStorageWithItsSource) {
  Sixfall original = StraightBar();
  Sixfall copy;
  shape::CopyShape(copy, original);
  // Node addresses are compared, since equal coordinates alone could not reveal a shared list.
  std::set<const shape::Vertex*> sourceNodes;
  for (const shape::Vertex* v = original.outline; v != nullptr; v = v->next) sourceNodes.insert(v);
  for (const shape::Vertex* v = copy.outline; v != nullptr; v = v->next) {
    EXPECT_EQ(sourceNodes.count(v), 0u);
  }
  // Changing the copy would show up in the original if any vertex were common to both.
  shape::MoveShape(copy, 100, 100);
  shape::RotateShape(copy);
  EXPECT_EQ(OutlinePoints(original), (Points{{0, 0}, {0, 84}, {14, 84}, {14, 0}, {0, 0}}));
  EXPECT_EQ(original.pivot, (Point{7, 35}));
}

// Source and destination are one list here, so dropping the old outline leaves nothing to copy. A
// caller that needs the outline must not pass the same shape twice.
TEST_F(ShapeGeometry, CopyOntoItselfEmptiesTheOutlineAndKeepsThePoints) {
  Sixfall s = StraightBar();
  const Sixfall before = s;
  shape::CopyShape(s, s);
  EXPECT_TRUE(shape::OutlineEmpty(s));
  ExpectSamePoints(s, before);
}

TEST_F(ShapeGeometry, EnlargeOutlineScalesByThreeInReverseOrder) {
  Quintolin piece;
  PushAll(piece, {{0, 0}, {20, 0}, {20, 100}, {0, 100}, {0, 0}});
  // Pins the source order first, so that the reversal expected below is measured against a known
  // list.
  ASSERT_EQ(OutlinePoints(piece), (Points{{0, 0}, {0, 100}, {20, 100}, {20, 0}, {0, 0}}));
  Quintolin board = LargeL();  // an outline to replace and points to leave alone
  const Quintolin boardBefore = board;

  shape::EnlargeOutline(board, piece);
  // Each coordinate is tripled, (20, 100) becoming (60, 300), and the board's former L outline is
  // replaced rather than extended.
  EXPECT_EQ(OutlinePoints(board), (Points{{0, 0}, {60, 0}, {60, 300}, {0, 300}, {0, 0}}));
  ExpectSamePoints(board, boardBefore);
  EXPECT_EQ(OutlinePoints(piece), (Points{{0, 0}, {0, 100}, {20, 100}, {20, 0}, {0, 0}}));
  EXPECT_EQ(OutlinePoints(boardBefore),
            (Points{{0, 0}, {0, 80}, {40, 80}, {40, 60}, {20, 60}, {20, 0}, {0, 0}}));
}

TEST_F(ShapeGeometry, ReleaseToAMarkReclaimsCopiesButKeepsOlderOutlines) {
  const Sixfall kept = StraightBar();
  // The order matters: kept is built before the mark and must survive the release, while
  // everything allocated after it is given back.
  const platform::HeapMark mark = platform::Mark();
  Sixfall current;
  Sixfall trial;
  shape::CopyShape(current, kept);
  for (int step = 0; step < 100; ++step) {
    shape::CopyShape(trial, current);
    shape::MoveShape(trial, 0, 7);
    shape::CopyShape(current, trial);
  }
  // Makes sure the copies really took heap space; otherwise the release check would pass without
  // reclaiming anything.
  EXPECT_GT(platform::HeapUsed(), mark.used);
  // From here on the outlines of current and trial lie in released storage and must not be read.
  // The loop below uses current only as a destination.
  platform::Release(mark);
  EXPECT_EQ(platform::HeapUsed(), mark.used);

  // Storage handed out after the release reuses the reclaimed blocks, never the older outline.
  for (int i = 0; i < 50; ++i) shape::CopyShape(current, kept);
  EXPECT_EQ(OutlinePoints(kept), (Points{{0, 0}, {0, 84}, {14, 84}, {14, 0}, {0, 0}}));
}

}  // namespace
