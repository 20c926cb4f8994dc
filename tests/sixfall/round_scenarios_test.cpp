// A Sixfall round driven through the replay tool: keys between fall steps, refused moves, the
// drop, giving up, the waits and the tones. Piece 1, the vertical bar, is forced with `random`:
// it enters with its cells at x = 273 (column 7) and y = 29, 43, ..., 99.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "falling/high_scores.h"
#include "falling/round.h"
#include "tests/support/replay_scenario.h"

namespace {

using scenario::CalibratedScenario;
using scenario::Event;
using scenario::kIntoGame;
using scenario::SixfallScenario;

// The points of the single all-time entry a game made, through the name entry after it.
std::string ThenEnterName(const std::string& name) {
  return "key x\ntype " + name + "\nkey Enter\nkey e\nkey x\n";
}

// True when the 13 x 13 square centred at (x, y) is filled with `color`, and the pixel rows
// just above and below it are not.
::testing::AssertionResult SquareAt(const test_support::Picture& picture, int x, int y, int color) {
  for (int dy = -6; dy <= 6; ++dy) {
    for (int dx = -6; dx <= 6; ++dx) {
      if (picture.At(x + dx, y + dy) != color) {
        return ::testing::AssertionFailure()
               << "pixel (" << x + dx << ", " << y + dy << ") is " << picture.At(x + dx, y + dy);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

using RoundScenario = CalibratedScenario;

TEST_F(RoundScenario, KeyWaitingAtPieceStartActsBeforeTheFirstFallStep) {
  // Left is there when the piece enters; "g" comes during the first fall step's wait.
  const auto run = Replay(std::string("random 0\n") + kIntoGame +
                          "key Left\nwait 300\nkey g\nsnap settled\n" + ThenEnterName("A"));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto picture = Snapshot("settled");
  // One cell to the left, then exactly one half-cell step down.
  for (int y = 36; y <= 106; y += 14) EXPECT_TRUE(SquareAt(picture, 259, y, 1)) << y;
  EXPECT_EQ(picture.At(259, 29), 0);
  EXPECT_EQ(picture.At(273, 60), 0);
}

TEST_F(RoundScenario, RefusedMoveLeavesThePieceAndTheFallStepStillFollows) {
  // Six moves reach column 1; the seventh meets the wall and is refused.
  const auto run =
      Replay(std::string("random 0\n") + kIntoGame +
             "key Left Left Left Left Left Left Left\nwait 300\nkey g\nsnap settled\n" +
             ThenEnterName("A"));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto picture = Snapshot("settled");
  for (int y = 36; y <= 106; y += 14) EXPECT_TRUE(SquareAt(picture, 189, y, 1)) << y;
  EXPECT_EQ(picture.At(203, 60), 0);
  EXPECT_EQ(picture.At(181, 60), 7) << "the left wall stays whole";
  // A steered piece settles with the 440 Hz tone over the settling wait.
  const auto events = Events();
  bool settleTone = false;
  for (size_t i = 0; i + 2 < events.size(); ++i) {
    if (events[i].name == "Sound" && events[i].argument == 440) {
      settleTone = events[i + 1].name == "Delay" && events[i + 1].argument == 40 &&
                   events[i + 2].name == "NoSound";
    }
  }
  EXPECT_TRUE(settleTone);
}

// Piece 2 (XX / X. / X. / X. / X.) enters with its pivot at (273, 57); each key acts on it at
// the start, then one fall step (7 pixels) follows before "g" settles it.
struct ActionCase {
  const char* keys;
  std::vector<std::pair<int, int>> cells;  // centres after the fall step
};

void PrintTo(const ActionCase& action, std::ostream* out) {
  *out << "keys " << action.keys;
}

class PieceActions : public RoundScenario, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(PieceActions, MoveTurnAndMirrorAboutThePivot) {
  const ActionCase& action = GetParam();
  const auto run = Replay(std::string("random 1\n") + kIntoGame + "key " + action.keys +
                          "\nwait 300\nkey g\nsnap settled\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto picture = Snapshot("settled");
  int filled = 0;
  for (const auto& [x, y] : action.cells) {
    EXPECT_TRUE(SquareAt(picture, x, y, 2)) << x << ", " << y;
  }
  for (int y = 30; y < 140; ++y) {
    for (int x = 182; x <= 392; ++x) filled += picture.At(x, y) == 2;
  }
  EXPECT_EQ(filled, 6 * 13 * 13) << "nothing else of the piece's colour";
}

const std::vector<std::pair<int, int>> kUnmoved = {{273, 36}, {287, 36}, {273, 50},
                                                   {273, 64}, {273, 78}, {273, 92}};

INSTANTIATE_TEST_SUITE_P(
    Keys, PieceActions,
    ::testing::Values(
        ActionCase{"s", {{273, 36}, {259, 36}, {273, 50}, {273, 64}, {273, 78}, {273, 92}}},
        ActionCase{"d", {{245, 50}, {245, 64}, {259, 64}, {273, 64}, {287, 64}, {301, 64}}},
        ActionCase{"scan:100", {{245, 50}, {245, 64}, {259, 64}, {273, 64}, {287, 64}, {301, 64}}},
        ActionCase{"M", {{287, 36}, {301, 36}, {287, 50}, {287, 64}, {287, 78}, {287, 92}}},
        ActionCase{"Right", {{287, 36}, {301, 36}, {287, 50}, {287, 64}, {287, 78}, {287, 92}}},
        ActionCase{"K", {{259, 36}, {273, 36}, {259, 50}, {259, 64}, {259, 78}, {259, 92}}},
        ActionCase{"k m", kUnmoved}, ActionCase{"Down Up", kUnmoved}));

TEST_F(RoundScenario, GivingUpHalfWayBetweenRowsSettlesThereForFortyPoints) {
  // Two fall steps (600 ms each) before "g" arrives: the cells lie half-way between rows.
  const auto run = Replay(std::string("random 0\n") + kIntoGame +
                          "wait 900\nkey g\nsnap settled\n" + ThenEnterName("HALB"));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto picture = Snapshot("settled");
  for (int y = 43; y <= 113; y += 14) EXPECT_TRUE(SquareAt(picture, 273, y, 1)) << y;
  EXPECT_EQ(picture.At(273, 36), 0);
  // The cells went into the Board one row lower: the middle line of row 24 (y = 120), which
  // the piece does not cover, is repainted in its colour.
  for (int x = 267; x <= 279; ++x) EXPECT_EQ(picture.At(x, 120), 1) << x;
  EXPECT_EQ(picture.At(273, 121), 0);
  const auto table = AllTimeTable();
  EXPECT_EQ(falling::EntryName(table.rows[0]), "HALB");
  EXPECT_EQ(table.rows[0].points, 40);
  EXPECT_EQ(table.rows[0].rows, 0);
  EXPECT_NE(run.standardOutput.find("Tschüß"), std::string::npos);
}

TEST_F(RoundScenario, VerticalBarDroppedAtOnceFallsToRowOneForDropPoints) {
  // The second bar is given up where it enters, which ends the game: 141 + 40 + 40 points.
  const auto run = Replay(std::string("random 0 0\n") + kIntoGame + "key Space g\nsnap over\n" +
                          ThenEnterName("DROP"));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto picture = Snapshot("over");
  // Lowest cell on row 1 (y = 442) after 343 pixels: the pivot went from y 57 to 400.
  for (int y = 372; y <= 428; y += 14) EXPECT_TRUE(SquareAt(picture, 273, y, 1)) << y;
  // The lowest square's bottom pixel row is the wall's top, redrawn when piece 2 entered.
  for (int y = 436; y <= 447; ++y) EXPECT_EQ(picture.At(273, y), 1) << y;
  EXPECT_EQ(picture.At(273, 365), 0);
  EXPECT_EQ(AllTimeTable().rows[0].points, 141 + 40 + 40);
}

TEST_F(RoundScenario, UnsteeredPieceFallsOntoRowOneAndSettlesSilently) {
  // 48 fall steps of 600 ms bring the lowest cell half-way above row 1; the step onto row 1 is
  // refused and the piece settles there. Piece 2 is falling when "g" arrives.
  const auto run =
      Replay(std::string("random 0 0\n") + kIntoGame + "wait 29500\nkey g\nsnap settled\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto picture = Snapshot("settled");
  for (int y = 372; y <= 428; y += 14) EXPECT_TRUE(SquareAt(picture, 273, y, 1)) << y;
  EXPECT_EQ(picture.At(273, 442), 1);
  EXPECT_EQ(picture.At(273, 365), 0);
  const auto events = Events();
  int fallSteps = 0;
  size_t i = 0;
  for (; i < events.size() && events[i].name == "Delay" && events[i].argument == 600; ++i) {
    ++fallSteps;
  }
  EXPECT_EQ(fallSteps, 48);
  ASSERT_LT(i + 1, events.size());
  EXPECT_EQ(events[i].name, "Delay") << "no steering tone before the settling wait";
  EXPECT_EQ(events[i].argument, 40);
  EXPECT_EQ(events[i + 1].name, "NoSound");
}

TEST_F(RoundScenario, DropToneRisesByTwentyHertzPerStepFromPivotPlusSixty) {
  const auto run = Replay(std::string("random 0 0\n") + kIntoGame + "key Space g\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto events = Events();
  ASSERT_GE(events.size(), 2u * 49 + 3);
  // 343 pixels are 49 steps; the tone starts at 57 + 60 Hz.
  for (int step = 0; step < 49; ++step) {
    const Event& tone = events[2 * step];
    const Event& wait = events[2 * step + 1];
    EXPECT_EQ(tone.name, "Sound") << step;
    EXPECT_EQ(tone.argument, 117 + 20 * step) << step;
    EXPECT_EQ(wait.name, "Delay") << step;
    EXPECT_EQ(wait.argument, 20) << step;
  }
  EXPECT_EQ(events[98].name, "NoSound");
  // A dropped piece settles without the steering tone.
  EXPECT_EQ(events[99].name, "Delay");
  EXPECT_EQ(events[99].argument, 40);
  EXPECT_EQ(events[100].name, "NoSound");
}

TEST_F(RoundScenario, DropWithoutSoundKeepsItsWaitsAndPlaysNoTone) {
  const auto run = Replay(std::string("random 0 0\nkey x\nkey o\nkey x\nkey Space g\n"));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto events = Events();
  ASSERT_GE(events.size(), 2u * 49);
  for (int step = 0; step < 49; ++step) {
    EXPECT_EQ(events[2 * step].argument, 0) << "Sound with frequency 0, step " << step;
    EXPECT_EQ(events[2 * step + 1].argument, 20) << step;
  }
}

// The waits of a round scale with 714 / calibrationTime and round halves away from zero.
struct PacingCase {
  double calibrationTime;
  int dropStep, settling, fallStep;  // ms; fallStep -1: the round never gets to fall
};

void PrintTo(const PacingCase& pacing, std::ostream* out) {
  *out << "calibration " << pacing.calibrationTime;
}

class RoundPacing : public RoundScenario, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(RoundPacing, WaitsFollowTheCalibration) {
  const PacingCase& pacing = GetParam();
  WriteSpeedFile(pacing.calibrationTime);
  // Piece 1 is dropped at once; piece 2 falls until "g" arrives.
  const auto run =
      Replay(std::string("random 0 0\n") + kIntoGame + "key Space\nwait 1500\nkey g\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto events = Events();
  ASSERT_GE(events.size(), 101u);
  EXPECT_EQ(events[1].argument, pacing.dropStep);
  EXPECT_EQ(events[99].name, "Delay");
  EXPECT_EQ(events[99].argument, pacing.settling);
  if (pacing.fallStep >= 0) {
    ASSERT_GE(events.size(), 102u);
    EXPECT_EQ(events[101].name, "Delay");
    EXPECT_EQ(events[101].argument, pacing.fallStep);
  }
}

INSTANTIATE_TEST_SUITE_P(Calibrations, RoundPacing,
                         // Piece 2 falls at 181 points: factor 599.
                         ::testing::Values(PacingCase{714, 20, 40, 599},
                                           PacingCase{1428, 10, 20, 300},  // 299.5 rounds up
                                           PacingCase{5712, 3, 5, 75}));   // 2.5 rounds up

// A stored calibration that cannot pace anything paces the game as a sound machine's would.
class UnusableCalibration : public RoundScenario, public ::testing::WithParamInterface<double> {};

TEST_P(UnusableCalibration, PacesAsASoundMachine) {
  const std::string script =
      std::string("random 0 0\n") + kIntoGame + "key Space\nwait 1500\nkey g\n";
  WriteSpeedFile(falling::kSoundMachineCalibrationTime);
  ASSERT_EQ(Replay(script).exitCode, 0);
  const std::string expected = scenario::ReadText(OutPath("events.log"));
  WriteSpeedFile(GetParam());
  ASSERT_EQ(Replay(script).exitCode, 0);
  EXPECT_EQ(scenario::ReadText(OutPath("events.log")), expected);
}

INSTANTIATE_TEST_SUITE_P(Calibrations, UnusableCalibration,
                         ::testing::Values(0.0, -714.0, 1.0, 199.0));

TEST(StepDelay, ShortensWithTheScoreAndNeverGoesNegative) {
  EXPECT_EQ(falling::StepDelay(1.0, 0), 600);
  EXPECT_EQ(falling::StepDelay(1.0, 10000), 530);  // 600 - 100 + 30
  EXPECT_EQ(falling::StepDelay(1.0, 86000), 0);
  EXPECT_EQ(falling::StepDelay(1.0, 86100), 0);           // the factor is negative from here on
  EXPECT_EQ(falling::StepDelay(1.0, -330), 600 + 3 - 1);  // truncation toward zero
}

}  // namespace
