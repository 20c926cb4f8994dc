// Runs Sixfall through build/bin/replay in a fresh directory and reads back what it left:
// snapshots, data files, the log of tones and waits, standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "falling/high_scores.h"

namespace scenario {

struct ReplayRun {
  int exitCode = -1;
  std::string standardOutput;
  std::string standardError;
};

// A graphics snapshot as colour numbers, read back through the palette.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> colors;
  int At(int x, int y) const { return colors[static_cast<size_t>(y) * width + x]; }
};

struct Event {
  uint64_t milliseconds = 0;
  std::string name;  // Sound, NoSound or Delay
  int argument = 0;
};

// Each test gets a directory of its own in which the game runs; snapshots go to out/.
class SixfallScenario : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ReplayRun Replay(const std::string& script, const std::string& start = "10:00:00.00");

  std::filesystem::path GamePath(const std::string& name) const { return directory_ / name; }
  std::filesystem::path OutPath(const std::string& name) const { return out_ / name; }

  void WriteGameFile(const std::string& name, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadGameFile(const std::string& name) const;
  // The speed file as a check that took `calibrationTime` hundredths would leave it.
  void WriteSpeedFile(double calibrationTime);

  Picture Snapshot(const std::string& name) const;          // out/NAME.png
  std::string TextSnapshot(const std::string& name) const;  // out/NAME.txt
  std::vector<Event> Events() const;

 private:
  std::filesystem::path directory_;
  std::filesystem::path out_;
};

// A scenario that starts with a speed file at the reference calibration, so every wait of a game
// is the unscaled one and no speed check runs first.
class CalibratedScenario : public SixfallScenario {
 protected:
  void SetUp() override;
  // The all-time table as the score file holds it.
  falling::ScoreTable AllTimeTable();
};

// The keys from the welcome screen into a game with sound, over the tables screen.
inline constexpr char kIntoGame[] = "key x\nkey m\nkey x\n";

std::string ReadText(const std::filesystem::path& path);

}  // namespace scenario
