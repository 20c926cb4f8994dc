// Every data file of every game that keeps one, damaged or odd in every way a disk or a person
// can leave it, under a whole game: start, speed check when due, one game given up at once, the
// name entered, in Fivefall the key dialog, the end. Each gets its defined outcome or the run-time
// error report, never a crash, a hang or a file changed that should not change. Quintolin keeps no
// file at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "falling/high_scores.h"
#include "falling/real48.h"
#include "falling/timing.h"
#include "fivefall/keys.h"
#include "tests/support/replay_scenario.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using scenario::GameUnderTest;

enum class Kind { kScore, kSpeed, kKeys };

struct GameFile {
  GameUnderTest game;
  std::string name;
  Kind kind;
};

enum class Form {
  kBytes,            // a plain file holding `bytes`
  kMissing,          // no file
  kDirectory,        // a directory of that name
  kFifo,             // a FIFO of that name
  kDanglingLink,     // a link to shared/<name>, which does not exist
  kProtectedFile,    // the valid file, write-protected
  kProtectedFolder,  // the valid file, writable, in a write-protected folder
  kProtectedNoFile,  // no file, in a write-protected folder
};

struct Fault {
  std::string name;
  Form form = Form::kBytes;
  Bytes bytes;
  std::optional<Kind> only;  // the kind of file the fault belongs to; every kind when empty
};

Bytes Of(const auto& record) {
  return Bytes(record.begin(), record.end());
}

size_t RecordSize(Kind kind) {
  return kind == Kind::kScore ? falling::kScoreTableBytes : falling::kReal48Bytes;
}

Bytes ValidBytes(Kind kind) {
  switch (kind) {
    case Kind::kScore:
      return Of(falling::EncodeTable(falling::DefaultTable()));
    case Kind::kSpeed:
      return Of(falling::EncodeReal48(714));
    case Kind::kKeys:
      return Of(fivefall::EncodeKeyTable(fivefall::kDefaultKeys));
  }
  return {};
}

// Bytes as noise would leave them (a fixed generator, so every run sees the same).
Bytes Noise(size_t size, uint32_t seed) {
  Bytes bytes(size);
  for (uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

std::vector<Fault> FaultsOf(Kind kind) {
  const size_t size = RecordSize(kind);
  Bytes longer = ValidBytes(kind);
  longer.insert(longer.end(), {1, 2, 3, 4, 5});
  Bytes noise = Noise(size, 1991);
  if (kind == Kind::kKeys) noise.back() = 'g';  // the game is still given up with "g"
  std::vector<Fault> faults = {
      {"missing", Form::kMissing, {}, {}},
      {"empty", Form::kBytes, {}, {}},
      {"short", Form::kBytes, Bytes(size - 1, 0x55), {}},
      {"long", Form::kBytes, longer, {}},
      {"noise", Form::kBytes, noise, {}},
      {"directory", Form::kDirectory, {}, {}},
      {"fifo", Form::kFifo, {}, {}},
      {"dangling_link", Form::kDanglingLink, {}, {}},
      {"protected_file", Form::kProtectedFile, ValidBytes(kind), {}},
      {"protected_folder", Form::kProtectedFolder, ValidBytes(kind), {}},
      {"protected_folder_without_file", Form::kProtectedNoFile, {}, {}},
  };
  Bytes longNames = ValidBytes(Kind::kScore);
  for (size_t row = 0; row < falling::kScoreTableRows; ++row) {
    longNames[row * falling::kScoreEntryBytes] = static_cast<uint8_t>(21 + 23 * row);
  }
  const std::vector<Fault> particular = {
      {"name_lengths_above_20", Form::kBytes, longNames, Kind::kScore},
      {"zero", Form::kBytes, Of(falling::EncodeReal48(0)), Kind::kSpeed},
      {"zero_exponent", Form::kBytes, {0x00, 0x12, 0x34, 0x56, 0x78, 0x1A}, Kind::kSpeed},
      {"negative", Form::kBytes, Of(falling::EncodeReal48(-1500)), Kind::kSpeed},
      {"a_day", Form::kBytes, Of(falling::EncodeReal48(8640000)), Kind::kSpeed},
      {"huge", Form::kBytes, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, Kind::kSpeed},
      {"equal_codes", Form::kBytes, {'a', 'a', 'a', 'a', 'a', 'g'}, Kind::kKeys},
      {"zero_codes", Form::kBytes, {0, 0, 0, 0, 0, 'g'}, Kind::kKeys},
  };
  for (const Fault& fault : particular) {
    if (fault.only == kind) faults.push_back(fault);
  }
  return faults;
}

struct Case {
  GameFile file;
  Fault fault;
};

std::vector<Case> EveryCase() {
  const GameFile files[] = {
      {scenario::kSixfall, "sixsc", Kind::kScore},   {scenario::kSixfall, "sixsped", Kind::kSpeed},
      {scenario::kFivefall, "highsc", Kind::kScore}, {scenario::kFivefall, "speed", Kind::kSpeed},
      {scenario::kFivefall, "ftast", Kind::kKeys},
  };
  std::vector<Case> cases;
  for (const GameFile& file : files) {
    for (const Fault& fault : FaultsOf(file.kind)) cases.push_back({file, fault});
  }
  return cases;
}

// What the game must make of the file.
struct Outcome {
  int exitCode = 0;
  bool checkRuns = false;      // the speed check runs before the game
  double pacedAs = 714;        // the calibration time the game's waits follow
  std::optional<Bytes> after;  // the file's bytes at the end, when the game ends normally
};

constexpr int32_t kPoints = 40;  // one piece given up where it enters
// Fivefall's key dialog after the game, one key at a time (a key typed ahead is thrown away);
// "g" gives up again.
const Bytes kDialogKeys = {'1', '2', '3', '4', '5', 'g'};
constexpr char kDialogAnswers[] =
    "wait 10\nkey 1\nwait 10\nkey 2\nwait 10\nkey 3\n"
    "wait 10\nkey 4\nwait 10\nkey 5\nwait 10\nkey g\nwait 10\n";

Outcome Expected(const Case& c) {
  const Kind kind = c.file.kind;
  Outcome outcome;
  Bytes bytes = c.fault.bytes;
  switch (c.fault.form) {
    case Form::kDirectory:
    case Form::kFifo:
    case Form::kProtectedFile:
    case Form::kProtectedNoFile:
      outcome.exitCode = 5;  // not openable, and not creatable either
      return outcome;
    case Form::kMissing:
    case Form::kDanglingLink:
      bytes.clear();  // created empty, then as an empty file
      break;
    case Form::kBytes:
    case Form::kProtectedFolder:
      break;
  }
  const size_t size = RecordSize(kind);
  switch (kind) {
    case Kind::kScore: {
      // No whole record: the default table goes over the file's beginning.
      falling::ScoreTable table = falling::DefaultTable();
      if (bytes.size() < size) {
        bytes = ValidBytes(kind);
      } else {
        table = falling::DecodeTable(bytes.data());
      }
      if (falling::Qualifies(kPoints, table)) {
        falling::InsertEntry(table, falling::MakeEntry("NAME", kPoints, 0));
        bytes = Of(falling::EncodeTable(table));
      }
      break;
    }
    case Kind::kSpeed:
      if (bytes.size() < size) {
        // With drawing costing nothing here, the check lasts its steps of 300 ms: 53 of
        // Sixfall's piece 4, 52 of Fivefall's. Its record goes over the file's beginning.
        outcome.checkRuns = true;
        const double measured = c.file.game.program == "sixfall" ? 1590 : 1560;
        const Bytes record = Of(falling::EncodeReal48(measured));
        if (bytes.size() < record.size()) bytes.resize(record.size());
        std::copy(record.begin(), record.end(), bytes.begin());
      }
      outcome.pacedAs = falling::DecodeReal48(bytes.data());
      // A value no calibration can have measured paces the game as a sound machine's.
      if (!(outcome.pacedAs >= 200 && outcome.pacedAs <= 360000)) outcome.pacedAs = 1590;
      break;
    case Kind::kKeys:
      // The game was given up with "g" whatever the file held; the dialog after it stores its
      // keys in a file of exactly one record.
      bytes = kDialogKeys;
      break;
  }
  outcome.after = bytes;
  return outcome;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.file.game.program << " " << c.file.name << ", " << c.fault.name;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.file.game.program) + "_" + info.param.file.name + "_" +
         info.param.fault.name;
}

class DataFileFault : public scenario::ReplayScenario, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    UseGame(GetParam().file.game);
    ReplayScenario::SetUp();
  }
  void TearDown() override {
    chmod(GamePath("").c_str(), 0755);
    ReplayScenario::TearDown();
  }

  // The other files of the game are whole, so that only the one under test is odd.
  void WriteValidFiles() {
    WriteGameFile(std::string(game().scoreFile), ValidBytes(Kind::kScore));
    WriteGameFile(std::string(game().speedFile), ValidBytes(Kind::kSpeed));
    if (game().program == "fivefall") WriteGameFile("ftast", ValidBytes(Kind::kKeys));
  }

  // Where the file's bytes are to be found.
  fs::path FilePath() const {
    const Case& c = GetParam();
    return c.fault.form == Form::kDanglingLink ? GamePath("shared") / c.file.name
                                               : GamePath(c.file.name);
  }

  void MakeTheFault() {
    const Case& c = GetParam();
    const fs::path path = GamePath(c.file.name);
    fs::remove(path);
    switch (c.fault.form) {
      case Form::kBytes:
      case Form::kProtectedFolder:
        WriteGameFile(c.file.name, c.fault.bytes);
        break;
      case Form::kProtectedFile:
        WriteGameFile(c.file.name, c.fault.bytes);
        chmod(path.c_str(), 0444);
        break;
      case Form::kMissing:
      case Form::kProtectedNoFile:
        break;
      case Form::kDirectory:
        fs::create_directory(path);
        break;
      case Form::kFifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
        break;
      case Form::kDanglingLink:
        fs::create_directory(GamePath("shared"));
        fs::create_symlink(fs::path("shared") / c.file.name, path);
        break;
    }
  }

  // The folder is write-protected after everything the replay itself writes into it exists.
  void ProtectTheFolderIfAsked() {
    const Form form = GetParam().fault.form;
    if (form != Form::kProtectedFolder && form != Form::kProtectedNoFile) return;
    fs::create_directories(OutPath(""));
    for (const char* name : {"script.txt", "stdout.txt", "stderr.txt"}) {
      WriteGameFile(name, {});
      chmod(GamePath(name).c_str(), 0666);
    }
    chmod(OutPath("").c_str(), 0777);
    chmod(GamePath("").c_str(), 0555);
  }

  std::string Script(const Outcome& outcome) const {
    std::string script = "random 1\nkey x\nkey m\nkey x\n";
    if (outcome.checkRuns) script += "wait 100000\nkey Enter\n";
    // A few fall steps, then the give-up; the game's last screen; Fivefall's statistics.
    script += "wait 3000\nkey g\nkey x\n";
    if (game().program == "fivefall") script += "key Enter\n";
    script += "type NAME\nkey Enter\n";
    // Fivefall saves its keys too: the dialog from the menu, and back to it.
    if (game().program == "fivefall") script += std::string("key t\nkey x\n") + kDialogAnswers;
    return script + "key e\nkey x\n";
  }

  // Everything in the folder that the replay itself did not put there.
  std::set<std::string> GameEntries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(GamePath(""))) {
      const std::string name = entry.path().filename().string();
      if (name != "out" && !name.ends_with(".txt")) names.insert(name);
    }
    return names;
  }

  int DelaysOf(int milliseconds) const {
    const auto events = Events();
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) {
      return e.name == "Delay" && e.argument == milliseconds;
    }));
  }
};

TEST_P(DataFileFault, GetsItsOutcomeAndNoOtherFileChanges) {
  const Case& c = GetParam();
  const Outcome expected = Expected(c);
  WriteValidFiles();
  MakeTheFault();
  const std::set<std::string> before = GameEntries();
  const fs::file_type typeBefore = fs::symlink_status(GamePath(c.file.name)).type();
  ProtectTheFolderIfAsked();

  const scenario::ReplayRun run = Replay(Script(expected));
  chmod(GamePath("").c_str(), 0755);

  ASSERT_EQ(run.exitCode, expected.exitCode) << run.standardError;
  const bool created = expected.exitCode == 0 && typeBefore == fs::file_type::not_found;
  EXPECT_EQ(fs::symlink_status(GamePath(c.file.name)).type(),
            created ? fs::file_type::regular : typeBefore);
  if (expected.exitCode != 0) {
    EXPECT_NE(run.standardError.find("Runtime error " + std::to_string(expected.exitCode)),
              std::string::npos)
        << run.standardError;
    if (!c.fault.bytes.empty()) {
      EXPECT_EQ(test_support::ReadBytes(FilePath()), c.fault.bytes);
    }
    EXPECT_EQ(GameEntries(), before) << "nothing is made or removed";
    return;
  }
  EXPECT_NE(run.standardOutput.find("Tschüß"), std::string::npos) << "the game ended normally";
  EXPECT_EQ(test_support::ReadBytes(FilePath()), *expected.after);
  std::set<std::string> entries = before;
  entries.insert(c.file.name);  // a missing file is created
  EXPECT_EQ(GameEntries(), entries) << "no other file is left";
  if (c.fault.form == Form::kDanglingLink) {
    EXPECT_EQ(fs::read_symlink(GamePath(c.file.name)), fs::path("shared") / c.file.name);
  }
  // The fall steps of the game at score 0: 600 ms scaled by 714 / calibration.
  const int stepWait = falling::ScaledWait(714.0 / expected.pacedAs, 600);
  EXPECT_GE(DelaysOf(stepWait), 3) << "the game is paced as by " << expected.pacedAs;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DataFileFault, testing::ValuesIn(EveryCase()), CaseName);

// The puzzle reads and writes no file: a whole run leaves its folder as it found it.
class QuintolinFiles : public scenario::ReplayScenario {
 protected:
  void SetUp() override {
    UseGame({"quintolin", "", ""});
    ReplayScenario::SetUp();
  }
};

TEST_F(QuintolinFiles, ARunMakesNoFile) {
  const auto run = Replay("key x\nkey x\nkey a\nkey Enter\n");
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(GamePath(""))) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"out", "script.txt", "stderr.txt", "stdout.txt"}));
}

}  // namespace
