// A run recorded with --record and played back with --play: the same files byte for byte, the
// same tones and waits in the same order, the same screens, and the same end, also for a program
// that was stopped while it waited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/replay_scenario.h"

namespace {

using scenario::Event;
using scenario::ReplayRun;
using scenario::ReplayScenario;

// The tones and waits in their order; the clock stands still in a replay while the program
// waits for a key, so their times are not compared.
std::vector<std::string> Calls(const std::vector<Event>& events) {
  std::vector<std::string> calls;
  for (const Event& event : events)
    calls.push_back(event.name + " " + std::to_string(event.argument));
  return calls;
}

class RecordAndPlay : public scenario::EveryFallingGame {
 protected:
  // Runs `script` recorded, then plays the recording where the run started, with the files the
  // program found then; returns the run's and the replay's files and calls.
  void RecordThenPlay(const std::string& script, const std::string& playOptions = "") {
    const auto recording = GamePath("run.rec");
    const ReplayRun recorded =
        Replay(script, "10:00:00.00", "--record '" + recording.string() + "'");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.standardError;
    runOutput_ = recorded.standardOutput;
    runScores_ = ReadGameFile(std::string(game().scoreFile));
    runSpeed_ = ReadGameFile(std::string(game().speedFile));
    runCalls_ = Calls(Events());
    runFinal_ = scenario::ReadText(OutPath("final.png"));
    // Files the replay must bring back as the program first found them.
    std::filesystem::remove(GamePath(std::string(game().scoreFile)));
    WriteGameFile(std::string(game().speedFile), {1, 2, 3});
    std::filesystem::remove(OutPath("final.png"));
    played_ = PlayRecording(recording, playOptions);
  }

  std::string runOutput_;
  std::vector<uint8_t> runScores_;
  std::vector<uint8_t> runSpeed_;
  std::vector<std::string> runCalls_;
  std::string runFinal_;
  ReplayRun played_;
};

TEST_P(RecordAndPlay, GivesTheRunsFilesTonesAndFarewell) {
  RecordThenPlay(std::string(scenario::kIntoGame) +
                 "key Left d Space\nwait 3000\nkey s Right Space\nwait 3000\nkey g\nwait 500\n"
                 "key x\nwait 500\n" +
                 (game().program == "fivefall" ? "key Enter\nwait 500\n" : "") +
                 "type Rita\nkey Enter\nkey e x\n");
  ASSERT_EQ(played_.exitCode, 0) << played_.standardError;
  EXPECT_EQ(played_.standardOutput, runOutput_);
  EXPECT_EQ(ReadGameFile(std::string(game().scoreFile)), runScores_);
  EXPECT_EQ(ReadGameFile(std::string(game().speedFile)), runSpeed_);
  EXPECT_EQ(Calls(Events()), runCalls_);
  EXPECT_EQ(falling::EntryName(AllTimeTable().rows[0]), "Rita");
}

TEST_P(RecordAndPlay, EndsWhereTheRunWasStoppedWithTheSameScreen) {
  // The script runs out in mid-game: the run is ended as the program waits at the game's end.
  RecordThenPlay(std::string(scenario::kIntoGame) + "key Left Space\n");
  ASSERT_EQ(played_.exitCode, 0) << played_.standardError;
  ASSERT_FALSE(runFinal_.empty());
  EXPECT_EQ(scenario::ReadText(OutPath("final.png")), runFinal_);
  EXPECT_EQ(Calls(Events()), runCalls_);
}

INSTANTIATE_TEST_SUITE_P(FallingGames, RecordAndPlay,
                         ::testing::Values(scenario::kSixfall, scenario::kFivefall),
                         [](const auto& info) { return std::string(info.param.program); });

TEST_F(ReplayScenario, ARecordingThatCannotBeWrittenIsSaidAtOnce) {
  const ReplayRun run = Replay("key x\n", "10:00:00.00", "--record /nonexistent/folder/run.rec");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.standardError.find("cannot write the recording /nonexistent/folder/run.rec"),
            std::string::npos)
      << run.standardError;
}

TEST_F(ReplayScenario, ARecordingNeverTakesAGamesFile) {
  // Given by mistake for a table that exists: refused, the table as it was.
  WriteGameFile("sixsc", std::vector<uint8_t>(270, 7));
  const ReplayRun onTable =
      Replay("key x\n", "10:00:00.00", "--record '" + GamePath("sixsc").string() + "'");
  EXPECT_EQ(onTable.exitCode, 2);
  EXPECT_NE(onTable.standardError.find("holds no recording; it is left as it is"),
            std::string::npos)
      << onTable.standardError;
  EXPECT_EQ(ReadGameFile("sixsc"), std::vector<uint8_t>(270, 7));
  // For a table not yet made: the game stops before it reads the recording as its table.
  std::filesystem::remove(GamePath("sixsc"));
  WriteSpeedFile(714);
  const ReplayRun asTable = Replay(std::string(scenario::kIntoGame), "10:00:00.00",
                                   "--record '" + GamePath("sixsc").string() + "'");
  EXPECT_EQ(asTable.exitCode, 2);
  EXPECT_NE(asTable.standardError.find("is the game's own file sixsc"), std::string::npos)
      << asTable.standardError;
  EXPECT_TRUE(scenario::ReadText(GamePath("sixsc")).starts_with("recording 1 sixfall\n"));
}

}  // namespace
