/*
 * Runs the replay tool as a separate process for each scenario and reads back what it leaves
 * behind. Every test gets its own scratch directory, which holds the script, the game's files and
 * the captured output, with the tool's snapshots and event log in a subdirectory. A test writes
 * game files first, then replays, then reads the results. The fixtures at the end also store a
 * calibration before the test body starts.
 */
#include "tests/support/replay_scenario.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "falling/real48.h"

namespace scenario {

namespace {

// The quotes keep a path with spaces together as one shell argument. The path itself must not
// contain a single quote.
std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

}  // namespace

std::string ReplayTool() {
  return REPLAY_PATH;
}

void ReplayScenario::SetUp() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) {
    // Parameterized tests have names with a slash, which would otherwise be taken as a nested
    // directory.
    if (c == '/') c = '_';
  }
  // The process id keeps test processes that run at the same time out of each other's files.
  directory_ = std::filesystem::temp_directory_path() /
               (std::string(game_.program) + "-scenario-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  out_ = directory_ / "out";
}

void ReplayScenario::TearDown() {
  // After a failure the directory stays, so that the script, output and snapshots can be examined.
  if (!HasFailure()) std::filesystem::remove_all(directory_);
}

ReplayRun ReplayScenario::Replay(const std::string& script, const std::string& start,
                                 const std::string& options) {
  const auto scriptPath = directory_ / "script.txt";
  std::ofstream(scriptPath, std::ios::binary) << script;
  return RunReplay(std::string(game_.program) + " --start " + start + " " + options + " " +
                   Quoted(scriptPath));
}

ReplayRun ReplayScenario::PlayRecording(const std::filesystem::path& recording,
                                        const std::string& options) {
  // Passes neither a game name nor a start time, unlike Replay.
  return RunReplay("--play " + Quoted(recording) + " " + options);
}

ReplayRun ReplayScenario::RunReplay(const std::string& arguments) {
  const auto stdoutPath = directory_ / "stdout.txt";
  const auto stderrPath = directory_ / "stderr.txt";
  const std::string command = "'" + ReplayTool() + "' " + arguments + " --dir " +
                              Quoted(directory_) + " --out " + Quoted(out_) + " >" +
                              Quoted(stdoutPath) + " 2>" + Quoted(stderrPath);
  const int status = std::system(command.c_str());
  ReplayRun run;
  // An exit code of -1 means that the command did not end by a normal exit.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.standardOutput = ReadText(stdoutPath);
  run.standardError = ReadText(stderrPath);
  return run;
}

void ReplayScenario::WriteGameFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  test_support::WriteBytes(GamePath(name), bytes);
}

std::vector<uint8_t> ReplayScenario::ReadGameFile(const std::string& name) const {
  return test_support::ReadBytes(GamePath(name));
}

// Must run before Replay to have an effect, and replaces any calibration stored earlier in the
// test.
void ReplayScenario::WriteSpeedFile(double calibrationTime) {
  const auto bytes = falling::EncodeReal48(calibrationTime);
  WriteGameFile(std::string(game_.speedFile), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

Picture ReplayScenario::Snapshot(const std::string& name) const {
  return test_support::ReadPicture(out_ / (name + ".png"));
}

std::string ReplayScenario::TextSnapshot(const std::string& name) const {
  return ReadText(out_ / (name + ".txt"));
}

std::vector<Event> ReplayScenario::Events() const {
  std::vector<Event> events;
  std::istringstream log(ReadText(out_ / "events.log"));
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    Event event;
    fields >> event.milliseconds >> event.name;
    // Read separately from the time and name: on a line without a number this fails and leaves
    // event.argument as it was.
    fields >> event.argument;
    events.push_back(event);
  }
  return events;
}

void CalibratedScenario::SetUp() {
  ReplayScenario::SetUp();
  // Comes after the base SetUp, which empties the directory. Waits scale with 714 /
  // calibrationTime, so 714 gives a factor of 1 and the first fall step takes 600 ms.
  WriteSpeedFile(714);
}

void EveryFallingGame::SetUp() {
  // The game has to be chosen first, because the directory name and the speed file's name both
  // come from it.
  UseGame(GetParam());
  ReplayScenario::SetUp();
  WriteSpeedFile(714);
}

falling::ScoreTable ReplayScenario::AllTimeTable() {
  const std::vector<uint8_t> bytes = ReadGameFile(std::string(game_.scoreFile));
  EXPECT_EQ(bytes.size(), falling::kScoreTableBytes);
  // EXPECT_EQ records a wrong size but does not stop, so this return keeps DecodeTable from
  // reading past the end of a short or missing file.
  if (bytes.size() < falling::kScoreTableBytes) return {};
  return falling::DecodeTable(bytes.data());
}

}  // namespace scenario
