// Playing a board through the replay tool: picking a piece up, moving, turning and mirroring it,
// putting it down where its cells are free and on the screen, and leaving the board.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/quintolin/quintolin_scenario.h"

namespace {

using quintolin_test::CellsShow;
using quintolin_test::ColorElsewhere;
using quintolin_test::CountColor;
using quintolin_test::CursorAt;
using quintolin_test::HomeCells;
using quintolin_test::kChooseBoard11;
using quintolin_test::kToChoice;
using quintolin_test::kToPiece4;
using quintolin_test::Moved;
using quintolin_test::Picture;
using quintolin_test::Point;
using quintolin_test::QuintolinScenario;
using quintolin_test::ShowsChoiceLines;
using quintolin_test::ShowsHelpLine;
using quintolin_test::Snap;
using Cells = std::vector<Point>;

// Piece 4 (the square with a cell below its left column) at home: its outline is 200 pixels
// long, its pivot and handle (230, 50).
constexpr int kPiece4Perimeter = 200;

std::string HoldPiece4() {
  return std::string(kToChoice) + kChooseBoard11 + kToPiece4 + "key Space\n";
}

TEST_F(QuintolinScenario, APickedUpPieceShowsAsAYellowOutlineInItsPlace) {
  Play(HoldPiece4() + Snap("held"));
  const Picture held = Snapshot("held");
  EXPECT_EQ(CountColor(held, 4), 0) << "its cells vanished";
  EXPECT_EQ(CountColor(held, 14), kPiece4Perimeter);
  EXPECT_EQ(held.At(220, 20), 14);
  EXPECT_EQ(held.At(200, 70), 14);
  EXPECT_FALSE(CursorAt(held, {210, 30})) << "the cursor vanished with the piece";
  EXPECT_TRUE(ShowsHelpLine(held));
  for (int n : {3, 5, 12}) EXPECT_TRUE(CellsShow(held, HomeCells(n), n)) << "piece " << n;
}

// What the held piece 4 does before it is put down, where its cells then stand and where the
// cursor is left: on the handle.
struct HoldCase {
  const char* name;
  const char* keys;
  Cells cells;
  Point cursor;
};

void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << c.name;
}

class HeldPiece : public QuintolinScenario, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HeldPiece, IsPutDownWhereItWasMoved) {
  Play(HoldPiece4() + "key " + GetParam().keys + " Space\n" + Snap("down"));
  const Picture down = Snapshot("down");
  EXPECT_TRUE(CellsShow(down, GetParam().cells, 4));
  EXPECT_EQ(ColorElsewhere(down, GetParam().cells, 4), 0);
  EXPECT_EQ(CountColor(down, 14), 0) << "no outline is left behind";
  EXPECT_TRUE(CursorAt(down, GetParam().cursor));
}

const Cells kHome4 = HomeCells(4);

INSTANTIATE_TEST_SUITE_P(
    Keys, HeldPiece,
    ::testing::Values(
        HoldCase{
            "Down", "Down Down Down Down Down Down Down Down", Moved(kHome4, 0, 160), {230, 210}},
        HoldCase{"CapitalP", "P P P P P P P P", Moved(kHome4, 0, 160), {230, 210}},
        HoldCase{"RightOntoTheBoard",
                 "M M M M M M M M M M P P P P P P P P",
                 Moved(kHome4, 200, 160),
                 {430, 210}},
        HoldCase{"LeftAndUpInPlace", "K H M P", kHome4, {230, 50}},
        // A quarter turn about (230, 50): to the right of it goes above it.
        HoldCase{"Turn",
                 "d P P P P P P P P",
                 {{210, 230}, {210, 210}, {230, 230}, {230, 210}, {250, 230}},
                 {230, 210}},
        HoldCase{"FourTurns", "d d d d P P P P P P P P", Moved(kHome4, 0, 160), {230, 210}},
        // Mirrored about x 230: the lower cell goes to the right column.
        HoldCase{"Mirror",
                 "s P P P P P P P P",
                 {{250, 190}, {230, 190}, {250, 210}, {230, 210}, {250, 230}},
                 {230, 210}},
        // Other keys change nothing, not even 'e' or 'f'.
        HoldCase{"OtherKeys", "e f x D S Enter", kHome4, {230, 50}}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST_F(QuintolinScenario, APutDownOverAnotherPieceIsRefusedAndThePieceStaysHeld) {
  // Two squares right, the top right cell of piece 4 lies on the first cell of piece 5.
  Play(HoldPiece4() + "key Right Right Space\n" + Snap("refused") + "key P P P P Space\n" +
       Snap("down"));
  const Picture refused = Snapshot("refused");
  EXPECT_EQ(CountColor(refused, 4), 0);
  EXPECT_EQ(CountColor(refused, 14), kPiece4Perimeter);
  EXPECT_EQ(refused.At(280, 30), 14) << "the outline runs between the cells of piece 5";
  EXPECT_TRUE(CellsShow(refused, HomeCells(5), 5));
  EXPECT_TRUE(ShowsHelpLine(refused));

  const Picture down = Snapshot("down");
  EXPECT_TRUE(CellsShow(down, Moved(kHome4, 40, 80), 4));
  EXPECT_TRUE(CellsShow(down, HomeCells(5), 5));
  EXPECT_TRUE(CursorAt(down, {270, 130}));
}

TEST_F(QuintolinScenario, APieceGoesBackWhereItWasTakenAndIsPickedUpAgainAtItsHandle) {
  Play(HoldPiece4() + "key Space\n" + Snap("back") + "key Space\n" + Snap("again"));
  const Picture back = Snapshot("back");
  EXPECT_TRUE(CellsShow(back, kHome4, 4));
  EXPECT_TRUE(CursorAt(back, {230, 50})) << "on the handle";
  EXPECT_FALSE(CursorAt(back, {210, 30})) << "not where the piece was picked up";
  const Picture again = Snapshot("again");
  EXPECT_EQ(CountColor(again, 4), 0);
  EXPECT_EQ(CountColor(again, 14), kPiece4Perimeter);
}

TEST_F(QuintolinScenario, EWhileHoldingIsIgnoredAndAfterwardsLeadsToFreshPieces) {
  Play(HoldPiece4() + "key e\n" + Snap("stillHeld") + "key P P P P P P P P Space e\n" +
       Snap("choice") + kChooseBoard11 + Snap("playAgain"));
  const Picture stillHeld = Snapshot("stillHeld");
  EXPECT_EQ(CountColor(stillHeld, 14), kPiece4Perimeter);
  EXPECT_FALSE(ShowsChoiceLines(stillHeld));

  // The next board cycle starts from fresh pieces, each at home.
  for (const char* name : {"choice", "playAgain"}) {
    const Picture picture = Snapshot(name);
    EXPECT_TRUE(CellsShow(picture, kHome4, 4)) << name;
    EXPECT_EQ(ColorElsewhere(picture, kHome4, 4), 0) << name;
  }
  EXPECT_TRUE(ShowsChoiceLines(Snapshot("choice")));
  EXPECT_TRUE(CursorAt(Snapshot("choice"), {310, 270}));
  EXPECT_TRUE(ShowsHelpLine(Snapshot("playAgain")));
}

// Where the piece cannot be seen it cannot be put down; one step back onto the screen it can.
struct OffScreenCase {
  const char* name;
  const char* keys;
  const char* backKeys;
  Cells cells;
};

void PrintTo(const OffScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class OffScreen : public QuintolinScenario, public ::testing::WithParamInterface<OffScreenCase> {};

TEST_P(OffScreen, APieceWithACellOffTheScreenIsNotPutDown) {
  // Piece 1, the upright bar, picked up at its top cell (30, 30); its handle is (30, 70).
  Play(std::string(kToChoice) + kChooseBoard11 + "key K K K K K K K K K H H H H H H H H H Space " +
       GetParam().keys + " Space\n" + Snap("refused") + "key " + GetParam().backKeys + " Space\n" +
       Snap("down"));
  const Picture refused = Snapshot("refused");
  EXPECT_EQ(CountColor(refused, 1), 0);
  EXPECT_GT(CountColor(refused, 14), 0) << "still held";
  const Picture down = Snapshot("down");
  EXPECT_TRUE(CellsShow(down, GetParam().cells, 1));
  EXPECT_EQ(ColorElsewhere(down, GetParam().cells, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, OffScreen,
    ::testing::Values(
        // Turned about (30, 110), the bar reaches from x -10 to 70.
        OffScreenCase{"TurnedOverTheLeftEdge",
                      "P P d",
                      "M",
                      {{10, 110}, {30, 110}, {50, 110}, {70, 110}, {90, 110}}},
        // The handle may go down to y 470, the bar's lowest cells then lie below the screen.
        OffScreenCase{"MovedOverTheBottom",
                      "P P P P P P P P P P P P P P P P P P P P P P P P",
                      "H H",
                      {{30, 390}, {30, 410}, {30, 430}, {30, 450}, {30, 470}}}),
    [](const ::testing::TestParamInfo<OffScreenCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(QuintolinScenario, MovingAHeldPieceAlongTheBoardLeavesTheBoardOutlineWhole) {
  // Board 4: 240..360 x 180..360, its left side at x 240 and its top at y 180. Piece 4 is
  // moved into the board's top left corner, where its outline lies on the board's, and out again.
  Play(std::string(kToChoice) + "key K K K K K H H H H H H H H H H H H Space\n" + kToPiece4 +
       "key Space M M P P P P P P P P\n" + Snap("onEdge") + "key K K K K\n" + Snap("away"));
  for (const char* name : {"onEdge", "away"}) {
    const Picture picture = Snapshot(name);
    for (int y = 180; y <= 360; ++y) ASSERT_EQ(picture.At(240, y), 15) << name << " y " << y;
    for (int x = 240; x <= 360; ++x) ASSERT_EQ(picture.At(x, 180), 15) << name << " x " << x;
  }
  EXPECT_EQ(CountColor(Snapshot("away"), 14), kPiece4Perimeter);
}

}  // namespace
