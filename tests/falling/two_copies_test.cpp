// Two copies of a falling game in one folder, as two players on one machine (or one folder on a
// network share) run them: each a process of its own on the headless backend. The first is held
// inside its save of the all-time table, with the lock on the file taken, while the second plays,
// beats the table and saves. Both entries must survive. A copy that hangs there must not hang
// the other for long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "falling/high_scores.h"
#include "falling/real48.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_directory.h"
#include "tools/game_programs.h"

namespace {

struct Game {
  const tools::GameProgram* program;
  const char* afterTheGame;  // keys from the game's last screen to the name entry
  std::string name() const { return std::string(program->name); }
  std::string scoreFile() const { return std::string(program->scoreFile); }
  std::string speedFile() const { return std::string(program->speedFile); }
  std::string keyFile() const { return std::string(program->keyFile); }
};

void PrintTo(const Game& game, std::ostream* out) {
  *out << game.name();
}

const Game kGames[] = {
    {tools::FindGameProgram("sixfall"), "key x\n"},
    {tools::FindGameProgram("fivefall"), "key x\nkey Enter\n"},
};

// Into a game with sound, given up at once (40 points beat the new table), the name, and the
// end of the program over the tables screen. With `snaps`, the screen at the first wait after
// the name is kept as after-save.txt and the tables screen as tables.txt.
std::string Script(const Game& game, const std::string& name, bool snaps = true) {
  return std::string("random 1\nkey x\nkey m\nkey x\nwait 3000\nkey g\n") + game.afterTheGame +
         "type " + name + "\nkey Enter\n" + (snaps ? "snap after-save\nwait 100\n" : "") +
         "key e\n" + (snaps ? "snap tables\nwait 100\n" : "") + "key x\n";
}

// The child's ends of the pipes to the test: it says where it is, and waits to be let go on.
int gTell = -1;
int gWaitFor = -1;

void Say(char what) {
  if (write(gTell, &what, 1) != 1) std::_Exit(90);
}

void HoldWhileLocked(const std::string& /*path*/) {
  Say('L');
  char go = 0;
  if (read(gWaitFor, &go, 1) != 1) std::_Exit(91);
}

void SayWhenWaiting(const std::string& /*path*/) {
  Say('W');
}

struct Child {
  pid_t pid = -1;
  int hears = -1;  // what the child says
  int tells = -1;  // lets the child go on
};

// Runs the game in a child process in `directory`, with its snapshots in `out`. A child that
// `holds` stops once it holds the lock of its save, until it is let go.
Child StartCopy(const Game& game, const std::string& directory, const std::string& out,
                const std::string& script, bool holds) {
  std::filesystem::create_directories(out);
  int said[2];
  int told[2];
  if (pipe(said) != 0 || pipe(told) != 0) std::abort();
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    close(said[0]);
    close(told[1]);
    gTell = said[1];
    gWaitFor = told[0];
    if (chdir(directory.c_str()) != 0) std::_Exit(92);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(93);
    platform::ResetPlatformState();
    platform::detail::LockHooksForTests().busy = SayWhenWaiting;
    if (holds) platform::detail::LockHooksForTests().taken = HoldWhileLocked;
    platform::ScriptParse parse = platform::ParseScript(script);
    if (!parse.error.empty()) std::_Exit(94);
    platform::HeadlessOptions options;
    options.script = std::move(parse.items);
    options.snapshotDirectory = out;
    options.writeFinalSnapshot = false;
    platform::InstallBackend(std::make_unique<platform::HeadlessBackend>(std::move(options)));
    platform::Halt(game.program->run());
  }
  close(said[1]);
  close(told[0]);
  child.hears = said[0];
  child.tells = told[1];
  return child;
}

// What the child says next, or 0 when it ends or says nothing for a minute.
char Hear(const Child& child) {
  pollfd ready{child.hears, POLLIN, 0};
  if (poll(&ready, 1, 60000) <= 0) return 0;
  char what = 0;
  return read(child.hears, &what, 1) == 1 ? what : 0;
}

void LetGo(const Child& child) {
  const char go = 'G';
  ASSERT_EQ(write(child.tells, &go, 1), 1);
}

// The exit code, or -1 for a child that did not exit by itself.
int End(Child& child) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.hears);
  close(child.tells);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Row `row` (from 1) as its name and points.
std::string Row(const falling::ScoreTable& table, int row) {
  const falling::ScoreEntry& entry = table.rows[static_cast<size_t>(row - 1)];
  return falling::EntryName(entry) + " " + std::to_string(entry.points);
}

class TwoCopies : public ::testing::TestWithParam<Game> {
 protected:
  void SetUp() override {
    const auto speed = falling::EncodeReal48(714);
    test_support::WriteBytes(directory_.File(GetParam().speedFile()),
                             std::vector<uint8_t>(speed.begin(), speed.end()));
  }
  std::string Out(const std::string& copy) const { return directory_.File("out-" + copy); }
  falling::ScoreTable FileTable() const {
    const std::vector<uint8_t> bytes =
        test_support::ReadBytes(directory_.File(GetParam().scoreFile()));
    EXPECT_EQ(bytes.size(), falling::kScoreTableBytes);
    if (bytes.size() < falling::kScoreTableBytes) return {};
    return falling::DecodeTable(bytes.data());
  }

  test_support::ScratchDirectory directory_{"two-copies"};
};

// The second copy read the table at its start, before the first saved; yet its save goes into
// what the file holds when it saves, under the lock, and the first one's entry stays. Equal
// points rank the later save below.
TEST_P(TwoCopies, BothEntriesSurviveTwoSavesAtOnce) {
  const Game& game = GetParam();
  Child first = StartCopy(game, directory_.path(), Out("first"), Script(game, "ERSTE"), true);
  ASSERT_EQ(Hear(first), 'L') << "the first copy did not reach its save";
  Child second = StartCopy(game, directory_.path(), Out("second"), Script(game, "ZWEITE"), false);
  ASSERT_EQ(Hear(second), 'W') << "the second copy did not wait for the first one's lock";
  LetGo(first);
  EXPECT_EQ(End(first), 0);
  EXPECT_EQ(End(second), 0);

  const falling::ScoreTable table = FileTable();
  EXPECT_EQ(Row(table, 1), "ERSTE 40");
  EXPECT_EQ(Row(table, 2), "ZWEITE 40");
  EXPECT_EQ(Row(table, 3), " NOBODY  0");
  // The second copy's tables screen shows both.
  const std::string tables = test_support::ReadText(Out("second") + "/tables.txt");
  EXPECT_NE(tables.find("ERSTE"), std::string::npos) << tables;
  EXPECT_NE(tables.find("ZWEITE"), std::string::npos) << tables;
}

// A copy stopped inside its save (here held for good) keeps its lock: the other one waits a few
// seconds, says so on the text screen and saves without it.
TEST_P(TwoCopies, ALockHeldByAHungCopyDelaysTheOtherOnlyAFewSeconds) {
  const Game& game = GetParam();
  Child hung = StartCopy(game, directory_.path(), Out("hung"), Script(game, "ERSTE"), true);
  ASSERT_EQ(Hear(hung), 'L');
  Child second = StartCopy(game, directory_.path(), Out("second"), Script(game, "ZWEITE"), false);
  EXPECT_EQ(Hear(second), 'W');
  EXPECT_EQ(End(second), 0);
  kill(hung.pid, SIGKILL);
  End(hung);

  EXPECT_EQ(Row(FileTable(), 1), "ZWEITE 40");
  const std::string notice = test_support::ReadText(Out("second") + "/after-save.txt");
  EXPECT_NE(notice.find("sie wird ohne Sperre gespeichert"), std::string::npos) << notice;
}

INSTANTIATE_TEST_SUITE_P(FallingGames, TwoCopies, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return info.param.name(); });

// Under a file-size limit below one table a save cannot be written: the program reports the
// disk write error, as for any save that fails, instead of dying of the limit's signal, and the
// old table stays.
TEST_P(TwoCopies, AFileSizeLimitBelowATableIsADiskWriteError) {
  const Game& game = GetParam();
  const falling::ScoreTable before = falling::DefaultTable();
  const auto bytes = falling::EncodeTable(before);
  test_support::WriteBytes(directory_.File(game.scoreFile()),
                           std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (!game.keyFile().empty()) {
    test_support::WriteBytes(directory_.File(game.keyFile()), {75, 77, 32, 's', 'd', 'g'});
  }
  const std::string errors = directory_.File("errors.txt");
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{200, 200};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(95);
    if (std::freopen(errors.c_str(), "w", stderr) == nullptr) std::_Exit(96);
    StartCopy(game, directory_.path(), Out("limited"), Script(game, "NAME", false), false);
    int status = 0;
    wait(&status);
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), platform::kDiskWriteError);
  EXPECT_NE(test_support::ReadText(errors).find("Runtime error 101: disk write error"),
            std::string::npos);
  EXPECT_EQ(FileTable(), before);
}

}  // namespace
