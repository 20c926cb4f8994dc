// Sixfall's program flow through the replay tool: the first start, the menu keys, the speed
// check on demand and the farewell.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "falling/high_scores.h"
#include "falling/real48.h"
#include "tests/support/replay_scenario.h"

namespace {

using scenario::ReadText;
using scenario::SixfallScenario;

bool RanSpeedCheck(const std::vector<scenario::Event>& events) {
  int steps = 0;
  bool pause = false;
  for (const auto& event : events) {
    if (event.name == "Delay" && event.argument == 300) ++steps;
    if (event.name == "Delay" && event.argument == 400) pause = true;
  }
  return steps > 0 && pause;
}

class FirstStart : public SixfallScenario, public ::testing::WithParamInterface<char> {};

TEST_P(FirstStart, CreatesTheDefaultTableAndRunsTheSpeedCheckWhateverTheMenuKey) {
  const char menuKey = GetParam();
  // Welcome, menu, tables, then Return for the speed check's "Fertig!". After "m" or "o" the
  // game plays itself out without keys and waits at its last screen.
  const auto run = Replay(std::string("key x\nkey ") + menuKey + "\nkey x\nkey Enter\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;

  const auto expected = falling::EncodeTable(falling::DefaultTable());
  EXPECT_EQ(ReadGameFile("sixsc"), std::vector<uint8_t>(expected.begin(), expected.end()));
  const auto speed = ReadGameFile("sixsped");
  ASSERT_EQ(speed.size(), 6u);
  EXPECT_GT(falling::DecodeReal48(speed.data()), 0);
  EXPECT_TRUE(RanSpeedCheck(Events()));
  if (menuKey == 'e') {
    EXPECT_EQ(run.standardOutput, "Tschüß\n");
  } else {
    EXPECT_TRUE(std::filesystem::exists(OutPath("final.png"))) << "the game's last screen";
  }
}

INSTANTIATE_TEST_SUITE_P(MenuKeys, FirstStart, ::testing::Values('m', 'o', 'e'));

TEST_F(SixfallScenario, DefaultScoreFileHoldsTenNobodyRows) {
  const auto run = Replay("key x\nkey e\nkey x\nkey Enter\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto bytes = ReadGameFile("sixsc");
  ASSERT_EQ(bytes.size(), 270u);
  const std::vector<uint8_t> row = {8, ' ', 'N', 'O', 'B', 'O', 'D', 'Y', ' '};
  for (int k = 0; k < 10; ++k) {
    const auto begin = bytes.begin() + 27 * k;
    EXPECT_EQ(std::vector<uint8_t>(begin, begin + 9), row) << k;
    EXPECT_EQ(std::vector<uint8_t>(begin + 9, begin + 27), std::vector<uint8_t>(18, 0)) << k;
  }
}

TEST_F(SixfallScenario, SpeedCheckOnDemandReplacesTheValueAndReturnsToTheTaskScreen) {
  WriteSpeedFile(714);
  const auto run = Replay("key x\nkey g\nkey x\nkey Enter\nwait 10\nsnap task\nkey e\nkey x\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_TRUE(RanSpeedCheck(Events()));
  const auto speed = ReadGameFile("sixsped");
  ASSERT_EQ(speed.size(), 6u);
  // Drawing takes no virtual time: the fall is 300 ms, 30 hundredths, per step.
  const double measured = falling::DecodeReal48(speed.data());
  EXPECT_NE(measured, 714);
  EXPECT_GT(measured, 0);
  EXPECT_EQ(std::fmod(measured, 30), 0);
  // Back on the task screen, not in a game: the first menu line stands there.
  const auto task = Snapshot("task");
  bool menuText = false;
  for (int x = 165; x < 465 && !menuText; ++x) menuText = task.At(x, 353) == 15;
  EXPECT_TRUE(menuText);
  for (const auto& event : Events()) {
    EXPECT_NE(event.argument, 600) << "no fall step of a game";
  }
  EXPECT_EQ(run.standardOutput, "Tschüß\n");
}

// Keys that must leave the task screen standing, and keys that count as a menu letter.
struct MenuCase {
  const char* keys;
  bool accepted;
};

void PrintTo(const MenuCase& menu, std::ostream* out) {
  *out << "keys " << menu.keys;
}

class TaskScreenMenu : public SixfallScenario, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(TaskScreenMenu, OnlyLowerCaseLettersAndTheirScanCodesCount) {
  WriteSpeedFile(714);
  const MenuCase& menu = GetParam();
  const auto run = Replay(std::string("key x\nkey ") + menu.keys + "\nwait 10\nsnap after\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  if (menu.accepted) {
    EXPECT_NE(TextSnapshot("after").find("Heutige TOP-TEN:"), std::string::npos);
  } else {
    EXPECT_TRUE(std::filesystem::exists(OutPath("after.png")));
    EXPECT_FALSE(std::filesystem::exists(OutPath("after.txt")));
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, TaskScreenMenu,
                         ::testing::Values(MenuCase{"E G M O", false},
                                           MenuCase{"k x Enter Esc", false},
                                           MenuCase{"Left Right F1", false},
                                           MenuCase{"scan:101", true},  // extended key 0, 101
                                           MenuCase{"E e", true}, MenuCase{"o", true}));

TEST_F(SixfallScenario, EndShowsTheTablesOnceMoreAndSaysGoodbye) {
  WriteSpeedFile(714);
  const auto run = Replay("key x\nkey e\nwait 10\nsnap tables\nkey x\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const std::string tables = TextSnapshot("tables");
  EXPECT_NE(tables.find("Heutige TOP-TEN:"), std::string::npos);
  EXPECT_NE(tables.find("Ewige TOP-TEN:"), std::string::npos);
  EXPECT_EQ(run.standardOutput, "Tschüß\n");
}

TEST_F(SixfallScenario, SpeedCheckAcrossMidnightStoresThePositiveDuration) {
  const auto run = Replay("key x\nkey e\nkey x\nkey Enter\n", "23:59:55.00");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  int steps = 0;
  for (const auto& event : Events()) steps += event.name == "Delay" && event.argument == 300;
  ASSERT_GT(steps * 300, 5000) << "the check must outlast the day";
  const auto speed = ReadGameFile("sixsped");
  ASSERT_EQ(speed.size(), 6u);
  EXPECT_EQ(falling::DecodeReal48(speed.data()), 30.0 * steps);
}

TEST_F(SixfallScenario, PiecesFollowTheVirtualStartTime) {
  WriteSpeedFile(714);
  // Without keys the game plays itself out; its waits show which pieces came.
  const std::string script = "key x\nkey m\nkey x\n";
  const auto logOf = [&](const std::string& start) {
    const auto run = Replay(script, start);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    return ReadText(OutPath("events.log"));
  };
  const std::string first = logOf("10:00:00.00");
  EXPECT_EQ(logOf("10:00:00.00"), first);
  EXPECT_NE(logOf("17:45:12.34"), first);
}

TEST_F(SixfallScenario, ScriptErrorNamesTheLine) {
  const auto run = Replay("key x\nfrobnicate 3\n");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.standardError.rfind("script line 2", 0), 0u) << run.standardError;
}

TEST_F(SixfallScenario, DirectoryGivenAsScriptIsAnError) {
  // It must not replay as an empty script, which would end quietly at the welcome screen.
  const std::string command = "'" + scenario::ReplayTool() + "' sixfall --dir '" +
                              GamePath("").string() + "' '" + GamePath("").string() +
                              "' 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_FALSE(std::filesystem::exists(GamePath("final.png")));
}

// A folder near the system's path limit: the game's data files cannot be named there, which the
// game reports as run-time error 3; a folder past the limit is replay's own error. Neither may
// end replay with an uncaught exception (an abort, exit code 134).
struct LongPathCase {
  const char* name;
  std::string arguments;  // after "replay sixfall"; DIR stands for the nested folder
  int exitCode;
  const char* message;  // the start of standard error
};

void PrintTo(const LongPathCase& path, std::ostream* out) {
  *out << path.name;
}

class LongPaths : public SixfallScenario, public ::testing::WithParamInterface<LongPathCase> {
 protected:
  // Folders nested in the scenario's directory up to `length` characters of path in all.
  std::string NestedFolder(size_t length) {
    std::string path = GamePath("").string();
    if (path.back() == '/') path.pop_back();
    while (path.size() + 1 < length) {
      path += "/" + std::string(std::min<size_t>(200, length - path.size() - 1), 'd');
    }
    std::filesystem::create_directories(path);
    return path;
  }
};

TEST_P(LongPaths, AreReportedWithAnExitCode) {
  // With "/sixsc" the path reaches PATH_MAX, the limit with its terminating zero.
  const std::string folder = NestedFolder(PATH_MAX - 6);
  std::ofstream(GamePath("script.txt")) << "key x\nkey m\nkey x\n";
  std::string arguments = GetParam().arguments;
  for (size_t at; (at = arguments.find("DIR")) != std::string::npos;) {
    arguments.replace(at, 3, folder);
  }
  const std::string errors = GamePath("stderr.txt").string();
  const std::string command = "'" + scenario::ReplayTool() + "' sixfall " + arguments + " '" +
                              GamePath("script.txt").string() + "' >/dev/null 2>'" + errors + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), GetParam().exitCode);
  const std::string said = ReadText(errors);
  EXPECT_NE(said.find(GetParam().message), std::string::npos) << said.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(Replay, LongPaths,
                         ::testing::Values(LongPathCase{"GameFolderNearTheLimit", "--dir 'DIR'", 3,
                                                        "Runtime error 3: path not found"},
                                           LongPathCase{"GameFolderPastTheLimit",
                                                        "--dir 'DIR/" + std::string(40, 'x') + "'",
                                                        2, "replay: no such directory"},
                                           LongPathCase{"OutputFolderPastTheLimit",
                                                        "--dir 'DIR' --out 'DIR/" +
                                                            std::string(40, 'x') + "'",
                                                        2, "replay: cannot create"}),
                         [](const auto& info) { return std::string(info.param.name); });

// "-" takes the script from standard input. Through a pipe it can be read only once, yet replay
// checks a script as a whole before the game starts and then reads it again as the game goes.
class ScriptFromStandardInput : public scenario::CalibratedScenario {
 protected:
  // The script through a pipe into replay, with its output in `out`.
  scenario::ReplayRun ReplayPiped(const std::string& script, const std::filesystem::path& out) {
    const std::filesystem::path scriptPath = GamePath("piped-script.txt");
    std::ofstream(scriptPath, std::ios::binary) << script;
    const std::filesystem::path errors = GamePath("piped-stderr.txt");
    const std::string command = "cat '" + scriptPath.string() + "' | '" + scenario::ReplayTool() +
                                "' sixfall --dir '" + GamePath("").string() + "' --out '" +
                                out.string() + "' - >/dev/null 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    scenario::ReplayRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.standardError = ReadText(errors);
    return run;
  }
};

TEST_F(ScriptFromStandardInput, PlaysAsTheSameScriptFromAFile) {
  std::string script = scenario::kIntoGame;
  for (int piece = 0; piece < 12; ++piece) script += "key Left Left d Space\nwait 700\n";
  script += "snap game\n";
  const scenario::ReplayRun fromFile = Replay(script);
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.standardError;
  // The same start: no score file yet.
  std::filesystem::remove(GamePath(std::string(game().scoreFile)));
  const std::filesystem::path out = GamePath("piped-out");
  const scenario::ReplayRun piped = ReplayPiped(script, out);
  ASSERT_EQ(piped.exitCode, 0) << piped.standardError;
  const std::string log = ReadText(OutPath("events.log"));
  EXPECT_GT(log.size(), 1000u) << "the pieces were dropped, with their tones";
  EXPECT_EQ(ReadText(out / "events.log"), log);
  EXPECT_EQ(ReadText(out / "game.png"), ReadText(OutPath("game.png")));
  EXPECT_EQ(ReadText(out / "final.png"), ReadText(OutPath("final.png")));
}

TEST_F(ScriptFromStandardInput, ABadLineIsReportedBeforeTheGameStarts) {
  const std::filesystem::path out = GamePath("piped-out");
  const scenario::ReplayRun run = ReplayPiped("key x\nkey m\n\nkey x Entr\nkey x\n", out);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.standardError, "script line 4: unknown key 'Entr'\n");
  EXPECT_FALSE(std::filesystem::exists(out / "events.log"));
  EXPECT_FALSE(std::filesystem::exists(GamePath(std::string(game().scoreFile))));
}

}  // namespace
