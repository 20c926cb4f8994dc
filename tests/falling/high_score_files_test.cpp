// The all-time score file: loading every kind of file the directory may hold, and saving after
// a game.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "falling/high_scores.h"
#include "gtest/gtest.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/headless_script.h"

namespace falling {
namespace {

using test_support::LoseSuperuserRights;
using test_support::ReadBytes;
using test_support::ScratchDirectory;
using test_support::StartHeadless;
using test_support::WriteBytes;

// The run-time error number, expected both as the exit code and in the printed report.
constexpr int kAccessDenied = 5;

// Writes beyond `bytes` then fail with EFBIG, as on a disk that is full.
void LimitFileSize(rlim_t bytes) {
  // The limit holds for the whole process, so this belongs inside EXPECT_EXIT, where the child
  // process takes it and the test itself can go on writing.
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
  // By default this signal ends the process; ignored, it lets the write return its error to the
  // code under test.
  signal(SIGXFSZ, SIG_IGN);
}

// The table as the file should hold it, for comparing with ReadBytes or for laying out a file
// before a load.
std::vector<uint8_t> Bytes(const ScoreTable& table) {
  const auto record = EncodeTable(table);
  return {record.begin(), record.end()};
}

// Rows fall from 10000 by 100 each (10000, 9900, 9800 and so on), so the small scores used in
// these tests do not enter this table.
ScoreTable HighTable() {
  ScoreTable table;
  for (int k = 0; k < kScoreTableRows; ++k) {
    table.rows[k] = MakeEntry("Best" + std::to_string(k + 1), 10000 - 100 * k, 50);
  }
  return table;
}

// Loads into `scores` from a scratch folder of its own. A test first puts the file into the state
// it wants, then calls Load() and looks at both the tables and the bytes on disk.
class ScoreFile : public testing::Test {
 protected:
  void SetUp() override { StartHeadless(""); }
  std::string Path() const { return directory.File("sixsc"); }
  // The name is given with a leading backslash; the path that comes out must still be the one
  // Path() builds, which the first test checks.
  void Load() { LoadScoreTables(scores, directory.path(), "\\sixsc"); }

  ScratchDirectory directory;
  HighScores scores;
};

TEST_F(ScoreFile, MissingFileIsCreatedWithTheDefaultTable) {
  Load();
  EXPECT_EQ(ReadBytes(Path()), Bytes(DefaultTable()));
  EXPECT_EQ(scores.allTime, DefaultTable());
  EXPECT_EQ(scores.today, DefaultTable());
  EXPECT_EQ(scores.scorePath, Path());
}

// Today's table does not come from the file: it starts as the default even when scores are stored.
TEST_F(ScoreFile, StoredTableIsRead) {
  WriteBytes(Path(), Bytes(HighTable()));
  Load();
  EXPECT_EQ(scores.allTime, HighTable());
  EXPECT_EQ(scores.today, DefaultTable());
}

TEST_F(ScoreFile, ShortFileGetsTheDefaultTableOverItsBeginning) {
  // 269 bytes are less than one record. The 0xFF filling would show up in the comparison if the
  // default table did not cover all of it.
  WriteBytes(Path(), std::vector<uint8_t>(269, 0xFF));
  Load();
  EXPECT_EQ(ReadBytes(Path()), Bytes(DefaultTable()));
  EXPECT_EQ(scores.allTime, DefaultTable());
}

TEST_F(ScoreFile, LongFileIsReadFromItsFirstRecordAndLeftAsItIs) {
  std::vector<uint8_t> bytes = Bytes(HighTable());
  // The five extra bytes must survive, since loading a file with a whole record writes nothing.
  // Saving is different: it cuts the file to one record.
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
  WriteBytes(Path(), bytes);
  Load();
  EXPECT_EQ(scores.allTime, HighTable());
  EXPECT_EQ(ReadBytes(Path()), bytes);
}

TEST_F(ScoreFile, DamagedNameLengthIsReadAsTwentyCharacters) {
  std::vector<uint8_t> bytes = Bytes(HighTable());
  // The first byte of the record is the length of the first name. 255 is cut to 20, and the points
  // and the next row still read correctly because the damage does not shift them.
  bytes[0] = 0xFF;
  WriteBytes(Path(), bytes);
  Load();
  EXPECT_EQ(scores.allTime.rows[0].nameLength, 20);
  EXPECT_EQ(scores.allTime.rows[0].points, 10000);
  EXPECT_EQ(scores.allTime.rows[1], HighTable().rows[1]);
}

using ScoreFileDeathTest = ScoreFile;  // death tests run first

TEST_F(ScoreFileDeathTest, UncreatableFileEndsWithTheIoErrorReport) {
  // A regular file where the directory should be: nothing can be created inside it.
  WriteBytes(directory.File("plain"), {1});
  // The load runs in a child process, because the run-time error ends the process that meets it.
  EXPECT_EXIT(LoadScoreTables(scores, directory.File("plain"), "\\sixsc"),
              testing::ExitedWithCode(platform::kPathNotFound), "Runtime error 3");
}

TEST_F(ScoreFileDeathTest, WriteProtectedFileEndsWithTheIoErrorReport) {
  WriteBytes(Path(), Bytes(HighTable()));
  chmod(Path().c_str(), 0444);
  // The folder is open to everyone, so the file's own mode is the only thing that can refuse
  // access.
  chmod(directory.path().c_str(), 0777);
  // Permission bits do not bind the superuser, so those rights are given up first. That happens in
  // the child, and the test process keeps its own.
  EXPECT_EXIT((LoseSuperuserRights(), Load()), testing::ExitedWithCode(kAccessDenied),
              "Runtime error 5");
  EXPECT_EQ(ReadBytes(Path()), Bytes(HighTable()));
}

TEST_F(ScoreFileDeathTest, WriteProtectedDirectoryWithoutFileEndsWithTheIoErrorReport) {
  // With no file there, loading has to create one, and that needs write permission on the folder.
  chmod(directory.path().c_str(), 0555);
  EXPECT_EXIT((LoseSuperuserRights(), Load()), testing::ExitedWithCode(kAccessDenied),
              "Runtime error 5");
}

// After a game, on the text screen, with the file of a loaded table.
class AfterGame : public testing::Test {
 protected:
  void Start(std::string_view script, const ScoreTable& stored) { Start(script, Bytes(stored)); }
  // The file must be written before the load, and the load must come before UpdateTables, which
  // works on the loaded `scores`. The script supplies the keys that the name prompt will read.
  void Start(std::string_view script, const std::vector<uint8_t>& stored) {
    StartHeadless(script);
    WriteBytes(Path(), stored);
    LoadScoreTables(scores, directory.path(), "\\sixsc");
    int driver = platform::kDetect, mode = 0;
    // Setting graphics up and then going back to text gives the state after a game: UpdateTables
    // asks for the name on the text screen and can return to graphics, as the tests check.
    platform::InitGraph(driver, mode, "");
    platform::RestoreCrtMode();
  }
  std::string Path() const { return directory.File("sixsc"); }
  // Decodes what is on disk, not `scores`, so a test can tell a saved entry from one held in
  // memory. The file must hold a whole record.
  ScoreTable FileTable() const { return DecodeTable(ReadBytes(Path()).data()); }

  ScratchDirectory directory;
  HighScores scores;
};

TEST_F(AfterGame, AllTimeEntryIsSavedAndCopiedIntoTodaysTableWithoutSecondPrompt) {
  Start("type Anna\nkey Enter\n", DefaultTable());
  UpdateTables(scores, 500, 4);
  EXPECT_EQ(scores.allTime.rows[0], MakeEntry("Anna", 500, 4));
  EXPECT_EQ(scores.today.rows[0], MakeEntry("Anna", 500, 4));
  EXPECT_EQ(EntryName(scores.today.rows[1]), " NOBODY ");
  EXPECT_EQ(ReadBytes(Path()), Bytes(scores.allTime));
  // The script holds one name and one Enter. Nothing left over means that the single prompt used
  // them up, and today's table got its entry without another.
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(platform::Video().mode, platform::ScreenMode::kGraphics);
}

TEST_F(AfterGame, AllTimeEntryThatBeatsNoRowOfTodayLeavesTodayAlone) {
  Start("type Bob\nkey Enter\n", DefaultTable());
  // Today's table is replaced by hand after the load, so that 7 points enter the all-time table
  // but not this one.
  scores.today = HighTable();
  UpdateTables(scores, 7, 1);
  EXPECT_EQ(scores.allTime.rows[0], MakeEntry("Bob", 7, 1));
  EXPECT_EQ(scores.today, HighTable());
}

TEST_F(AfterGame, SavingReplacesALongFileByOneRecord) {
  std::vector<uint8_t> bytes = Bytes(DefaultTable());
  // The bytes past the record are tolerated by the load in Start() and must be gone after the
  // save.
  bytes.resize(300, 0xAA);
  Start("type C\nkey Enter\n", bytes);
  UpdateTables(scores, 1, 0);
  EXPECT_EQ(ReadBytes(Path()).size(), kScoreTableBytes);
  EXPECT_EQ(FileTable().rows[0], MakeEntry("C", 1, 0));
  // No half-written file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Another copy of the game in the same folder saved its entry after this one read the file:
// the new entry goes into what the file holds now, and the tables shown next have both.
TEST_F(AfterGame, SavingPlacesTheEntryIntoWhatTheFileHoldsNow) {
  Start("type Anna\nkey Enter\n", DefaultTable());
  ScoreTable savedMeanwhile = DefaultTable();
  InsertEntry(savedMeanwhile, MakeEntry("Bert", 700, 6));
  InsertEntry(savedMeanwhile, MakeEntry("Cleo", 300, 2));
  // Written behind the back of the loaded table, which is still the default. Saving from memory
  // would lose Bert and Cleo; reading the file again puts 500 between 700 and 300.
  WriteBytes(Path(), Bytes(savedMeanwhile));
  UpdateTables(scores, 500, 4);
  const ScoreTable stored = FileTable();
  EXPECT_EQ(stored.rows[0], MakeEntry("Bert", 700, 6));
  EXPECT_EQ(stored.rows[1], MakeEntry("Anna", 500, 4));
  EXPECT_EQ(stored.rows[2], MakeEntry("Cleo", 300, 2));
  EXPECT_EQ(scores.allTime, stored);
  // Bert's 700 would stand above Anna if entries of the other copy were taken into today's table.
  EXPECT_EQ(scores.today.rows[0], MakeEntry("Anna", 500, 4));
}

TEST_F(AfterGame, TodaysOnlyEntryLeavesTheFileUntouched) {
  Start("type Dora\nkey Enter\n", HighTable());
  const auto before = std::filesystem::last_write_time(Path());
  // Lets the clock move on, so that even a rewrite with identical bytes would show in the file's
  // time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  UpdateTables(scores, 42, 2);
  EXPECT_EQ(scores.today.rows[0], MakeEntry("Dora", 42, 2));
  EXPECT_EQ(scores.allTime, HighTable());
  EXPECT_EQ(ReadBytes(Path()), Bytes(HighTable()));
  EXPECT_EQ(std::filesystem::last_write_time(Path()), before);
}

TEST_F(AfterGame, ScoreThatEntersNoTableAsksNothing) {
  // The key is there to be left over: a name prompt would have taken it from the queue.
  Start("key x\n", HighTable());
  UpdateTables(scores, 0, 0);
  EXPECT_TRUE(platform::KeyPressed());  // the key is still waiting: no name was read
  EXPECT_EQ(scores.today, DefaultTable());
  EXPECT_EQ(scores.allTime, HighTable());
  EXPECT_EQ(platform::Video().mode, platform::ScreenMode::kGraphics);
}

TEST_F(AfterGame, TwentyFiveTypedCharactersStoreTwenty) {
  Start("type abcdefghijklmnopqrstuvwxy\nkey Enter\n", DefaultTable());
  UpdateTables(scores, 9, 0);
  // The typed name is kept at its full 25 characters; the cut to 20 happens in the table entry.
  EXPECT_EQ(scores.playerName, "abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(EntryName(FileTable().rows[0]), "abcdefghijklmnopqrst");
  EXPECT_EQ(EntryName(scores.today.rows[0]), "abcdefghijklmnopqrst");
}

TEST_F(AfterGame, UmlautNameIsStoredInCodePage437) {
  Start("type Jürgen Öß\nkey Enter\n", DefaultTable());
  UpdateTables(scores, 9, 0);
  const std::vector<uint8_t> bytes = ReadBytes(Path());
  // The length byte counts characters as stored: nine for "Jürgen Öß", although the three special
  // letters take two bytes each in UTF-8.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10),
            (std::vector<uint8_t>{9, 'J', 0x81, 'r', 'g', 'e', 'n', ' ', 0x99, 0xE1}));
}

TEST_F(AfterGame, EqualPointsRankBelowTheOlderEntry) {
  ScoreTable stored = DefaultTable();
  stored.rows[0] = MakeEntry("Old", 300, 3);
  Start("type New\nkey Enter\n", stored);
  // A new entry needs more points than a row to go above it, so 300 against 300 lands in row 1,
  // ahead of the default rows.
  UpdateTables(scores, 300, 5);
  EXPECT_EQ(EntryName(FileTable().rows[0]), "Old");
  EXPECT_EQ(FileTable().rows[1], MakeEntry("New", 300, 5));
}

using AfterGameDeathTest = AfterGame;  // death tests run first

TEST_F(AfterGameDeathTest, WriteProtectedFileEndsWithTheIoErrorReportAndKeepsTheOldTable) {
  Start("type Eve\nkey Enter\n", DefaultTable());
  chmod(Path().c_str(), 0444);
  // A writable folder would allow the table to be replaced by a new file despite its mode. The
  // save must respect the write protection all the same.
  chmod(directory.path().c_str(), 0777);
  EXPECT_EXIT((LoseSuperuserRights(), UpdateTables(scores, 100, 1)),
              testing::ExitedWithCode(kAccessDenied), "Runtime error 5");
  EXPECT_EQ(ReadBytes(Path()), Bytes(DefaultTable()));
}

// A save that fails on the way (here: the file size limit; a full disk or an I/O error fail the
// same write) ends with the disk write error and leaves the folder as it was, however often.
TEST_F(AfterGameDeathTest, SaveFailingWhileWritingKeepsTheOldTableAndLeavesNoOtherFile) {
  // 20000 points beat the top row's 10000, so a save is really tried, and the limit of 100 bytes
  // is too small for a record.
  Start("type Eve\nkey Enter\n", HighTable());
  // Each attempt runs in its own child, so the second starts from the same tables in memory;
  // anything the first left in the folder would show in the count.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EXIT((LimitFileSize(100), UpdateTables(scores, 20000, 1)),
                testing::ExitedWithCode(platform::kDiskWriteError),
                "Runtime error 101: disk write error");
    EXPECT_EQ(ReadBytes(Path()), Bytes(HighTable()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// The folder forbids a new file beside the table, but the table itself may be written: the
// score is not lost.
TEST_F(AfterGame, WriteProtectedDirectoryWithAWritableFileStillTakesTheScore) {
  Start("type Eve\nkey Enter\n", DefaultTable());
  chmod(Path().c_str(), 0666);
  // Mode 0555 forbids new files in the folder while 0666 allows writing the table itself, so the
  // save has to go into the existing file.
  chmod(directory.path().c_str(), 0555);
  UpdateTables(scores, 100, 1);
  EXPECT_EQ(FileTable().rows[0], MakeEntry("Eve", 100, 1));
  EXPECT_EQ(ReadBytes(Path()).size(), kScoreTableBytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(AfterGame, SaveKeepsTheTablesPermissions) {
  for (const mode_t mode : {0600, 0640, 0664}) {
    // The trace prints the mode in decimal: 0600 appears as 384, 0640 as 416 and 0664 as 436.
    SCOPED_TRACE(mode);
    Start("type Eve\nkey Enter\n", DefaultTable());
    // Set after Start(), so that the save meets exactly this mode; a save that swaps in a new file
    // has to carry it over.
    chmod(Path().c_str(), mode);
    UpdateTables(scores, 100, 1);
    struct stat info {};
    ASSERT_EQ(stat(Path().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, mode);
  }
}

// A table shared by two folders through a link: both games read and save the same file.
TEST_F(AfterGame, SaveThroughALinkKeepsTheTableShared) {
  const ScratchDirectory shared;
  WriteBytes(shared.File("sixsc"), Bytes(DefaultTable()));
  // The link has to exist before Start(), whose write and load then go through it to the shared
  // file.
  std::filesystem::create_symlink(shared.File("sixsc"), Path());
  Start("type Eve\nkey Enter\n", DefaultTable());
  UpdateTables(scores, 100, 1);
  // Putting a new file in the link's place would cut this folder off from the shared table, even
  // with the right bytes in it.
  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(DecodeTable(ReadBytes(shared.File("sixsc")).data()).rows[0], MakeEntry("Eve", 100, 1));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ScoreFile, LoadRemovesWhatAKilledSaveLeftBesideTheFile) {
  WriteBytes(Path(), Bytes(HighTable()));
  // A leftover has the table's name, a dot and six more characters. Its three bytes must not be
  // taken for scores, and the real table beside it must stay.
  WriteBytes(directory.File("sixsc.k1LLed"), {1, 2, 3});
  Load();
  EXPECT_EQ(scores.allTime, HighTable());
  EXPECT_FALSE(std::filesystem::exists(directory.File("sixsc.k1LLed")));
}

}  // namespace
}  // namespace falling
