// What a whole falling game adds up to, for each falling game alike: the points and rows of
// cleared rows, the boxes that show them, the rows stored in the table, and the height at which
// a settled piece ends the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "falling/high_scores.h"
#include "platform/graph.h"
#include "tests/support/replay_scenario.h"

namespace {

using scenario::EveryFallingGame;
using scenario::GameUnderTest;
using scenario::kIntoGame;

// What the scenarios need to know of a game. Piece 1 is the upright bar in both; it enters in
// `spawnColumn` and, dropped at once, falls 343 pixels to row 1 for (343 - 60) / 2 = 141 points.
struct FallingGame {
  GameUnderTest game;
  int columns;
  int spawnColumn;
  int barCells;
  int pointsPerRow;
  const char* intoTable;  // from the game's last screen to the name entry
};

const FallingGame& Rules(const GameUnderTest& game) {
  static const FallingGame kSixfall = {scenario::kSixfall, 15, 7, 6, 500, "key x\n"};
  // Fivefall shows the statistics between the game and the tables; Return leaves them.
  static const FallingGame kFivefall = {scenario::kFivefall, 14, 6, 5, 300, "key x\nkey Enter\n"};
  return game.program == "sixfall" ? kSixfall : kFivefall;
}

// From the welcome into a game whose bars are dropped side by side from the left wall to the
// right one: the last completes as many rows as a bar has cells.
std::string FillRowsWithBars(const FallingGame& rules) {
  std::string script = "random";
  for (int c = 1; c <= rules.columns; ++c) script += " 0";
  script += std::string("\n") + kIntoGame;
  for (int column = 1; column <= rules.columns; ++column) {
    std::string keys = "key";
    const int moves = column - rules.spawnColumn;
    for (int m = 0; m < std::abs(moves); ++m) keys += moves < 0 ? " Left" : " Right";
    script += keys + " Space\n";
  }
  return script;
}

// The score and lines boxes as they must look.
test_support::Picture ExpectedScoreBoxes(int score, int lines) {
  return test_support::DrawnPicture([&] {
    platform::SetFillStyle(platform::kSolidFill, 15);
    platform::Bar(28, 146, 160, 160);
    platform::Bar(28, 166, 160, 180);
    platform::SetColor(0);
    platform::OutTextXY(30, 150, "Score:" + std::to_string(score));
    platform::OutTextXY(30, 170, "Lines:" + std::to_string(lines));
  });
}

using RoundOutcome = EveryFallingGame;

TEST_P(RoundOutcome, ClearedRowsScoreTheirPointsRaiseTheLinesAndReachTheTable) {
  const FallingGame& rules = Rules(GetParam());
  // One more piece, given up where it enters (40 points), with the boxes on screen meanwhile.
  const auto run = Replay(FillRowsWithBars(rules) + "random 1\nkey g\nsnap boxes\n" +
                          rules.intoTable + "type ZEILEN\nkey Enter\nkey e\nkey x\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;

  const int rows = rules.barCells;
  const int beforeLastPiece = rules.columns * (40 + 141) + rows * rules.pointsPerRow;
  const auto boxes = Snapshot("boxes");
  const auto expected = ExpectedScoreBoxes(beforeLastPiece, rows);
  EXPECT_TRUE(test_support::SameInRegion(boxes, expected, 20, 140, 170, 185))
      << "the boxes show Score:" << beforeLastPiece << " Lines:" << rows;
  const falling::ScoreEntry best = AllTimeTable().rows[0];
  EXPECT_EQ(falling::EntryName(best), "ZEILEN");
  EXPECT_EQ(best.points, beforeLastPiece + 40);
  EXPECT_EQ(best.rows, rows);
}

// Upright bars stack up the column they enter. Once the column is full, every further bar
// settles at its first, refused fall step with its pivot at 64 (Sixfall) or 70 (Fivefall): at
// or below the game-over line, so the game goes on. Piece 3, whose pivot lies higher in it, then
// settles with its pivot at 50 or 56, above the line, and ends the game.
TEST_P(RoundOutcome, APieceSettlingWithItsPivotAboveTheLineEndsTheGame) {
  const FallingGame& rules = Rules(GetParam());
  // The keys after the game come long after it ended, so that none of them reaches the round.
  const auto run = Replay(std::string("random 0 0 0 0 0 0 2\n") + kIntoGame + "wait 3600000\n" +
                          rules.intoTable + "type HOCH\nkey Enter\nkey e\nkey x\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const falling::ScoreEntry best = AllTimeTable().rows[0];
  EXPECT_EQ(falling::EntryName(best), "HOCH");
  EXPECT_EQ(best.points, 7 * 40) << "seven pieces settled, no row cleared";
  EXPECT_EQ(best.rows, 0);
}

INSTANTIATE_TEST_SUITE_P(Games, RoundOutcome,
                         ::testing::Values(scenario::kSixfall, scenario::kFivefall),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
