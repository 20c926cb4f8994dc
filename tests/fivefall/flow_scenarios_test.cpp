// Fivefall's program through the replay tool: the first start, the key dialog and the keys it
// gives the next game, the statistics between a game and the tables, and the farewell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "falling/high_scores.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "tests/support/replay_scenario.h"

namespace {

using scenario::kIntoGame;

const std::vector<uint8_t> kDefaultKeyFile = {0x4B, 0x4D, 0x20, 0x73, 0x64, 0x67};

class FivefallFlow : public scenario::ReplayScenario {
 protected:
  void SetUp() override {
    UseGame(scenario::kFivefall);
    ReplayScenario::SetUp();
  }
};

// With a speed file in place no check runs, so the menu leads straight to the key file.
class CalibratedFivefall : public FivefallFlow {
 protected:
  void SetUp() override {
    FivefallFlow::SetUp();
    WriteSpeedFile(714);
  }
};

TEST_F(FivefallFlow, FirstStartCreatesTheScoreThenTheSpeedThenTheKeyFile) {
  // At the task screen only the score file exists.
  ASSERT_EQ(Replay("key x\n").exitCode, 0);
  const auto table = falling::EncodeTable(falling::DefaultTable());
  EXPECT_EQ(ReadGameFile("highsc"), std::vector<uint8_t>(table.begin(), table.end()));
  EXPECT_FALSE(std::filesystem::exists(GamePath("speed")));
  EXPECT_FALSE(std::filesystem::exists(GamePath("ftast")));

  // At the speed check's "Fertig!" the speed file holds its value; the key file is not there.
  std::filesystem::remove(GamePath("highsc"));
  ASSERT_EQ(Replay("key x\nkey m\nkey x\n").exitCode, 0);
  EXPECT_EQ(ReadGameFile("speed").size(), 6u);
  EXPECT_FALSE(std::filesystem::exists(GamePath("ftast")));

  // After Return the key file is created with the default keys, and the game starts.
  std::filesystem::remove(GamePath("speed"));
  ASSERT_EQ(Replay("key x\nkey m\nkey x\nkey Enter\n").exitCode, 0);
  EXPECT_EQ(ReadGameFile("ftast"), kDefaultKeyFile);
}

TEST_F(FivefallFlow, EndStillPassesThroughTheTablesTheSpeedCheckAndTheKeyFile) {
  const auto run = Replay("key x\nkey e\nwait 10\nsnap tables\nkey x\nkey Enter\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_NE(TextSnapshot("tables").find("Ewige TOP-TEN:"), std::string::npos);
  EXPECT_EQ(ReadGameFile("speed").size(), 6u);
  EXPECT_EQ(ReadGameFile("ftast"), kDefaultKeyFile);
  EXPECT_EQ(run.standardOutput, "Tschüß\n");
}

// The dialog throws away a key that is already waiting, before the first prompt and after every
// key, so each key of the player (and the first one after the dialog) comes a little after the
// one before.
std::string Dialog(const std::vector<std::string>& keys) {
  std::string script;
  for (const std::string& key : keys) script += "wait 100\nkey " + key + "\n";
  return script;
}

TEST_F(CalibratedFivefall, AssignedKeysAreInTheFileAtOnceAndSteerTheNextGame) {
  // Upper-case M and Left do nothing on the task screen; Ctrl+Right (scan code 116) acts as "t".
  const std::string script = std::string("random 0 0\nkey x\nkey M Left Ctrl+Right\nkey x\n") +
                             Dialog({"a", "b", "F1", "c", "Esc", "p"}) +
                             // The old give-up key "g" does nothing now; "a" moves, F1 drops.
                             "wait 100\nkey m\nkey x\nkey g a F1\nkey p\nsnap second\n" +
                             "key x\nkey Enter\ntype TASTEN\nkey Enter\nkey e\nkey x\n";
  const auto run = Replay(script);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(ReadGameFile("ftast"), (std::vector<uint8_t>{'a', 'b', 59, 'c', 27, 'p'}));

  const falling::ScoreEntry best = AllTimeTable().rows[0];
  EXPECT_EQ(falling::EntryName(best), "TASTEN");
  EXPECT_EQ(best.points, 40 + 141 + 40) << "a dropped bar, then a bar given up";

  // The first bar lies in column 5, one left of where it entered; the legend at the second
  // piece's start names the new keys, in white.
  const auto second = Snapshot("second");
  for (int y = 378; y <= 434; y += 14) EXPECT_EQ(second.At(245, y), 1) << y;
  EXPECT_EQ(second.At(259, 434), 0);
  const auto legend = test_support::DrawnPicture([] {
    platform::SetColor(15);
    platform::OutTextXY(5, 1,
                        "links: a  rechts: b  fallen: ;  spiegeln: c  drehen: ESC  aufgeben: p");
  });
  EXPECT_TRUE(test_support::SameInRegion(second, legend, 0, 0, 639, 9));
}

struct RepeatedKey {
  const char* first;
  const char* second;
};

class RepeatedKeys : public CalibratedFivefall,
                     public ::testing::WithParamInterface<RepeatedKey> {};

TEST_P(RepeatedKeys, AreAskedForAgainOnTheNextLine) {
  const auto run = Replay(std::string("key x\nkey t\nkey x\n") +
                          Dialog({GetParam().first, GetParam().second}) + "wait 10\nsnap dialog\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  // Snapshot lines end without their trailing blanks.
  const std::string prompts =
      "Taste für links drücken:\nTaste für rechts drücken:\nTaste für rechts drücken:\n";
  EXPECT_EQ(TextSnapshot("dialog").substr(0, prompts.size()), prompts);
}

// Left and the capital K are one key, code 75.
INSTANTIATE_TEST_SUITE_P(Dialog, RepeatedKeys,
                         ::testing::Values(RepeatedKey{"a", "a"}, RepeatedKey{"Left", "K"}));

TEST_F(CalibratedFivefall, PAsTheGiveUpKeyLetsPiecesLandByThemselves) {
  WriteGameFile("ftast", {75, 77, 32, 's', 'd', 'p'});
  // Six bars stack up and go on settling at the top; piece 3 then settles too high.
  const auto run = Replay(std::string("random 0 0 0 0 0 0 2\n") + kIntoGame +
                          "wait 3600000\nkey x\nkey Enter\ntype P\nkey Enter\nkey e\nkey x\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(AllTimeTable().rows[0].points, 7 * 40);
}

TEST_F(CalibratedFivefall, StatisticsFollowTheGameAfterAKeyAndTheTablesFollowReturn) {
  // The game's last screen stands until a key.
  ASSERT_EQ(Replay(std::string("random 0\n") + kIntoGame + "key g\n").exitCode, 0);
  EXPECT_EQ(Snapshot("final").At(178, 100), 7) << "the well's left wall";

  // The statistics wait for Return: the score file is still the default one meanwhile.
  ASSERT_EQ(Replay(std::string("random 0\n") + kIntoGame + "key g\nkey x\n").exitCode, 0);
  const auto statistics = Snapshot("final");
  EXPECT_EQ(statistics.At(178, 100), 0) << "the game is gone";
  EXPECT_EQ(statistics.At(27, 27), 1) << "piece 1 at its place";
  EXPECT_EQ(falling::EntryName(AllTimeTable().rows[0]), " NOBODY ");

  // After Return the name entry for the all-time table comes.
  ASSERT_EQ(Replay(std::string("random 0\n") + kIntoGame + "key g\nkey x\nkey Enter\n").exitCode,
            0);
  EXPECT_NE(TextSnapshot("final").find("ewigen"), std::string::npos);
}

}  // namespace
