// Measures the headless backend playing whole games: settled pieces per CPU-second and memory as
// a game goes on, in-process with a script that is generated as it is read, and through the
// replay tool with a long script file.
//
//   headless_bench [--pieces N] [--only NAME] [--log PATH] [--replay PATH] [--no-replay]
//   headless_bench --print-script NAME UNITS
//
// Runs: sixfall-plain and fivefall-plain (every piece moved a little and dropped, new games as
// the old ones end), sixfall-drop (every piece dropped at once), sixfall-rows and fivefall-rows
// (forced bars that fill the well column by column, so rows clear all the time and the game never
// ends), quintolin-moves (cursor and piece moves). Goals: 100,000 pieces per CPU-second in plain
// play, 30,000 in a game that clears rows, memory flat however long a game runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "falling/real48.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tools/game_programs.h"

namespace {

namespace fs = std::filesystem;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Of the process's processor time so far, the share spent in the kernel (the log and data files
// written, the script read).
double KernelShare() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double user = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  const double kernel = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  return kernel / (user + kernel);
}

long CurrentRssKilobytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A fixed sequence, so that runs can be compared.
class Sequence {
 public:
  explicit Sequence(uint32_t seed) : state_(seed) {}
  uint32_t Below(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % n;
  }

 private:
  uint32_t state_;
};

// ---- Scripts made as they are read ------------------------------------------------------------

// Gives the script a piece of text at a time, for ever.
using ScriptSource = std::function<std::string()>;

// The player's first piece of text, then the next `units` pieces over and over: making the text
// costs more than reading it, and is no part of what is measured. A cycle is a whole number of
// passes over the columns of both wells (15 and 14), so a row filler goes on filling rows.
struct GeneratedFile {
  std::string pending;  // the first piece, then the cycle
  std::string cycle;
  size_t at = 0;
};

ssize_t ReadGenerated(void* cookie, char* buffer, size_t size) {
  auto& file = *static_cast<GeneratedFile*>(cookie);
  if (file.at == file.pending.size()) {
    file.pending = file.cycle;
    file.at = 0;
  }
  const size_t length = std::min(size, file.pending.size() - file.at);
  std::memcpy(buffer, file.pending.data() + file.at, length);
  file.at += length;
  return static_cast<ssize_t>(length);
}

int CloseGenerated(void* cookie) {
  delete static_cast<GeneratedFile*>(cookie);
  return 0;
}

// A script file without end, read by the backend like any other.
std::FILE* OpenGenerated(ScriptSource source, int units = 15 * 14 * 10) {
  auto* file = new GeneratedFile{source(), {}, 0};
  for (int k = 0; k < units; ++k) file->cycle += source();
  cookie_io_functions_t functions{};
  functions.read = ReadGenerated;
  functions.close = CloseGenerated;
  return fopencookie(file, "r", functions);
}

struct FallingGame {
  const tools::GameProgram& program;
  int columns;
  int spawnColumn;  // where the catalogue's piece 1, the upright bar, enters
};

constexpr FallingGame kSixfall = {*tools::FindGameProgram("sixfall"), 15, 7};
constexpr FallingGame kFivefall = {*tools::FindGameProgram("fivefall"), 14, 6};

std::string Repeated(std::string_view keys, int times) {
  std::string repeated;
  for (int k = 0; k < times; ++k) repeated += keys;
  return repeated;
}

std::string Shifts(int shift) {
  std::string keys;
  for (int k = 0; k < shift; ++k) keys += " Right";
  for (int k = 0; k > shift; --k) keys += " Left";
  return keys;
}

// Each line steers one piece a little (sometimes turned first) and drops it. Every state of the
// program gets on with these keys: a round ignores "m" and Enter, the key after a game ends it,
// a name entry ends at Enter, the menu waits for "m" and the tables take any key.
//
// Dropped anywhere, the pieces end a game after about 25 (Sixfall) or 18 (Fivefall) of them, so
// these runs also pay for a menu pass, its screens and its data files every few dozen pieces: a
// harder case than a player whose games last hundreds of pieces.
ScriptSource PlainPlayer(const FallingGame& game) {
  return [game, sequence = Sequence(12345)]() mutable {
    const int shift = static_cast<int>(sequence.Below(static_cast<uint32_t>(game.columns))) -
                      (game.spawnColumn - 1);
    const char* turn = sequence.Below(4) == 0 ? " d" : "";
    return "key" + std::string(turn) + Shifts(shift) + " Space m Enter\n";
  };
}

// Every piece dropped where it enters, which ends a game after a few pieces: mostly the screens
// between games. The same keys as PlainPlayer's otherwise.
ScriptSource DropPlayer(const FallingGame& /*game*/) {
  return [] { return std::string("key Space m Enter\n"); };
}

// Into the game, then upright bars (Random value 0: piece 1) dropped in column 1, 2, ... in
// turn: each pass over the columns fills the bar's height of rows, which then clear. The value
// for the next piece follows each drop, so it is waiting when that piece is dealt.
ScriptSource RowFiller(const FallingGame& game) {
  return [game, column = 0]() mutable -> std::string {
    if (column == 0) {
      column = 1;
      return "key x\nkey m\nkey x\nrandom 0\n";
    }
    std::string line = "key" + Shifts(column - game.spawnColumn) + " Space\nrandom 0\n";
    column = column % game.columns + 1;
    return line;
  };
}

// Past the welcome and the task, then board after board: chosen with the cursor (it starts
// below the magenta piece), the cursor taken to the red piece, and that piece carried, turned and
// mirrored round closed loops and put down where it was taken, so every put-down is allowed.
// Each board ends with "e" while nothing is held, which gives its storage back.
ScriptSource QuintolinPlayer() {
  return [started = false]() mutable -> std::string {
    std::string script;
    if (!started) {
      started = true;
      script = "key x\nkey x\n";
    }
    script += "key" + Repeated(" Up", 11) + " Space\n";                  // the board
    script += "key" + Repeated(" Left", 9) + Repeated(" Up", 2) + "\n";  // onto the red piece
    for (int loop = 0; loop < 40; ++loop) {
      script += "key Space d d d d s s" + Repeated(" Right", 3) + Repeated(" Down", 3) +
                Repeated(" Left", 3) + Repeated(" Up", 3) + " Space Left Right Up Down\n";
    }
    return script + "key e\n";
  };
}

// ---- Runs in a process of their own -----------------------------------------------------------

struct Checkpoints {
  uint64_t total = 0;
  uint64_t early = 10'000;
};

// Counts what the program does and reports at the checkpoints; ends the process at the last.
class Meter {
 public:
  Meter(std::string name, std::string unit, Checkpoints checkpoints)
      : name_(std::move(name)), unit_(std::move(unit)), checkpoints_(checkpoints) {}

  // One more piece dealt (so the previous one settled), or one more key read.
  void Count() {
    const uint64_t done = count_++;
    if (done == 0) {
      startCpu_ = CpuSeconds();
      startRss_ = CurrentRssKilobytes();
    }
    if (done == checkpoints_.early) {
      earlyCpu_ = CpuSeconds();
      earlyRss_ = CurrentRssKilobytes();
      earlyPeak_ = PeakRssKilobytes();
    }
    if (done == checkpoints_.total) Report();
  }

 private:
  [[noreturn]] void Report() {
    const double cpu = CpuSeconds() - startCpu_;
    const double late = CpuSeconds() - earlyCpu_;
    const long rss = CurrentRssKilobytes();
    const auto total = static_cast<double>(checkpoints_.total);
    const auto lateCount = static_cast<double>(checkpoints_.total - checkpoints_.early);
    std::printf(
        "%-16s %9.0f %s/CPU-s (%.0f after the first %llu) in %.2f CPU-s (%.0f %% in the "
        "kernel); RSS %ld KB at the start, %ld KB at %llu, %ld KB at %llu (%+.3f KB per 1000); "
        "peak %ld KB at %llu, %ld KB at %llu\n",
        name_.c_str(), total / cpu, unit_.c_str(), lateCount / late,
        static_cast<unsigned long long>(checkpoints_.early), cpu, 100 * KernelShare(), startRss_,
        earlyRss_, static_cast<unsigned long long>(checkpoints_.early), rss,
        static_cast<unsigned long long>(checkpoints_.total),
        static_cast<double>(rss - earlyRss_) / lateCount * 1000, earlyPeak_,
        static_cast<unsigned long long>(checkpoints_.early), PeakRssKilobytes(),
        static_cast<unsigned long long>(checkpoints_.total));
    std::fflush(stdout);
    std::_Exit(0);
  }

  std::string name_;
  std::string unit_;
  Checkpoints checkpoints_;
  uint64_t count_ = 0;
  double startCpu_ = 0;
  double earlyCpu_ = 0;
  long startRss_ = 0;
  long earlyRss_ = 0;
  long earlyPeak_ = 0;
};

// The real headless backend, only counting: a falling game deals each piece with one Random.
class PieceCounter : public platform::HeadlessBackend {
 public:
  PieceCounter(platform::HeadlessOptions options, Meter meter)
      : HeadlessBackend(std::move(options)), meter_(std::move(meter)) {}
  std::optional<uint32_t> ForcedRandom(uint32_t n) override {
    meter_.Count();
    return HeadlessBackend::ForcedRandom(n);
  }

 private:
  Meter meter_;
};

class KeyCounter : public platform::HeadlessBackend {
 public:
  KeyCounter(platform::HeadlessOptions options, Meter meter)
      : HeadlessBackend(std::move(options)), meter_(std::move(meter)) {}
  void KeyTaken() override {
    meter_.Count();
    HeadlessBackend::KeyTaken();
  }

 private:
  Meter meter_;
};

void WriteSpeedFile(const fs::path& directory, std::string_view name) {
  // The reference calibration: every wait is the unscaled one and no check runs.
  const auto bytes = falling::EncodeReal48(714);
  std::ofstream(directory / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

struct Run {
  std::string name;
  std::function<void(const fs::path& directory, Checkpoints checkpoints)> start;
};

// Where the events log of the in-process runs goes; empty: a file in the run's directory, as
// replay writes it.
std::string eventsLogPath;

platform::HeadlessOptions Options(std::FILE* script, const fs::path& directory) {
  platform::HeadlessOptions options;
  options.scriptReader = std::make_shared<platform::ScriptReader>(script);
  options.writeFinalSnapshot = false;
  options.watched = false;    // as in replay
  options.syncFiles = false;  // a scratch folder, removed after the run
  options.eventsLogPath =
      eventsLogPath.empty() ? (directory / "events.log").string() : eventsLogPath;
  return options;
}

Run FallingRun(std::string name, const FallingGame& game,
               ScriptSource (*player)(const FallingGame&)) {
  return {
      name, [name, &game, player](const fs::path& directory, Checkpoints checkpoints) {
        WriteSpeedFile(directory, game.program.speedFile);
        platform::InstallBackend(std::make_unique<PieceCounter>(
            Options(OpenGenerated(player(game)), directory), Meter(name, "pieces", checkpoints)));
        game.program.run();
      }};
}

std::vector<Run> Runs() {
  return {
      FallingRun("sixfall-plain", kSixfall, PlainPlayer),
      FallingRun("sixfall-drop", kSixfall, DropPlayer),
      FallingRun("sixfall-rows", kSixfall, RowFiller),
      FallingRun("fivefall-plain", kFivefall, PlainPlayer),
      FallingRun("fivefall-rows", kFivefall, RowFiller),
      {"quintolin-moves",
       [](const fs::path& directory, Checkpoints checkpoints) {
         platform::InstallBackend(
             std::make_unique<KeyCounter>(Options(OpenGenerated(QuintolinPlayer(), 10), directory),
                                          Meter("quintolin-moves", "keys", checkpoints)));
         tools::FindGameProgram("quintolin")->run();
       }},
  };
}

fs::path FreshDirectory(const std::string& name) {
  const fs::path directory =
      fs::temp_directory_path() / ("headless-bench-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(directory);
  fs::create_directories(directory);
  return directory;
}

// Each run in a child, so that its peak memory is its own.
bool RunInChild(const Run& run, Checkpoints checkpoints) {
  const fs::path directory = FreshDirectory(run.name);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) std::_Exit(3);
    run.start(directory, checkpoints);
    std::fprintf(stderr, "%s: the program ended before %llu\n", run.name.c_str(),
                 static_cast<unsigned long long>(checkpoints.total));
    std::_Exit(4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove_all(directory);
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) std::printf("%-16s failed (status %d)\n", run.name.c_str(), status);
  return ok;
}

// ---- The replay tool with a script file --------------------------------------------------------

// The first `units` pieces of the player's script in `path`.
void WriteScript(const fs::path& path, ScriptSource source, uint64_t units) {
  std::ofstream file(path, std::ios::binary);
  for (uint64_t k = 0; k < units; ++k) file << source();
}

// Settled pieces in the log: each settling waits 40 ms, and nothing else in these games does.
uint64_t SettledPieces(const fs::path& log) {
  std::ifstream file(log);
  std::string line;
  uint64_t pieces = 0;
  while (std::getline(file, line)) {
    if (line.ends_with(" Delay 40")) ++pieces;
  }
  return pieces;
}

bool RunReplay(const std::string& replay, const std::string& name, const FallingGame& game,
               ScriptSource (*player)(const FallingGame&), uint64_t units) {
  const fs::path directory = FreshDirectory("replay-" + name);
  WriteSpeedFile(directory, game.program.speedFile);
  const fs::path script = directory / "script.txt";
  WriteScript(script, player(game), units);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    // Output of the program's last text screen is not wanted here.
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    const std::string dir = directory.string();
    const std::string out = (directory / "out").string();
    const std::string scriptPath = script.string();
    execl(replay.c_str(), replay.c_str(), std::string(game.program.name).c_str(), "--dir",
          dir.c_str(), "--out", out.c_str(), scriptPath.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "cannot run %s: %s\n", replay.c_str(), std::strerror(errno));
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const uint64_t pieces = SettledPieces(directory / "out" / "events.log");
  const auto logBytes = fs::file_size(directory / "out" / "events.log");
  fs::remove_all(directory);
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf(
      "replay %-14s %7llu script lines: exit %d, %llu pieces settled, %.0f pieces/CPU-s in %.2f "
      "CPU-s, peak RSS %ld KB, log %.1f MB\n",
      name.c_str(), static_cast<unsigned long long>(units),
      WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<unsigned long long>(pieces),
      static_cast<double>(pieces) / cpu, cpu, usage.ru_maxrss, static_cast<double>(logBytes) / 1e6);
  return ok;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: headless_bench [--pieces N] [--only NAME] [--log PATH] [--replay PATH] "
               "[--no-replay]\n"
               "       headless_bench --print-script NAME UNITS\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  Checkpoints checkpoints{100'000, 10'000};
  std::string only;
  std::string replay = REPLAY_PATH;
  bool withReplay = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (argument == "--pieces") {
      checkpoints.total = std::strtoull(value().c_str(), nullptr, 10);
      if (checkpoints.total < 2) Usage();
      checkpoints.early = std::min<uint64_t>(10'000, checkpoints.total / 10);
    } else if (argument == "--only") {
      only = value();
    } else if (argument == "--replay") {
      replay = value();
    } else if (argument == "--print-script") {
      // The script of a run on standard output, to watch it through replay.
      const std::string name = value();
      const uint64_t units = std::strtoull(value().c_str(), nullptr, 10);
      ScriptSource source;
      if (name == "sixfall-plain") source = PlainPlayer(kSixfall);
      if (name == "sixfall-drop") source = DropPlayer(kSixfall);
      if (name == "sixfall-rows") source = RowFiller(kSixfall);
      if (name == "fivefall-plain") source = PlainPlayer(kFivefall);
      if (name == "fivefall-rows") source = RowFiller(kFivefall);
      if (name == "quintolin-moves") source = QuintolinPlayer();
      if (!source) Usage();
      for (uint64_t k = 0; k < units; ++k) std::fputs(source().c_str(), stdout);
      return 0;
    } else if (argument == "--log") {
      eventsLogPath = value();  // /dev/null: the backend's work without the file system's
    } else if (argument == "--no-replay") {
      withReplay = false;
    } else {
      Usage();
    }
  }
  bool ok = true;
  for (const Run& run : Runs()) {
    if (!only.empty() && run.name.find(only) == std::string::npos) continue;
    ok = RunInChild(run, checkpoints) && ok;
  }
  if (withReplay) {
    // The script's lines: one per piece in the row filler, one per piece but a few per game in
    // plain play. The peak memory must not grow with them.
    for (const uint64_t units : {checkpoints.early, checkpoints.total}) {
      if (only.empty() || std::string("sixfall-plain").find(only) != std::string::npos)
        ok = RunReplay(replay, "sixfall-plain", kSixfall, PlainPlayer, units) && ok;
      if (only.empty() || std::string("sixfall-rows").find(only) != std::string::npos)
        ok = RunReplay(replay, "sixfall-rows", kSixfall, RowFiller, units) && ok;
    }
  }
  return ok ? 0 : 1;
}
