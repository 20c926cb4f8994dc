// SIGTERM, SIGINT and SIGHUP are noted when they arrive and end the program through Halt at the
// next wait point. Every case runs in a child process of its own: a stop cannot be taken back.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// Says how the program was ended, so that a death test can tell Halt's path from a bare exit.
class EndReportingBackend final : public HeadlessBackend {
 public:
  EndReportingBackend() : HeadlessBackend(HeadlessOptions{}) {}
  void Terminate(int exitCode) override {
    std::fprintf(stderr, "terminated with %d\n", exitCode);
    HeadlessBackend::Terminate(exitCode);
  }
};

// A child that hangs fails by SIGALRM instead of holding up the run.
constexpr unsigned kChildSeconds = 5;

void StartProgram() {
  alarm(kChildSeconds);
  InstallBackend(std::make_unique<EndReportingBackend>());
  InstallStopSignalHandlers();
}

class StopSignalsDeathTest : public ::testing::Test {
 protected:
  // The children start threads; a fresh process for each is what the handlers see in a game.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

struct StopCase {
  std::vector<int> signals;  // raised in this order
  int exitCode;
};

TEST_F(StopSignalsDeathTest, TheFirstStopSignalEndsTheProgramAtTheNextWaitWith128PlusItsNumber) {
  const StopCase cases[] = {
      {{SIGTERM}, 143},
      {{SIGINT}, 130},
      {{SIGHUP}, 129},
      {{SIGHUP, SIGTERM}, 129},
  };
  for (const StopCase& stop : cases) {
    SCOPED_TRACE(stop.exitCode);
    const std::string ending = "waits on after signal " + std::to_string(stop.signals.front()) +
                               "\nterminated with " + std::to_string(stop.exitCode) + "\n";
    EXPECT_EXIT(
        {
          StartProgram();
          HaltIfStopRequested();  // nothing arrived yet: returns
          for (const int signal : stop.signals) raise(signal);
          // The handler only took note: the program goes on to its next wait.
          std::fprintf(stderr, "waits on after signal %d\n", StopSignal());
          HaltIfStopRequested();
          std::fprintf(stderr, "was not stopped\n");
          std::exit(1);
        },
        ::testing::ExitedWithCode(stop.exitCode), ending);
  }
}

TEST_F(StopSignalsDeathTest, ASignalIgnoredAtStartStaysIgnored) {
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);  // as under nohup
        StartProgram();
        raise(SIGHUP);
        HaltIfStopRequested();
        std::fprintf(stderr, "still running, stop signal %d\n", StopSignal());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "still running, stop signal 0\n");
}

// A helper thread takes the signal itself, as any thread of the process may.
void SignalFromAnotherThread(int signal) {
  std::thread([signal] {
    std::this_thread::sleep_for(milliseconds(100));
    pthread_kill(pthread_self(), signal);
  }).detach();
}

// Reads a pipe nobody writes to: only a stop can end the read.
void ReadUntilStopped(const std::function<ssize_t(int, void*, size_t)>& readFunction) {
  int ends[2];
  if (pipe(ends) != 0) std::exit(2);
  char byte = 0;
  const ssize_t got = readFunction(ends[0], &byte, 1);
  std::fprintf(stderr, "read gave %zd, %s\n", got, got < 0 && errno == EINTR ? "EINTR" : "other");
  HaltIfStopRequested();
  std::exit(1);
}

TEST_F(StopSignalsDeathTest, ABlockingReadOnTheMainThreadEndsWhicheverThreadTakesTheSignal) {
  EXPECT_EXIT(
      {
        StartProgram();
        SignalFromAnotherThread(SIGTERM);
        ReadUntilStopped(read);
      },
      ::testing::ExitedWithCode(143), "read gave -1, EINTR\nterminated with 143\n");
  EXPECT_EXIT(
      {
        StartProgram();
        SignalFromAnotherThread(SIGINT);
        ReadUntilStopped(ReadUnlessStopped);
      },
      ::testing::ExitedWithCode(130), "read gave -1, EINTR\nterminated with 130\n");
}

TEST_F(StopSignalsDeathTest, AReadStartedAfterTheSignalEndsAtOnce) {
  // A plain read would wait for ever: the signal came before it began.
  EXPECT_EXIT(
      {
        StartProgram();
        raise(SIGHUP);
        ReadUntilStopped(ReadUnlessStopped);
      },
      ::testing::ExitedWithCode(129), "read gave -1, EINTR\nterminated with 129\n");
}

std::atomic<pthread_t> gWokenOn{};
std::atomic<bool> gWakeStarted{false};
std::atomic<bool> gWakeFinished{false};

void SlowWake() {
  gWokenOn.store(pthread_self());
  gWakeStarted.store(true);
  std::this_thread::sleep_for(milliseconds(200));
  gWakeFinished.store(true);
}

TEST_F(StopSignalsDeathTest, TheWakeupRunsOnAnotherThreadAndIsOverWhenItIsRemoved) {
  EXPECT_EXIT(
      {
        StartProgram();
        SetStopWakeup(SlowWake);
        raise(SIGTERM);
        while (!gWakeStarted.load()) std::this_thread::sleep_for(milliseconds(1));
        SetStopWakeup(nullptr);
        std::fprintf(stderr, "woken %s, %s when removed\n",
                     pthread_equal(gWokenOn.load(), pthread_self()) ? "here" : "elsewhere",
                     gWakeFinished.load() ? "over" : "running");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "woken elsewhere, over when removed\n");
}

}  // namespace
}  // namespace platform
