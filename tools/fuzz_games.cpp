// Random key streams through the three games on the headless backend, each run in a child
// process of its own: a crash, an abort (a sanitizer's report), a hang or an exit code other
// than 0 is a fault, kept with the script and the files that reproduce it through replay. With
// --kill-saves the games are killed instead at random moments around their saves, and the files
// are checked after every kill: the old version or the new one, whole, and nothing left beside
// them after the next start.
//
//   fuzz_games [--seconds N] [--seed S] [--program NAME] [--timeout SECONDS] [--faults DIR]
//   fuzz_games --kill-saves N [--seed S] [--program NAME] [--faults DIR]
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "falling/real48.h"
#include "platform/backend.h"
#include "platform/font.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tools/game_programs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// splitmix64: a run's script follows from its seed alone, on any machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
  uint32_t Between(uint32_t low, uint32_t high) { return low + Below(high - low + 1); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<uint32_t>(items.size()))];
  }

 private:
  uint64_t state_;
};

// ---- The programs ----------------------------------------------------------------------------

using Game = tools::GameProgram;
constexpr const auto& kGames = tools::kGamePrograms;

const Game* FindGame(std::string_view name) {
  return tools::FindGameProgram(name);
}

std::vector<std::string_view> DataFiles(const Game& game) {
  std::vector<std::string_view> files;
  for (std::string_view file : {game.speedFile, game.scoreFile, game.keyFile}) {
    if (!file.empty()) files.push_back(file);
  }
  return files;
}

// What the children count, in memory shared with the driver, so that a child that dies still
// leaves its figures.
struct Counters {
  std::atomic<uint64_t> keys{0};
  std::atomic<uint64_t> pieces{0};
  std::atomic<uint64_t> games{0};
};

Counters* SharedCounters() {
  void* memory =
      mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    std::perror("fuzz_games: mmap");
    std::exit(2);
  }
  return new (memory) Counters;
}

// Quintolin's play screen, told by its help line: " SPACE: ..." in white at (20, 1). Nothing
// else on its screens is white there but the cursor circle, which covers no whole word.
bool QuintolinHelpLineShown() {
  constexpr int kLeft = 20 + 8;  // after the line's leading blank
  constexpr int kTop = 1;
  const auto& pixels = platform::Video().pixels;
  int column = kLeft;
  for (const char letter : std::string_view("SPACE")) {
    const uint8_t* glyph = platform::Glyph8x8(static_cast<uint8_t>(letter));
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        if ((glyph[row] & (0x80 >> bit)) == 0) continue;
        if (pixels[static_cast<size_t>((kTop + row) * platform::kScreenWidth + column + bit)] != 15)
          return false;
      }
    }
    column += 8;
  }
  return true;
}

// The headless backend, counting keys read, pieces dealt and games started: in a falling game
// the first piece after a text screen (the tables come before every game), in Quintolin each
// time its play screen appears.
class CountingBackend : public platform::HeadlessBackend {
 public:
  CountingBackend(platform::HeadlessOptions options, const Game& game, Counters& counters)
      : HeadlessBackend(std::move(options)), game_(game), counters_(counters) {}

  // Every key read: the program waits for it at this screen.
  void KeyTaken() override {
    NoteScreen();
    if (game_.pieceKinds == 0) {
      const bool playing =
          platform::Video().mode == platform::ScreenMode::kGraphics && QuintolinHelpLineShown();
      if (playing && !playing_) counters_.games.fetch_add(1, std::memory_order_relaxed);
      playing_ = playing;
    }
    counters_.keys.fetch_add(1, std::memory_order_relaxed);
    HeadlessBackend::KeyTaken();
  }
  void WaitForEvent(Clock::time_point until, platform::WaitingIn waiting) override {
    NoteScreen();
    HeadlessBackend::WaitForEvent(until, waiting);
  }
  void DelayRequested(uint16_t milliseconds) override {
    NoteScreen();
    HeadlessBackend::DelayRequested(milliseconds);
  }
  std::optional<uint32_t> ForcedRandom(uint32_t n) override {
    counters_.pieces.fetch_add(1, std::memory_order_relaxed);
    if (textSeen_) counters_.games.fetch_add(1, std::memory_order_relaxed);
    textSeen_ = false;
    return HeadlessBackend::ForcedRandom(n);
  }

 private:
  void NoteScreen() {
    if (platform::Video().mode == platform::ScreenMode::kText) textSeen_ = true;
  }

  const Game& game_;
  Counters& counters_;
  bool textSeen_ = true;
  bool playing_ = false;
};

std::string TimeText(const platform::TimeOfDay& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", time.hour, time.minute, time.second,
                time.hundredths);
  return text;
}

// Where a program was looping when its time ran out, then the end the driver counts as a hang.
void ReportHang(int signal) {
  static const char kSaying[] = "no end within the time limit; the program was here:\n";
  if (write(STDERR_FILENO, kSaying, sizeof kSaying - 1) < 0) {
  }
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// Runs `game` in the calling process, in `directory`, from the script file: the child's part.
[[noreturn]] void RunGame(const Game& game, const fs::path& directory, const fs::path& script,
                          const fs::path& errors, platform::TimeOfDay start, Counters& counters,
                          unsigned timeoutSeconds) {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(120);
  const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errorFile >= 0) dup2(errorFile, STDERR_FILENO);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (chdir(directory.c_str()) != 0) std::_Exit(121);
  // The clock is virtual: a program that does not end in real time loops for ever.
  if (timeoutSeconds > 0) {
    std::signal(SIGALRM, ReportHang);
    alarm(timeoutSeconds);
  }
  std::FILE* file = std::fopen(script.c_str(), "rb");
  if (file == nullptr) std::_Exit(122);
  platform::HeadlessOptions options;
  options.start = start;
  options.scriptReader = std::make_shared<platform::ScriptReader>(file);
  options.writeFinalSnapshot = false;
  options.eventsLogPath = "/dev/null";  // the log is no part of what is tried here
  platform::InstallBackend(std::make_unique<CountingBackend>(std::move(options), game, counters));
  platform::Halt(game.run());
}

struct ChildEnd {
  int status = 0;
  long maxRssKilobytes = 0;
};

ChildEnd WaitFor(pid_t child) {
  ChildEnd end;
  rusage usage{};
  while (wait4(child, &end.status, 0, &usage) < 0 && errno == EINTR) {
  }
  end.maxRssKilobytes = usage.ru_maxrss;
  return end;
}

// The address sanitizer keeps freed memory back for a while (its quarantine, 256 MB) to catch
// uses after free. In the driver that would only pile up what its runs' scripts and files used,
// and every child would start with it; so the driver gives it back before each fork, and its
// figures show the games' growth. The children keep their own quarantine whole.
#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
void ReleaseDriverMemory() {
  __sanitizer_purge_allocator();
}
#else
void ReleaseDriverMemory() {}
#endif

pid_t StartGame(const Game& game, const fs::path& directory, const fs::path& script,
                const fs::path& errors, platform::TimeOfDay start, Counters& counters,
                unsigned timeoutSeconds) {
  std::fflush(stdout);
  std::fflush(stderr);
  ReleaseDriverMemory();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fuzz_games: fork");
    std::exit(2);
  }
  if (child == 0) RunGame(game, directory, script, errors, start, counters, timeoutSeconds);
  return child;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string SpeedFileBytes(double calibrationTime) {
  const auto bytes = falling::EncodeReal48(calibrationTime);
  return std::string(bytes.begin(), bytes.end());
}

fs::path MakeScratchRoot() {
  std::string pattern = (fs::temp_directory_path() / "fuzz-games-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("fuzz_games: mkdtemp");
    std::exit(2);
  }
  return pattern;
}

// ---- Scripts ---------------------------------------------------------------------------------

// Every key name the script language knows, alone and with each modifier it takes.
const std::vector<std::string>& NamedKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> names = {"Space", "Enter", "Esc",  "Backspace", "Tab",
                                      "Home",  "Up",    "PgUp", "Left",      "Right",
                                      "End",   "Down",  "PgDn", "Ins",       "Del"};
    for (int f = 1; f <= 12; ++f) names.push_back("F" + std::to_string(f));
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    for (char c : std::string_view("1234567890-=[];'`\\,./")) names.emplace_back(1, c);
    std::vector<std::string> valid;
    for (const std::string& name : names) {
      for (std::string_view modifier : {"", "Shift+", "Ctrl+", "Alt+"}) {
        const std::string word = std::string(modifier) + name;
        if (platform::ParseScript("key " + word).error.empty()) valid.push_back(word);
      }
    }
    return valid;
  }();
  return keys;
}

// One character code as a script word: letters and digits as themselves, anything else by code.
std::string CodeWord(uint8_t code) {
  if (std::isalnum(code)) return std::string(1, static_cast<char>(code));
  return "code:" + std::to_string(code);
}

class ScriptMaker {
 public:
  ScriptMaker(const Game& game, Rng& rng) : game_(game), rng_(rng) {}

  std::string Make(uint32_t keyBudget) {
    while (keys_ < keyBudget) AddChunk();
    return std::move(text_);
  }

 private:
  std::string KeyThatMatters() {
    static const std::vector<std::string> kNamed = {"Space", "Enter", "Left", "Right",
                                                    "Up",    "Down",  "Esc",  "Backspace"};
    if (rng_.Chance(30)) return rng_.Pick(kNamed);
    return CodeWord(static_cast<uint8_t>(game_.keys[rng_.Below(game_.keys.size())]));
  }
  std::string AnyCode() { return "code:" + std::to_string(rng_.Below(256)); }
  std::string ExtendedKey() {
    if (rng_.Chance(60)) return rng_.Pick(NamedKeys());
    return "scan:" + std::to_string(rng_.Below(256));
  }
  std::string AnyKey() {
    const uint32_t kind = rng_.Below(10);
    if (kind < 5) return KeyThatMatters();
    if (kind < 8) return AnyCode();
    return ExtendedKey();
  }

  void KeyLine(int count, std::string (ScriptMaker::*key)()) {
    text_ += "key";
    for (int k = 0; k < count; ++k) {
      text_ += ' ';
      text_ += (this->*key)();
    }
    text_ += '\n';
    keys_ += static_cast<uint32_t>(count);
  }

  // A name as a player might type it, now and then much longer than a table keeps.
  void NameEntry() {
    static const std::vector<std::string> kLetters = {"ä", "ö", "ü", "Ä", "Ö", "Ü", "ß", "é", "½"};
    const uint32_t length = rng_.Chance(10) ? rng_.Between(21, 300) : rng_.Below(24);
    std::string name;
    for (uint32_t k = 0; k < length; ++k) {
      if (rng_.Chance(10)) {
        name += rng_.Pick(kLetters);
      } else {
        name += static_cast<char>(rng_.Between(32, 126));
      }
    }
    text_ += "type " + name + "\n";
    keys_ += length;
    if (rng_.Chance(85)) KeyLine(1, &ScriptMaker::Enter);
  }
  std::string Enter() { return "Enter"; }
  std::string EndKey() { return std::string(1, game_.endKey); }

  void Wait() {
    uint32_t milliseconds;
    const uint32_t kind = rng_.Below(100);
    if (kind < 70) {
      milliseconds = rng_.Between(1, 100);
    } else if (kind < 95) {
      milliseconds = rng_.Between(100, 3000);
    } else {
      milliseconds = rng_.Between(3000, 70000);
    }
    text_ += "wait " + std::to_string(milliseconds) + "\n";
  }

  void ForcedValues() {
    text_ += "random";
    const uint32_t count = rng_.Between(1, 20);
    for (uint32_t k = 0; k < count; ++k)
      text_ += " " + std::to_string(rng_.Below(game_.pieceKinds));
    text_ += '\n';
  }

  void AddChunk() {
    const uint32_t kind = rng_.Below(1000);
    if (kind < 350) {
      KeyLine(static_cast<int>(rng_.Between(1, 8)), &ScriptMaker::KeyThatMatters);
    } else if (kind < 500) {
      KeyLine(static_cast<int>(rng_.Between(1, 5)), &ScriptMaker::AnyCode);
    } else if (kind < 650) {
      KeyLine(static_cast<int>(rng_.Between(1, 4)), &ScriptMaker::ExtendedKey);
    } else if (kind < 700) {
      KeyLine(static_cast<int>(rng_.Between(30, 400)), &ScriptMaker::AnyKey);  // type-ahead
    } else if (kind < 870) {
      Wait();
      KeyLine(1, &ScriptMaker::AnyKey);
    } else if (kind < 920) {
      NameEntry();
    } else if (kind < 990) {
      if (game_.pieceKinds > 0) {
        ForcedValues();
      } else {
        KeyLine(1, &ScriptMaker::KeyThatMatters);
      }
    } else if (kind < 993) {
      KeyLine(1, &ScriptMaker::EndKey);
    } else {
      KeyLine(1, &ScriptMaker::AnyKey);
    }
  }

  const Game& game_;
  Rng& rng_;
  std::string text_;
  uint32_t keys_ = 0;
};

uint32_t KeyBudget(Rng& rng) {
  const uint32_t kind = rng.Below(100);
  if (kind < 70) return rng.Between(20, 500);
  if (kind < 95) return rng.Between(500, 3000);
  return rng.Between(3000, 20000);
}

platform::TimeOfDay StartTime(Rng& rng) {
  platform::TimeOfDay time{10, 0, 0, 0};
  const uint32_t kind = rng.Below(10);
  if (kind < 4) return time;  // replay's own start
  if (kind < 6) {
    // Just before midnight: the speed check and the seeds across the day's end.
    time = {23, 59, static_cast<uint16_t>(rng.Between(40, 59)),
            static_cast<uint16_t>(rng.Below(100))};
    return time;
  }
  time.hour = static_cast<uint16_t>(rng.Below(24));
  time.minute = static_cast<uint16_t>(rng.Below(60));
  time.second = static_cast<uint16_t>(rng.Below(60));
  time.hundredths = static_cast<uint16_t>(rng.Below(100));
  return time;
}

// ---- Fuzzing ---------------------------------------------------------------------------------

struct Options {
  double seconds = 60;
  uint64_t seed = 0;
  bool seedGiven = false;
  const Game* only = nullptr;
  unsigned timeoutSeconds = 60;
  fs::path faults = "fuzz-faults";
  int killSaves = 0;
};

struct Minute {
  uint64_t runs = 0;
  long childPeakKilobytes = 0;
  long childGrowthKilobytes = 0;  // above what the child shared with the driver at its fork
  long driverRssKilobytes = 0;
};

struct FileImage {
  std::string name;
  std::string bytes;
};

std::vector<FileImage> FilesIn(const fs::path& directory) {
  std::vector<FileImage> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (entry.is_regular_file(error)) {
      files.push_back({entry.path().filename().string(), ReadFile(entry.path())});
    }
  }
  return files;
}

std::string Describe(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGALRM) return "hang: no end within the time limit";
    return std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) +
           ")";
  }
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

// A sanitizer that was told to go on after a report still leaves the report.
bool SanitizerReported(const std::string& errors) {
  return errors.find("Sanitizer") != std::string::npos ||
         errors.find("runtime error:") != std::string::npos;
}

std::string LastLines(const std::string& text, int count) {
  size_t at = text.size();
  for (int k = 0; k <= count; ++k) {
    if (at == 0) return text;
    at = text.rfind('\n', at - 1);
    if (at == std::string::npos) return text;
  }
  return text.substr(at + 1);
}

// Keeps what reproduces a fault: the script, the files the game started with, what it said on
// standard error, and a shell script that replays it in a copy of those files.
fs::path KeepFault(const Options& options, uint64_t run, uint64_t runSeed, const Game& game,
                   platform::TimeOfDay start, const std::string& script,
                   const std::vector<FileImage>& startFiles, const std::string& errors) {
  const fs::path directory = fs::absolute(options.faults) /
                             ("fault-" + std::to_string(options.seed) + "-" + std::to_string(run));
  std::error_code error;
  fs::create_directories(directory / "files", error);
  WriteFile(directory / "script.txt", script);
  for (const FileImage& file : startFiles) WriteFile(directory / "files" / file.name, file.bytes);
  WriteFile(directory / "stderr.txt", errors);
  const std::string command = "replay " + std::string(game.name) + " --dir \"$dir\" --start " +
                              TimeText(start) + " \"$here/script.txt\"";
  WriteFile(directory / "reproduce.sh",
            "#!/bin/sh\n# fuzz_games --seed " + std::to_string(options.seed) + ", run " +
                std::to_string(run) + ", run seed " + std::to_string(runSeed) +
                "\n# Replays the fault in a copy of the files the game started with; the first "
                "argument is the replay tool.\nhere=$(cd \"$(dirname \"$0\")\" && pwd)\n"
                "dir=$(mktemp -d)\ncp -R \"$here/files/.\" \"$dir\"\n"
                "${1:-replay} " +
                command.substr(std::string("replay ").size()) + "\n");
  fs::permissions(directory / "reproduce.sh", fs::perms::owner_exec, fs::perm_options::add, error);
  return directory;
}

int Fuzz(const Options& options) {
  Counters& counters = *SharedCounters();
  const fs::path root = MakeScratchRoot();
  const fs::path errorsPath = root / "stderr.txt";
  const fs::path scriptPath = root / "script.txt";
  std::printf("fuzz_games: seed %llu, %.0f s%s%s\n", static_cast<unsigned long long>(options.seed),
              options.seconds, options.only ? ", only " : "",
              options.only ? std::string(options.only->name).c_str() : "");
  std::fflush(stdout);
  Rng master(options.seed);
  const auto begin = Clock::now();
  const auto deadline = begin + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(options.seconds));
  std::vector<Minute> minutes;
  uint64_t runs = 0;
  uint64_t faults = 0;
  uint64_t runsOf[std::size(kGames)] = {};
  long childPeak = 0;
  long childGrowth = 0;
  while (Clock::now() < deadline) {
    const uint64_t runSeed = master.Next();
    Rng rng(runSeed);
    const size_t gameIndex =
        options.only ? static_cast<size_t>(options.only - kGames) : rng.Below(std::size(kGames));
    const Game& game = kGames[gameIndex];
    // The game's folder: new, or with a speed value so that no check comes first, or as the last
    // run of this game left it (its tables, keys and speed value).
    const fs::path directory = root / game.name;
    std::error_code error;
    const uint32_t folder = rng.Below(10);
    if (game.pieceKinds == 0 || folder < 3 || !fs::exists(directory)) {
      fs::remove_all(directory, error);
      fs::create_directories(directory);
    } else if (folder < 7) {
      fs::remove_all(directory, error);
      fs::create_directories(directory);
      static const double kCalibrations[] = {714, 714, 357, 1428, 71};
      WriteFile(directory / game.speedFile, SpeedFileBytes(kCalibrations[rng.Below(5)]));
    }
    const std::vector<FileImage> startFiles = FilesIn(directory);
    const platform::TimeOfDay start = StartTime(rng);
    const std::string script = ScriptMaker(game, rng).Make(KeyBudget(rng));
    WriteFile(scriptPath, script);

    const pid_t child =
        StartGame(game, directory, scriptPath, errorsPath, start, counters, options.timeoutSeconds);
    // A child starts with the driver's pages as they were at the fork; what it adds is the
    // game's own.
    const long driverRss = CurrentRssKilobytes();
    const ChildEnd end = WaitFor(child);
    ++runs;
    ++runsOf[gameIndex];
    childPeak = std::max(childPeak, end.maxRssKilobytes);
    const long growth = std::max(0L, end.maxRssKilobytes - driverRss);
    childGrowth = std::max(childGrowth, growth);
    const auto minute = static_cast<size_t>(
        std::chrono::duration_cast<std::chrono::minutes>(Clock::now() - begin).count());
    if (minutes.size() <= minute) minutes.resize(minute + 1);
    minutes[minute].runs++;
    minutes[minute].childPeakKilobytes =
        std::max(minutes[minute].childPeakKilobytes, end.maxRssKilobytes);
    minutes[minute].childGrowthKilobytes = std::max(minutes[minute].childGrowthKilobytes, growth);
    minutes[minute].driverRssKilobytes = CurrentRssKilobytes();

    const std::string errors = ReadFile(errorsPath);
    const bool clean = WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0;
    if (clean && !SanitizerReported(errors)) continue;
    ++faults;
    const fs::path kept =
        KeepFault(options, runs, runSeed, game, start, script, startFiles, errors);
    std::printf(
        "FAULT in run %llu (seed %llu, run seed %llu): %s, %s%s\n  reproduce: %s/reproduce.sh "
        "REPLAY  (replay %s --dir %s/files --start %s %s/script.txt)\n%s\n",
        static_cast<unsigned long long>(runs), static_cast<unsigned long long>(options.seed),
        static_cast<unsigned long long>(runSeed), std::string(game.name).c_str(),
        Describe(end.status).c_str(), clean ? " with a sanitizer's report" : "", kept.c_str(),
        std::string(game.name).c_str(), kept.c_str(), TimeText(start).c_str(), kept.c_str(),
        LastLines(errors, 12).c_str());
    std::fflush(stdout);
    // The next run of this game starts afresh, not from what the fault left.
    fs::remove_all(directory, error);
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  std::error_code error;
  fs::remove_all(root, error);

  std::printf("runs: %llu in %.0f s (", static_cast<unsigned long long>(runs), elapsed);
  for (size_t k = 0; k < std::size(kGames); ++k) {
    std::printf("%s%s %llu", k ? ", " : "", std::string(kGames[k].name).c_str(),
                static_cast<unsigned long long>(runsOf[k]));
  }
  std::printf(")\nkeys processed: %llu\ngames played: %llu (%llu pieces dealt)\n",
              static_cast<unsigned long long>(counters.keys.load()),
              static_cast<unsigned long long>(counters.games.load()),
              static_cast<unsigned long long>(counters.pieces.load()));
  std::printf(
      "peak memory: children %ld KB (%ld KB above the driver's at their fork), driver %ld KB "
      "(now %ld KB)\n",
      childPeak, childGrowth, PeakRssKilobytes(), CurrentRssKilobytes());
  if (minutes.size() > 1) {
    std::printf(
        "memory by minute (runs; children's peak, and above the driver's; driver's RSS at the "
        "minute's end):\n");
    for (size_t k = 0; k < minutes.size(); ++k) {
      std::printf("  minute %zu: %llu runs; %ld KB, %ld KB; %ld KB\n", k + 1,
                  static_cast<unsigned long long>(minutes[k].runs), minutes[k].childPeakKilobytes,
                  minutes[k].childGrowthKilobytes, minutes[k].driverRssKilobytes);
    }
    std::printf(
        "first vs last minute: children %ld KB vs %ld KB (%ld KB vs %ld KB above the driver's), "
        "driver %ld KB vs %ld KB\n",
        minutes.front().childPeakKilobytes, minutes.back().childPeakKilobytes,
        minutes.front().childGrowthKilobytes, minutes.back().childGrowthKilobytes,
        minutes.front().driverRssKilobytes, minutes.back().driverRssKilobytes);
  }
  std::printf("faults: %llu\n", static_cast<unsigned long long>(faults));
  return faults == 0 ? 0 : 1;
}

// ---- Kills during saves ----------------------------------------------------------------------

// A save that the kills aim at: the script that leads a game to it, from a folder holding the
// speed value and the old file, and the script of the next start, which must clear away what a
// killed save left.
struct SaveCase {
  std::string title;
  const Game* game;
  std::string_view file;  // the file saved
  std::string script;     // from the start to the save (or, for the key file, to many saves)
  std::string alternate;  // a script whose save gives the second version, if the main one's
                          // saves alternate between two
  std::string nextStart;
};

std::string KeyDialog(std::string_view keys) {
  // A wait before each key, so that none is waiting when the dialog throws waiting keys away
  // (after its last key too: the next menu key needs a wait before it).
  std::string script;
  for (char key : keys) script += "wait 5\nkey " + CodeWord(static_cast<uint8_t>(key)) + "\n";
  return script;
}

std::vector<SaveCase> SaveCases() {
  const Game& sixfall = *FindGame("sixfall");
  const Game& fivefall = *FindGame("fivefall");
  // Into a game, given up at once (40 points, which beat the new table's rows), the key after
  // the game, Fivefall's statistics, and the name.
  const std::string sixfallGame = "key x\nkey m\nkey x\nkey g\nkey x\ntype KILL\nkey Enter\n";
  const std::string fivefallGame =
      "key x\nkey m\nkey x\nkey g\nkey x\nkey Enter\ntype KILL\nkey Enter\n";
  // The key dialog again and again, its keys changing between two sets: the defaults and
  // another. Each pass saves the key file.
  const std::string defaults = "KM sdg";
  const std::string other = "abchij";
  std::string keyPasses = "key x\n";
  for (int pass = 0; pass < 60; ++pass) {
    keyPasses += "wait 5\nkey t\nkey x\n" + KeyDialog(other) + "wait 5\nkey t\nkey x\n" +
                 KeyDialog(defaults);
  }
  // The speed check from the menu, saving its value over the one the folder started with;
  // Return after the fall ends it.
  const std::string speedCheck = "key x\nkey g\nkey x\nwait 100000\nkey Enter\n";
  const std::string noSave = "key x\nkey e\nkey x\n";
  return {
      {"sixfall score file", &sixfall, "sixsc", sixfallGame, "", "key x\n"},
      {"fivefall score file", &fivefall, "highsc", fivefallGame, "", "key x\n"},
      {"sixfall speed file", &sixfall, "sixsped", speedCheck, "", noSave},
      {"fivefall speed file", &fivefall, "speed", speedCheck, "", noSave},
      {"fivefall key file", &fivefall, "ftast", keyPasses,
       "key x\nkey t\nkey x\n" + KeyDialog(other), "key x\nkey e\nkey x\n"},
  };
}

bool IsReplacementOf(std::string_view entry, std::string_view file) {
  if (entry.size() != file.size() + 7 || !entry.starts_with(file) || entry[file.size()] != '.')
    return false;
  for (char c : entry.substr(file.size() + 1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::vector<std::string> Replacements(const fs::path& directory, const Game& game) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    for (std::string_view file : DataFiles(game)) {
      if (IsReplacementOf(name, file)) found.push_back(name);
    }
  }
  return found;
}

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Watches a folder for the saves of one file: a replacement made beside it, and moved over it.
class SaveWatch {
 public:
  SaveWatch(const fs::path& directory, std::string_view file) : file_(file) {
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ >= 0)
      inotify_add_watch(descriptor_, directory.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~SaveWatch() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  SaveWatch(const SaveWatch&) = delete;
  SaveWatch& operator=(const SaveWatch&) = delete;

  struct Seen {
    int created = 0;  // replacements made
    int moved = 0;    // replacements moved over the file
  };

  // Waits up to `timeoutMilliseconds` for events and counts them in.
  void Poll(int timeoutMilliseconds, Seen& seen) {
    if (descriptor_ < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMilliseconds));
      return;
    }
    pollfd watch{descriptor_, POLLIN, 0};
    if (poll(&watch, 1, timeoutMilliseconds) <= 0) return;
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = read(descriptor_, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        const std::string_view name = event->len > 0 ? std::string_view(event->name) : "";
        if ((event->mask & IN_CREATE) && IsReplacementOf(name, file_)) ++seen.created;
        if ((event->mask & IN_MOVED_TO) && name == file_) ++seen.moved;
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

 private:
  std::string file_;
  int descriptor_ = -1;
};

struct Timing {
  double endMicroseconds = 0;     // the whole run
  double windowMicroseconds = 0;  // the longest stretch from a replacement's making to its move
  int saves = 0;
};

class KillSoak {
 public:
  KillSoak(const Options& options, Counters& counters)
      : options_(options), counters_(counters), root_(MakeScratchRoot()) {}
  ~KillSoak() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  KillSoak(const KillSoak&) = delete;
  KillSoak& operator=(const KillSoak&) = delete;

  // Returns the number of faults.
  int Run(const SaveCase& save, int kills, Rng& rng) {
    directory_ = root_ / save.game->name;
    scriptPath_ = root_ / "script.txt";
    errorsPath_ = root_ / "stderr.txt";
    // The old version: what a first start writes.
    Fresh(*save.game, "");
    if (!RunToEnd(*save.game, save.nextStart)) return Fail(save, "the first start failed");
    oldBytes_ = ReadFile(directory_ / save.file);
    startFiles_ = FilesIn(directory_);
    // The new version, from an undisturbed run (or, where the saves alternate, the other one).
    Restore();
    const Timing timing = Measure(*save.game, save.script, save.file);
    if (timing.saves == 0) return Fail(save, "the script saves nothing");
    newBytes_ = ReadFile(directory_ / save.file);
    if (!save.alternate.empty()) {
      Restore();
      if (!RunToEnd(*save.game, save.alternate)) return Fail(save, "the second version failed");
      newBytes_ = ReadFile(directory_ / save.file);
    }
    if (newBytes_ == oldBytes_) return Fail(save, "both versions are the same");
    std::printf("%s: %d saves in %.0f us, the longest %.0f us from the new file to its move\n",
                save.title.c_str(), timing.saves, timing.endMicroseconds,
                timing.windowMicroseconds);

    int faults = 0;
    int oldFound = 0, newFound = 0, leftBehind = 0, finished = 0;
    WriteFile(scriptPath_, save.script);
    for (int round = 0; round < kills; ++round) {
      Restore();
      SaveWatch watch(directory_, save.file);
      const pid_t child =
          StartGame(*save.game, directory_, scriptPath_, errorsPath_, {10, 0, 0, 0}, counters_, 60);
      const auto started = Clock::now();
      // Half the kills at any moment of the run, half aimed: after a replacement was made.
      if (rng.Chance(50)) {
        const double delay = rng.Below(static_cast<uint32_t>(timing.endMicroseconds * 1.1) + 1);
        while (MicrosecondsSince(started) < delay) {
          std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(
              1000, static_cast<int64_t>(delay - MicrosecondsSince(started)) + 1)));
        }
      } else {
        const int target = static_cast<int>(rng.Between(1, static_cast<uint32_t>(timing.saves)));
        SaveWatch::Seen seen;
        while (seen.created < target && MicrosecondsSince(started) < 10 * timing.endMicroseconds)
          watch.Poll(1, seen);
        std::this_thread::sleep_for(std::chrono::microseconds(
            rng.Below(static_cast<uint32_t>(timing.windowMicroseconds) + 20)));
      }
      ::kill(child, SIGKILL);
      const ChildEnd end = WaitFor(child);
      peak_ = std::max(peak_, end.maxRssKilobytes);
      if (!WIFSIGNALED(end.status)) {
        if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0) {
          faults += Fail(save, "a run ended by itself with " + Describe(end.status));
          continue;
        }
        ++finished;
      }
      const std::string bytes = ReadFile(directory_ / save.file);
      if (bytes == oldBytes_) {
        ++oldFound;
      } else if (bytes == newBytes_) {
        ++newFound;
      } else {
        faults += Fail(save, "after a kill the file is neither version (" +
                                 std::to_string(bytes.size()) + " bytes)");
        continue;
      }
      if (!Replacements(directory_, *save.game).empty()) ++leftBehind;
      if (!RunToEnd(*save.game, save.nextStart)) {
        faults += Fail(save, "the next start failed");
        continue;
      }
      const std::vector<std::string> left = Replacements(directory_, *save.game);
      if (!left.empty()) {
        faults += Fail(save, "after the next start " + left.front() + " is still there");
      }
      if (ReadFile(directory_ / save.file) != bytes) {
        faults += Fail(save, "the next start changed the file");
      }
    }
    std::printf(
        "%s: %d kills: the old file %d times, the new one %d times, whole; %d kills left a new "
        "file beside it, none left after the next start%s; %d runs ended before their kill; "
        "%d faults\n",
        save.title.c_str(), kills, oldFound, newFound, leftBehind, faults ? " (see above)" : "",
        finished, faults);
    std::fflush(stdout);
    return faults;
  }

  long Peak() const { return peak_; }

 private:
  void Fresh(const Game& game, std::string_view /*unused*/) {
    std::error_code error;
    fs::remove_all(directory_, error);
    fs::create_directories(directory_);
    WriteFile(directory_ / game.speedFile, SpeedFileBytes(714));
  }

  void Restore() {
    std::error_code error;
    fs::remove_all(directory_, error);
    fs::create_directories(directory_);
    for (const FileImage& file : startFiles_) WriteFile(directory_ / file.name, file.bytes);
  }

  bool RunToEnd(const Game& game, const std::string& script) {
    const fs::path path = root_ / "other-script.txt";
    WriteFile(path, script);
    const ChildEnd end =
        WaitFor(StartGame(game, directory_, path, errorsPath_, {10, 0, 0, 0}, counters_, 60));
    peak_ = std::max(peak_, end.maxRssKilobytes);
    return WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0;
  }

  // An undisturbed run, timed, with its saves watched.
  Timing Measure(const Game& game, const std::string& script, std::string_view file) {
    WriteFile(scriptPath_, script);
    SaveWatch watch(directory_, file);
    const auto started = Clock::now();
    const pid_t child =
        StartGame(game, directory_, scriptPath_, errorsPath_, {10, 0, 0, 0}, counters_, 60);
    Timing timing;
    SaveWatch::Seen seen;
    double createdAt = 0;
    int status = 0;
    for (;;) {
      const int before = seen.created;
      const int movedBefore = seen.moved;
      watch.Poll(1, seen);
      if (seen.created > before) createdAt = MicrosecondsSince(started);
      if (seen.moved > movedBefore) {
        timing.windowMicroseconds =
            std::max(timing.windowMicroseconds, MicrosecondsSince(started) - createdAt);
      }
      if (waitpid(child, &status, WNOHANG) == child) break;
    }
    timing.endMicroseconds = MicrosecondsSince(started);
    watch.Poll(0, seen);
    timing.saves = seen.moved;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) timing.saves = 0;
    return timing;
  }

  int Fail(const SaveCase& save, const std::string& what) {
    std::printf("FAULT: %s: %s\n%s", save.title.c_str(), what.c_str(),
                LastLines(ReadFile(errorsPath_), 12).c_str());
    std::fflush(stdout);
    return 1;
  }

  const Options& options_;
  Counters& counters_;
  fs::path root_;
  fs::path directory_;
  fs::path scriptPath_;
  fs::path errorsPath_;
  std::vector<FileImage> startFiles_;
  std::string oldBytes_;
  std::string newBytes_;
  long peak_ = 0;
};

int KillSaves(const Options& options) {
  Counters& counters = *SharedCounters();
  std::printf("fuzz_games: %d kills during saves, seed %llu\n", options.killSaves,
              static_cast<unsigned long long>(options.seed));
  std::vector<SaveCase> cases;
  for (SaveCase& save : SaveCases()) {
    if (options.only == nullptr || options.only == save.game) cases.push_back(std::move(save));
  }
  if (cases.empty()) {
    std::printf("%s saves nothing\n", std::string(options.only->name).c_str());
    return 0;
  }
  Rng rng(options.seed);
  KillSoak soak(options, counters);
  int faults = 0;
  const auto begin = Clock::now();
  for (size_t k = 0; k < cases.size(); ++k) {
    const int kills = options.killSaves / static_cast<int>(cases.size()) +
                      (static_cast<int>(k) < options.killSaves % static_cast<int>(cases.size()));
    faults += soak.Run(cases[k], kills, rng);
  }
  std::printf("kills: %d in %.0f s; keys processed %llu, games played %llu\n", options.killSaves,
              std::chrono::duration<double>(Clock::now() - begin).count(),
              static_cast<unsigned long long>(counters.keys.load()),
              static_cast<unsigned long long>(counters.games.load()));
  std::printf("peak memory: children %ld KB, driver %ld KB\nfaults: %d\n", soak.Peak(),
              PeakRssKilobytes(), faults);
  return faults == 0 ? 0 : 1;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: fuzz_games [--seconds N] [--seed S] [--program NAME] [--timeout SECONDS] "
               "[--faults DIR]\n"
               "       fuzz_games --kill-saves N [--seed S] [--program NAME]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    const auto number = [&]() -> double {
      const std::string text = value();
      char* end = nullptr;
      const double parsed = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0' || parsed < 0) Usage();
      return parsed;
    };
    if (argument == "--seconds") {
      options.seconds = number();
    } else if (argument == "--seed") {
      const std::string text = value();
      char* end = nullptr;
      options.seed = std::strtoull(text.c_str(), &end, 10);
      if (end == text.c_str() || *end != '\0') Usage();
      options.seedGiven = true;
    } else if (argument == "--program") {
      options.only = FindGame(value());
      if (options.only == nullptr) Usage();
    } else if (argument == "--timeout") {
      options.timeoutSeconds = static_cast<unsigned>(number());
    } else if (argument == "--faults") {
      options.faults = value();
    } else if (argument == "--kill-saves") {
      options.killSaves = static_cast<int>(number());
    } else {
      Usage();
    }
  }
  if (!options.seedGiven) {
    // A new stretch of key streams every time; the seed is printed, and with it a run repeats.
    options.seed =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count() ^
                              (static_cast<uint64_t>(getpid()) << 32));
    options.seed %= 1'000'000'000'000ull;
  }
  return options.killSaves > 0 ? KillSaves(options) : Fuzz(options);
}
