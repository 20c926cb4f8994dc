// The key file "\ftast" in a menu pass: created, repaired, read, and rewritten after the dialog.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "fivefall/keys.h"
#include "gtest/gtest.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/headless_script.h"

namespace fivefall {
namespace {

using test_support::LoseSuperuserRights;
using test_support::ReadBytes;
using test_support::ScratchDirectory;
using test_support::StartHeadless;
using test_support::WriteBytes;
using Bytes = std::vector<uint8_t>;

// Spelled out as bytes instead of being derived from kDefaultKeys, so a change to the defaults or
// to their encoding makes the tests fail.
const Bytes kDefaultBytes = {0x4B, 0x4D, 0x20, 0x73, 0x64, 0x67};
// Writes beyond `bytes` then fail with EFBIG, as on a disk that is full.
void LimitFileSize(rlim_t bytes) {
  // The hard limit drops along with the soft one, and an ordinary process cannot raise it again.
  // Call this only inside the child process of a death test.
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
  // By default SIGXFSZ kills the process at the first write past the limit; only when it is
  // ignored does the write return an error that the code under test can handle.
  signal(SIGXFSZ, SIG_IGN);
}

// Differs from the default keys at every position, so the two tables cannot be mistaken for each
// other.
const Bytes kABCDEF = {'a', 'b', 'c', 'd', 'e', 'f'};

// Six answers to the dialog, one key at a time.
constexpr char kAnswers123456[] =
    "wait 10\nkey 1\nwait 10\nkey 2\nwait 10\nkey 3\n"
    "wait 10\nkey 4\nwait 10\nkey 5\nwait 10\nkey 6\n";

Bytes Of(const KeyTable& table) {
  const auto record = EncodeKeyTable(table);
  return {record.begin(), record.end()};
}

// Counts directory entries, so a link counts as one whatever it points to.
int FilesIn(const std::string& directory) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(directory),
                                        std::filesystem::directory_iterator()));
}

// A menu pass on the graphics screen, after the speed step.
class KeyFile : public testing::Test {
 protected:
  // The default script holds one key that nobody should read. If KeyPressed() is still true after
  // the step, no key was taken.
  void Start(std::string_view script = "key x\n") {
    StartHeadless(script);
    int driver = platform::kDetect, mode = 0;
    platform::InitGraph(driver, mode, "");
  }
  // The table is carried over from one step to the next within a test.
  void Step(char menuKey) { KeyFileStep(table, directory.path(), menuKey); }
  std::string Path() const { return directory.File("ftast"); }

  ScratchDirectory directory;
  KeyTable table = kDefaultKeys;
};

TEST_F(KeyFile, FirstPassCreatesItWithTheDefaultsAndEndsOnTheClearedGraphicsScreen) {
  Start();
  platform::SetColor(4);
  // Paints something first, so that the all-zero pixels below prove the step cleared the screen.
  platform::Bar(0, 0, 10, 10);
  Step('m');
  EXPECT_EQ(ReadBytes(Path()), kDefaultBytes);
  EXPECT_EQ(table, kDefaultKeys);
  EXPECT_EQ(platform::Video().mode, platform::ScreenMode::kGraphics);
  EXPECT_TRUE(std::all_of(platform::Video().pixels.begin(), platform::Video().pixels.end(),
                          [](uint8_t p) { return p == 0; }));
  EXPECT_TRUE(platform::KeyPressed()) << "no key may be read without the dialog";
}

TEST_F(KeyFile, WithoutTheDialogTheFileIsReadAsItStands) {
  // Equal codes and a 0 byte, as an editor may leave them, count as they are.
  for (const Bytes& stored : {kABCDEF, Bytes{0, 0, 'a', 'a', 75, 75}}) {
    for (char menuKey : {'m', 'o', 'g', 'e'}) {
      SCOPED_TRACE(std::string("menu key ") + menuKey);
      WriteBytes(Path(), stored);
      // Back to the defaults before each pass, so the stored codes can only have come from the
      // file.
      table = kDefaultKeys;
      Start();
      Step(menuKey);
      EXPECT_EQ(Of(table), stored);
      EXPECT_EQ(ReadBytes(Path()), stored);
      EXPECT_TRUE(platform::KeyPressed());
    }
  }
}

TEST_F(KeyFile, ShortFileGetsTheTableInMemoryOverItsBeginning) {
  for (const Bytes& stored : {Bytes{}, Bytes{1, 2, 3, 4, 5}}) {
    SCOPED_TRACE(std::to_string(stored.size()) + " bytes");
    WriteBytes(Path(), stored);
    // Matches neither the defaults nor the stored bytes, which shows that the repair writes the
    // table in memory.
    table = {'a', 'b', 'c', 'd', 'e', 'f'};
    Start();
    Step('o');
    EXPECT_EQ(ReadBytes(Path()), kABCDEF);
    EXPECT_EQ(Of(table), kABCDEF);
  }
}

TEST_F(KeyFile, LongFileIsReadFromItsFirstSixBytesAndTheDialogLeavesExactlySix) {
  Bytes stored = kABCDEF;
  stored.insert(stored.end(), {'X', 'Y', 'Z'});
  WriteBytes(Path(), stored);
  Start();
  Step('m');
  EXPECT_EQ(Of(table), kABCDEF);
  EXPECT_EQ(ReadBytes(Path()), stored);

  // The same nine-byte file goes through a second pass, now with the dialog. If the new keys were
  // merely written over its beginning, X, Y and Z would still follow them.
  Start(kAnswers123456);
  Step('t');
  EXPECT_EQ(ReadBytes(Path()), (Bytes{'1', '2', '3', '4', '5', '6'}));
}

TEST_F(KeyFile, DialogKeysAreInTheFileAndInForceAtOnce) {
  WriteBytes(Path(), kABCDEF);
  Start(kAnswers123456);
  Step('t');
  EXPECT_EQ(ReadBytes(Path()), (Bytes{'1', '2', '3', '4', '5', '6'}));
  EXPECT_EQ(table, (KeyTable{'1', '2', '3', '4', '5', '6'}));
  EXPECT_EQ(FilesIn(directory.path()), 1) << "no half-written file is left beside it";
  EXPECT_EQ(platform::Video().mode, platform::ScreenMode::kGraphics);
  // All six answers were used up, one for each key.
  EXPECT_FALSE(platform::KeyPressed());
}

TEST_F(KeyFile, FirstPassWithTheDialogCreatesTheFileAndStoresTheNewKeys) {
  Start(kAnswers123456);
  Step('t');
  EXPECT_EQ(ReadBytes(Path()), (Bytes{'1', '2', '3', '4', '5', '6'}));
  EXPECT_EQ(table, (KeyTable{'1', '2', '3', '4', '5', '6'}));
}

using KeyFileDeathTest = KeyFile;  // death tests run first

TEST_F(KeyFileDeathTest, UncreatableFileEndsWithTheIoErrorReport) {
  chmod(directory.path().c_str(), 0555);
  Start();
  // The superuser is not bound by permission bits, so the rights must go before the step runs. The
  // whole expression runs in the child process, and the test itself keeps its rights.
  EXPECT_EXIT((LoseSuperuserRights(), Step('m')), testing::ExitedWithCode(platform::kAccessDenied),
              "Runtime error 5");
}

TEST_F(KeyFileDeathTest, WriteProtectedFileEndsWithTheIoErrorReport) {
  WriteBytes(Path(), kABCDEF);
  chmod(Path().c_str(), 0444);
  // The folder is open to everyone, so only the file's own mode can cause the error. It comes even
  // with "m", which asks for no new keys.
  chmod(directory.path().c_str(), 0777);
  Start();
  EXPECT_EXIT((LoseSuperuserRights(), Step('m')), testing::ExitedWithCode(platform::kAccessDenied),
              "Runtime error 5");
  EXPECT_EQ(ReadBytes(Path()), kABCDEF);
}

// The key file is saved the way the score file is: the same faults, the same outcomes.
TEST_F(KeyFileDeathTest, SaveFailingWhileWritingKeepsTheOldKeysAndLeavesNoOtherFile) {
  // The limit of 3 bytes lies below the six of a record, so the save breaks off partway and the
  // old keys must survive it.
  WriteBytes(Path(), kABCDEF);
  Start(kAnswers123456);
  // The limit holds for the report's own file too: only its exit code gets through.
  EXPECT_EXIT((LimitFileSize(3), Step('t')), testing::ExitedWithCode(platform::kDiskWriteError),
              "");
  EXPECT_EQ(ReadBytes(Path()), kABCDEF);
  EXPECT_EQ(FilesIn(directory.path()), 1);
}

TEST_F(KeyFile, ProtectedFolderPrivateFileOrLinkStillTakeTheDialogsKeys) {
  struct Case {
    const char* what;
    mode_t fileMode;
    mode_t folderMode;
    bool linked;  // the key file is a link to a file in another folder
  };
  for (const Case& c :
       {Case{"a write-protected folder", 0666, 0555, false},
        Case{"a private file", 0600, 0755, false}, Case{"a link", 0640, 0755, true}}) {
    SCOPED_TRACE(c.what);
    const ScratchDirectory folder, shared;
    const std::string file = c.linked ? shared.File("ftast") : folder.File("ftast");
    WriteBytes(file, kABCDEF);
    if (c.linked) std::filesystem::create_symlink(file, folder.File("ftast"));
    // Set by chmod after the file exists, because the mode given at creation is narrowed by the
    // umask.
    chmod(file.c_str(), c.fileMode);
    // Comes last: once the folder is 0555, an ordinary user can create neither file nor link in
    // it.
    chmod(folder.path().c_str(), c.folderMode);
    Start(kAnswers123456);
    // Called directly because Step() always uses the fixture's own directory.
    KeyFileStep(table, folder.path(), 't');
    EXPECT_EQ(ReadBytes(file), (Bytes{'1', '2', '3', '4', '5', '6'}));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask strips the file type bits from st_mode; a private file must still be 0600 after the
    // save.
    EXPECT_EQ(info.st_mode & 0777, c.fileMode);
    // Renaming a new file over the link would replace the link itself and leave the old keys in
    // the shared folder.
    EXPECT_EQ(std::filesystem::is_symlink(folder.File("ftast")), c.linked);
    EXPECT_EQ(FilesIn(folder.path()), 1);
    // Entries can be removed only from a writable folder, so the protection is lifted before the
    // scratch directory goes out of scope.
    chmod(folder.path().c_str(), 0755);
  }
}

}  // namespace
}  // namespace fivefall
