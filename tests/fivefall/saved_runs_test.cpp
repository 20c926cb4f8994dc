// Runs that random key streams once found, replayed from what they were saved with: the script,
// the start time and the files the game started with (saved_runs/NAME).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "tests/support/file_bytes.h"
#include "tests/support/replay_scenario.h"

namespace {

namespace fs = std::filesystem;

struct SavedRun {
  std::string name;
  std::string start;
};

void PrintTo(const SavedRun& run, std::ostream* out) {
  *out << run.name;
}

// A run that goes wrong again could write its events log without end (gigabytes): the game is
// held to a file size that the sound run stays far below, and dies of the limit otherwise.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = std::min(bytes, saved_.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

class SavedFivefallRun : public scenario::ReplayScenario,
                         public ::testing::WithParamInterface<SavedRun> {
 protected:
  void SetUp() override {
    UseGame(scenario::kFivefall);
    ReplayScenario::SetUp();
  }
};

// The longest run of drop steps: each is a tone and its wait, the tone 20 Hz above the last.
int LongestDrop(const std::vector<scenario::Event>& events) {
  int longest = 0;
  int steps = 0;
  int lastHertz = 0;
  for (const scenario::Event& event : events) {
    if (event.name == "Delay") continue;
    const bool rising = event.name == "Sound" && steps > 0 && event.argument == lastHertz + 20;
    steps = event.name == "Sound" ? (rising ? steps + 1 : 1) : 0;
    lastHertz = event.argument;
    longest = std::max(longest, steps);
  }
  return longest;
}

// A piece that slid over a wall top used to leave the screen there: beyond its edge every pixel
// reads as background, so a drop found no floor and fell about 9000 steps, until its y wrapped,
// with a rising tone for over a minute. Now the edge holds it like a wall.
TEST_P(SavedFivefallRun, NoPieceFallsBeyondTheScreen) {
  const fs::path saved = fs::path(SAVED_RUNS_DIR) / GetParam().name;
  for (const auto& file : fs::directory_iterator(saved / "files")) {
    WriteGameFile(file.path().filename().string(), test_support::ReadBytes(file.path()));
  }
  const std::string script = test_support::ReadText(saved / "script.txt");
  scenario::ReplayRun run;
  {
    const FileSizeLimit limit(32 << 20);
    run = Replay(script, GetParam().start);
  }
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  // No drop is longer than the screen is high.
  EXPECT_LE(LongestDrop(Events()), platform::kScreenHeight / 7);
}

INSTANTIATE_TEST_SUITE_P(FoundBySoaking, SavedFivefallRun,
                         ::testing::Values(SavedRun{"drop-off-screen-1", "10:00:00.00"},
                                           SavedRun{"drop-off-screen-midnight", "23:59:45.68"}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
