// The cursor rule that bounds the cursor and a held piece's handle, and the test that keeps a
// piece from being put down off the screen.
#include "quintolin/cursor.h"

#include <string>

#include "gtest/gtest.h"
#include "quintolin/catalogue.h"
#include "tests/support/screen_fixture.h"

namespace {

using shape::Point;

struct StepCase {
  uint8_t key;
  Point from;
  Point step;
};

TEST(CursorRule, StepsOneSquareUntilTheScreensEdge) {
  const StepCase cases[] = {
      {72, {310, 30}, {0, -20}},
      {72, {310, 20}, {0, -20}},
      {72, {310, 10}, {0, 0}},
      {80, {310, 450}, {0, 20}},
      {80, {310, 460}, {0, 20}},
      {80, {310, 470}, {0, 0}},
      {75, {30, 270}, {-20, 0}},
      {75, {20, 270}, {-20, 0}},
      {75, {10, 270}, {0, 0}},
      {77, {610, 270}, {20, 0}},
      {77, {620, 270}, {20, 0}},
      {77, {630, 270}, {0, 0}},
      // The capital letters are the same codes as the arrows' second codes.
      {'H', {310, 270}, {0, -20}},
      {'P', {310, 270}, {0, 20}},
      {'K', {310, 270}, {-20, 0}},
      {'M', {310, 270}, {20, 0}},
      // Off the screen a step back towards it is still allowed.
      {80, {310, -30}, {0, 20}},
      {77, {-10, 270}, {20, 0}},
      {72, {310, 490}, {0, -20}},
      {0, {310, 270}, {0, 0}},
      {'h', {310, 270}, {0, 0}},
      {' ', {310, 270}, {0, 0}},
      {'d', {310, 270}, {0, 0}},
  };
  for (const StepCase& c : cases) {
    EXPECT_EQ(quintolin::CursorStep(c.key, c.from), c.step)
        << "key " << int{c.key} << " from (" << c.from.x << ", " << c.from.y << ")";
    EXPECT_EQ(quintolin::IsMoveKey(c.key), c.key == 72 || c.key == 80 || c.key == 75 || c.key == 77)
        << "key " << int{c.key};
  }
}

struct OffsetCase {
  int dx, dy;
  bool onScreen;
};

TEST(CellsOnScreen, EveryCellSquareMustLieOnTheScreen) {
  // The upright bar of five at the screen's top-left corner: squares 1..19 by 1..99.
  quintolin::Catalogue cat;
  quintolin::BuildCatalogue(cat);
  const OffsetCase cases[] = {
      {0, 0, true},      {-20, 0, false},   {0, -20, false}, {620, 380, true},
      {640, 380, false}, {620, 400, false}, {-1, 0, true},   {-2, 0, false},
      {621, 380, false}, {620, 381, false}, {0, -1, true},   {0, -2, false},
  };
  for (const OffsetCase& c : cases) {
    quintolin::Shape bar;
    bar.cells = cat[1].cells;
    shape::MoveShape(bar, c.dx, c.dy);
    EXPECT_EQ(quintolin::CellsOnScreen(bar), c.onScreen) << "offset " << c.dx << ", " << c.dy;
  }
}

}  // namespace
