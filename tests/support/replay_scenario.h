// Runs a game through build/bin/replay in a fresh directory and reads back what it left:
// snapshots, data files, the log of tones and waits, standard output. The game and its file
// names are parameters, so one scenario can run for every game that has the files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "falling/high_scores.h"
#include "tests/support/file_bytes.h"
#include "tests/support/picture.h"

namespace scenario {

using test_support::Picture;
using test_support::ReadText;

// A program as replay names it, and the data files it keeps in its directory (empty when it
// keeps none).
struct GameUnderTest {
  std::string_view program;
  std::string_view scoreFile;
  std::string_view speedFile;
};

inline constexpr GameUnderTest kSixfall = {"sixfall", "sixsc", "sixsped"};
inline constexpr GameUnderTest kFivefall = {"fivefall", "highsc", "speed"};

inline void PrintTo(const GameUnderTest& game, std::ostream* out) {
  *out << game.program;
}

struct ReplayRun {
  int exitCode = -1;
  std::string standardOutput;
  std::string standardError;
};

struct Event {
  uint64_t milliseconds = 0;
  std::string name;  // Sound, NoSound or Delay
  int argument = 0;
};

// Where the replay tool was built.
std::string ReplayTool();

// Each test gets a directory of its own in which the game runs; snapshots go to out/. The game
// is Sixfall unless the test chooses another with UseGame before its first Replay.
class ReplayScenario : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void UseGame(const GameUnderTest& game) { game_ = game; }
  const GameUnderTest& game() const { return game_; }

  // `options`: further options of replay, such as --record FILE.
  ReplayRun Replay(const std::string& script, const std::string& start = "10:00:00.00",
                   const std::string& options = "");
  // replay --play RECORDING with further `options`, in the test's directory.
  ReplayRun PlayRecording(const std::filesystem::path& recording, const std::string& options = "");

  std::filesystem::path GamePath(const std::string& name) const { return directory_ / name; }
  std::filesystem::path OutPath(const std::string& name) const { return out_ / name; }

  void WriteGameFile(const std::string& name, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadGameFile(const std::string& name) const;
  // The speed file as a check that took `calibrationTime` hundredths would leave it.
  void WriteSpeedFile(double calibrationTime);
  // The all-time table as the score file holds it.
  falling::ScoreTable AllTimeTable();

  Picture Snapshot(const std::string& name) const;          // out/NAME.png
  std::string TextSnapshot(const std::string& name) const;  // out/NAME.txt
  std::vector<Event> Events() const;

 private:
  ReplayRun RunReplay(const std::string& arguments);  // in the directory, snapshots to out/

  GameUnderTest game_ = kSixfall;
  std::filesystem::path directory_;
  std::filesystem::path out_;
};

using SixfallScenario = ReplayScenario;

// A scenario that starts with a speed file at the reference calibration, so every wait of a game
// is the unscaled one and no speed check runs first.
class CalibratedScenario : public ReplayScenario {
 protected:
  void SetUp() override;
};

// The same, for a scenario that runs for every falling game given as its parameter.
class EveryFallingGame : public ReplayScenario,
                         public ::testing::WithParamInterface<GameUnderTest> {
 protected:
  void SetUp() override;
};

// The keys from the welcome screen into a game with sound, over the tables screen.
inline constexpr char kIntoGame[] = "key x\nkey m\nkey x\n";

}  // namespace scenario
