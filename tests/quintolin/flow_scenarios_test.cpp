// Quintolin's screens through the replay tool: welcome, task, the choice with its cursor, the
// boards it leads to, and the farewell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "quintolin/catalogue.h"
#include "tests/quintolin/quintolin_scenario.h"

namespace {

using quintolin_test::CellsShow;
using quintolin_test::CountColor;
using quintolin_test::CursorAt;
using quintolin_test::HomeCells;
using quintolin_test::kChooseBoard11;
using quintolin_test::kToChoice;
using quintolin_test::Picture;
using quintolin_test::Point;
using quintolin_test::QuintolinScenario;
using quintolin_test::ShowsChoiceLines;
using quintolin_test::ShowsHelpLine;
using quintolin_test::Snap;
using quintolin_test::TextInRow;

// Adds up the pixels in the piece colours, where piece n is drawn in colour n. White text, the
// white cursor circle and board outlines (15) and the yellow outline of a held piece (14) lie
// above that range and do not count.
int PieceColoured(const Picture& picture) {
  int count = 0;
  for (int color = 1; color <= quintolin::kPieceCount; ++color) count += CountColor(picture, color);
  return count;
}

TEST_F(QuintolinScenario, WelcomeAndTaskLeadToTheChoiceOfTwelvePieces) {
  // Each picture is taken before the key that leaves its screen, so one run yields all three.
  Play(Snap("welcome") + "key x\n" + Snap("task") + "key x\n" + Snap("choice"));
  const Picture welcome = Snapshot("welcome");
  EXPECT_TRUE(TextInRow(welcome, 155, 100, 300));
  for (int y : {180, 240, 300}) EXPECT_TRUE(TextInRow(welcome, 155, y, 400)) << "credit at " << y;

  const Picture task = Snapshot("task");
  // Row 300 held the last credit, and the task's own lines end at row 227, so white here could
  // only be a remnant of the welcome.
  EXPECT_FALSE(TextInRow(task, 155, 300, 400)) << "the welcome was cleared";
  for (int y = 100; y <= 220; y += 30) EXPECT_TRUE(TextInRow(task, 140, y, 400)) << y;

  const Picture choice = Snapshot("choice");
  // The probe looks for white alone, so coloured pieces crossing these rows do not disturb it.
  EXPECT_FALSE(TextInRow(choice, 140, 130, 400)) << "the task text was cleared";
  for (int n = 1; n <= quintolin::kPieceCount; ++n) {
    EXPECT_TRUE(CellsShow(choice, HomeCells(n), n)) << "piece " << n;
  }
  // Twelve pieces of five cells, each cell 19 by 19 pixels, make 21660. CellsShow samples only
  // five points a cell; the exact total also rules out holes and stray piece pixels.
  EXPECT_EQ(PieceColoured(choice), 12 * 5 * 19 * 19);
  EXPECT_TRUE(ShowsChoiceLines(choice));
  EXPECT_TRUE(CursorAt(choice, {310, 270}));
}

TEST_F(QuintolinScenario, FOnTheChoiceSaysGoodbyeAfterAnEmptyLine) {
  const auto run = Play(std::string(kToChoice) + "key f\n");
  EXPECT_EQ(run.standardOutput, "\n  Tschüß!");
  // A run stopped while the program waits for a key leaves final.png, so its absence shows that
  // the program ended by itself.
  EXPECT_FALSE(std::filesystem::exists(OutPath("final.png"))) << "it did not wait for a key";
}

// The cursor keeps to the centres of grid squares on the screen, by arrows and by capitals.
struct CursorCase {
  const char* keys;
  Point at;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CursorCase; failures then name the keys.
void PrintTo(const CursorCase& c, std::ostream* out) {
  *out << c.keys;
}

class ChoiceCursor : public QuintolinScenario, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(ChoiceCursor, StopsAtTheEdgeOfTheScreen) {
  // The picture at the start supplies the count of white pixels that the one after the moves must
  // match.
  Play(std::string(kToChoice) + Snap("start") + "key " + GetParam().keys + "\n" + Snap("after"));
  const Picture after = Snapshot("after");
  EXPECT_TRUE(CursorAt(after, GetParam().at));
  // One circle and the texts, as at the start: every circle on the way, over a piece too, was
  // erased again.
  EXPECT_EQ(CountColor(after, 15), CountColor(Snapshot("start"), 15));
  for (int n = 1; n <= quintolin::kPieceCount; ++n) {
    EXPECT_TRUE(CellsShow(after, HomeCells(n), n)) << "piece " << n;
  }
}

// From (310, 270), 15 steps left and 13 up reach (10, 10), and 16 right and 10 down reach (630,
// 470). The edge cases press more keys than that, so the surplus must be ignored. The last case
// holds only keys that do not move the cursor, small letters among them.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChoiceCursor,
    ::testing::Values(
        CursorCase{"Left Left Left Left Left Left Left Left Left Left Left Left Left "
                   "Left Left Left Left Up Up Up Up Up Up Up Up Up Up Up Up Up Up",
                   {10, 10}},
        CursorCase{"K K K K K K K K K K K K K K K K K H H H H H H H H H H H H H H", {10, 10}},
        CursorCase{"M M M M M M M M M M M M M M M M M M P P P P P P P P P P P P", {630, 470}},
        CursorCase{"scan:77 scan:77 scan:80", {350, 290}},
        // Over piece 11 and on past it, erasing the circle on each cell.
        CursorCase{"M M M M M M M M M M M M M", {570, 270}},
        CursorCase{"k m h p d s x Enter", {310, 270}}));

// Each board is reached by putting the cursor on its piece at home.
class ChosenBoard : public QuintolinScenario, public ::testing::WithParamInterface<int> {};

// Screen coordinates of the outline's outermost lines, all four inclusive.
struct Area {
  int left, right, top, bottom;
};

TEST_P(ChosenBoard, ShowsTheTripledPieceBesideTheSmallOnes) {
  const int n = GetParam();
  const Point target = HomeCells(n)[0];
  std::string keys = "key";
  // Steps of 20 end only on an exact match, so the target must lie on the cursor's grid or the
  // loop would swing around it forever. A target at (530, 270) gives eleven M and no vertical key.
  for (int x = 310; x != target.x; x += x < target.x ? 20 : -20) keys += x < target.x ? " M" : " K";
  for (int y = 270; y != target.y; y += y < target.y ? 20 : -20) keys += y < target.y ? " P" : " H";
  Play(std::string(kToChoice) + keys + " Space\n" + Snap("play"));
  const Picture play = Snapshot("play");

  const Area areas[quintolin::kPieceCount] = {
      {120, 420, 300, 360}, {200, 440, 260, 380}, {240, 420, 180, 360}, {240, 360, 180, 360},
      {240, 480, 180, 300}, {240, 420, 180, 360}, {240, 420, 180, 360}, {240, 420, 180, 360},
      {240, 480, 180, 300}, {240, 420, 180, 360}, {240, 420, 180, 360}, {240, 420, 180, 300},
  };
  // The table is in piece order from 1, hence the shift by one.
  const Area area = areas[n - 1];
  // The outline runs along every side of its area for at least one tripled cell.
  int left = 0, right = 0, top = 0, bottom = 0;
  for (int y = area.top; y <= area.bottom; ++y) {
    left += play.At(area.left, y) == 15;
    right += play.At(area.right, y) == 15;
  }
  for (int x = area.left; x <= area.right; ++x) {
    top += play.At(x, area.top) == 15;
    bottom += play.At(x, area.bottom) == 15;
  }
  // A tripled cell is 60 pixels wide, 61 with both ends. The sides of an uneven piece are only
  // partly drawn: board 4 has 181 on its left, but 61 at the bottom under its single lower cell.
  // The minimum makes the weakest side count.
  EXPECT_GE(std::min({left, right, top, bottom}), 61);

  // Play starts its cursor here whichever piece was chosen.
  EXPECT_TRUE(CursorAt(play, {210, 210}));
  EXPECT_TRUE(ShowsHelpLine(play));
  EXPECT_FALSE(ShowsChoiceLines(play));
  for (int k = 1; k <= quintolin::kPieceCount; ++k) {
    EXPECT_TRUE(CellsShow(play, HomeCells(k), k)) << "piece " << k;
  }
}

// The end of Range is exclusive, so the added one brings in the last piece.
INSTANTIATE_TEST_SUITE_P(Boards, ChosenBoard, ::testing::Range(1, quintolin::kPieceCount + 1));

TEST_F(QuintolinScenario, SpaceOverBackgroundDoesNothingOnEitherScreen) {
  // On the choice screen at the start, in play outside the board and inside it.
  Play(std::string(kToChoice) + Snap("choice") + "key Space\n" + Snap("choiceAfter") +
       kChooseBoard11 + Snap("outside") + "key Space\n" + Snap("outsideAfter") +
       "key M M M M M M P P P\n" + Snap("inside") + "key Space\n" + Snap("insideAfter"));
  // Comparing all pixels catches a moved cursor as well as a changed piece or text.
  EXPECT_EQ(Snapshot("choiceAfter").colors, Snapshot("choice").colors);
  EXPECT_EQ(Snapshot("outsideAfter").colors, Snapshot("outside").colors);
  EXPECT_EQ(Snapshot("insideAfter").colors, Snapshot("inside").colors);
  // (330, 270) lies inside board 11, in its middle row 240..420 x 240..300.
  EXPECT_TRUE(CursorAt(Snapshot("inside"), {330, 270}));
  EXPECT_EQ(CountColor(Snapshot("insideAfter"), 14), 0) << "nothing was picked up";
}

TEST_F(QuintolinScenario, EOnTheChoiceClearsItAndLeavesOnlyF) {
  const auto run =
      Play(std::string(kToChoice) + "key e\n" + Snap("cleared") +
           // where piece 11 stood, a space chooses nothing now
           kChooseBoard11 + Snap("stillChoosing") + "key e x Left\n" + Snap("later") + "key f\n");
  // With the pieces gone, the cursor and the text lines must still stand.
  const Picture cleared = Snapshot("cleared");
  EXPECT_EQ(PieceColoured(cleared), 0);
  EXPECT_TRUE(ShowsChoiceLines(cleared));
  EXPECT_TRUE(CursorAt(cleared, {310, 270}));
  const Picture stillChoosing = Snapshot("stillChoosing");
  EXPECT_FALSE(ShowsHelpLine(stillChoosing));
  EXPECT_TRUE(ShowsChoiceLines(stillChoosing));
  // Eleven steps right of 310 is 530: the cursor still moves, and only the choosing has stopped.
  // The later Left takes it to 510, while a second 'e' and 'x' change nothing.
  EXPECT_TRUE(CursorAt(stillChoosing, {530, 270}));
  EXPECT_TRUE(CursorAt(Snapshot("later"), {510, 270}));
  EXPECT_EQ(PieceColoured(Snapshot("later")), 0);
  EXPECT_EQ(run.standardOutput, "\n  Tschüß!");
}

TEST_F(QuintolinScenario, FInPlayIsIgnoredAndEReturnsToTheChoice) {
  const auto run = Play(std::string(kToChoice) + kChooseBoard11 + Snap("play") + "key f\n" +
                        Snap("afterF") + "key e\n" + Snap("choice") + "key f\n");
  // Had 'f' ended the program here, the later pictures and the return to the choice could not
  // follow.
  EXPECT_EQ(Snapshot("afterF").colors, Snapshot("play").colors);
  const Picture choice = Snapshot("choice");
  EXPECT_TRUE(ShowsChoiceLines(choice));
  EXPECT_FALSE(ShowsHelpLine(choice));
  // The cursor is back at its start, not at (530, 270) where the board was chosen.
  EXPECT_TRUE(CursorAt(choice, {310, 270}));
  // This point is on the left side of board 11, x 240, beside its middle row, and would be white
  // if the outline remained.
  EXPECT_EQ(choice.At(240, 250), 0) << "the board is gone";
  EXPECT_EQ(run.standardOutput, "\n  Tschüß!");
}

}  // namespace
