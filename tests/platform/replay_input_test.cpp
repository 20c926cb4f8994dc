// The replay tool takes its script from anywhere a bug report may bring it: a pipe, a FIFO, a
// device or a damaged file. Each gives a clear error or the right run, in little time and
// memory. The tool runs as a child process, watched: one that grows past a limit or runs too
// long is stopped, and that fails the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "falling/real48.h"
#include "tests/support/file_bytes.h"
#include "tests/support/replay_scenario.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr long kMemoryLimitKilobytes = 400 * 1024;  // far above a sound run, even sanitized
constexpr auto kTimeLimit = std::chrono::seconds(60);

struct ReplayEnd {
  int exitCode = -1;  // -1: stopped by the watch, or killed by a signal
  std::string why;    // why the watch stopped it
  std::string output;
  std::string errors;
  long peakKilobytes = 0;
};

long ResidentKilobytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class ReplayInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch_.File("game"));
    const auto speed = falling::EncodeReal48(714);
    test_support::WriteBytes(scratch_.File("game/sixsped"),
                             std::vector<uint8_t>(speed.begin(), speed.end()));
  }

  // replay sixfall in the game folder with `script` as its script argument, and `input` as its
  // standard input.
  ReplayEnd Replay(const std::string& script, const std::string& input = "/dev/null") {
    const std::string out = scratch_.File("stdout.txt");
    const std::string err = scratch_.File("stderr.txt");
    const std::string tool = scenario::ReplayTool();
    const std::string dir = scratch_.File("game");
    const pid_t child = fork();
    if (child == 0) {
      const int in = open(input.c_str(), O_RDONLY);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) {
        _exit(120);
      }
      execl(tool.c_str(), tool.c_str(), "sixfall", "--dir", dir.c_str(), script.c_str(),
            static_cast<char*>(nullptr));
      _exit(121);
    }
    ReplayEnd run;
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    rusage usage{};
    for (;;) {
      const pid_t ended = wait4(child, &status, WNOHANG, &usage);
      if (ended == child) break;
      const long resident = ResidentKilobytes(child);
      if (resident > kMemoryLimitKilobytes) run.why = "grew to " + std::to_string(resident) + " KB";
      if (std::chrono::steady_clock::now() - started > kTimeLimit) run.why = "ran too long";
      if (!run.why.empty()) {
        kill(child, SIGKILL);
        wait4(child, &status, 0, &usage);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.peakKilobytes = usage.ru_maxrss;
    if (run.why.empty() && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.output = test_support::ReadText(out);
    run.errors = test_support::ReadText(err);
    return run;
  }

  std::string File(const std::string& name) const { return scratch_.File(name); }

  test_support::ScratchDirectory scratch_{"replay-input"};
};

// Welcome, end from the menu, over the tables: the game says goodbye.
constexpr char kWholeRun[] = "key x\nkey e\nkey x\n";

TEST_F(ReplayInput, AScriptFromAPipeOrAFifoIsReadOnceAndPlayedWhole) {
  test_support::WriteText(File("script.txt"), kWholeRun);
  const ReplayEnd piped = Replay("-", File("script.txt"));
  EXPECT_EQ(piped.exitCode, 0) << piped.why << piped.errors;
  EXPECT_NE(piped.output.find("Tsch"), std::string::npos) << "standard input played nothing";

  const std::string fifo = File("script.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::ofstream(fifo) << kWholeRun;  // opening waits for the reader
  });
  const ReplayEnd fromFifo = Replay(fifo);
  writer.join();
  EXPECT_EQ(fromFifo.exitCode, 0) << fromFifo.why << fromFifo.errors;
  EXPECT_NE(fromFifo.output.find("Tsch"), std::string::npos) << "the FIFO played nothing";
}

// A device that never ends a line, a line of 20 MB, a type line of 10 MB: the line's number and
// why, in one short message; memory stays far below the script's size.
TEST_F(ReplayInput, ALineTooLongForAScriptIsAnErrorNamingItsLine) {
  test_support::WriteText(File("long-line.txt"), "key x\n\nkey " + std::string(20 << 20, 'a'));
  test_support::WriteText(File("long-type.txt"),
                          "key x\nkey e\ntype " + std::string(10 << 20, 'b') + "\n");
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"/dev/zero", "script line 1: longer than 1048576 bytes\n"},
      {File("long-line.txt"), "script line 3: longer than 1048576 bytes\n"},
      {File("long-type.txt"), "script line 3: longer than 1048576 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ReplayEnd run = Replay(c.script);
    EXPECT_EQ(run.exitCode, 2) << run.why;
    EXPECT_EQ(run.errors.substr(0, 200), c.error);  // a message that quotes the line is long
    EXPECT_EQ(run.output, "") << "the game started";
  }
}

// A long line that is a script's is played, at a byte or so per key.
TEST_F(ReplayInput, ALongTypeLineIsPlayedInLittleMemory) {
  const std::string keys(1000000, 'c');
  test_support::WriteText(File("typed.txt"), std::string(kWholeRun) + "type " + keys + "\n");
  const ReplayEnd run = Replay(File("typed.txt"));
  EXPECT_EQ(run.exitCode, 0) << run.why << run.errors;
  test_support::WriteText(File("short.txt"), kWholeRun);
  const ReplayEnd baseline = Replay(File("short.txt"));
  EXPECT_LT(run.peakKilobytes - baseline.peakKilobytes, 16 * 1024)
      << "a million keys took " << run.peakKilobytes - baseline.peakKilobytes << " KB";
}

// A bad word is quoted by its beginning only, however long it is.
TEST_F(ReplayInput, AnErrorQuotesAFewDozenCharactersOfTheLine) {
  test_support::WriteText(File("bad.txt"), "key x\nkey " + std::string(500000, 'Q') + "\n");
  const ReplayEnd run = Replay(File("bad.txt"));
  EXPECT_EQ(run.exitCode, 2) << run.why;
  EXPECT_EQ(run.errors.substr(0, 200),
            "script line 2: unknown key '" + std::string(40, 'Q') + "...'\n");
}

}  // namespace
