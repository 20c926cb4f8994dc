#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/scratch_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class RecordFiles : public FreshPlatform {
 protected:
  std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }

  void Store(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }

  std::string Contents(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  int EntriesInDirectory() const {
    return static_cast<int>(std::distance(fs::directory_iterator(directory_), {}));
  }

  test_support::ScratchDirectory scratch_{"platform-files"};
  fs::path directory_ = scratch_.path();
};

TEST_F(RecordFiles, ResetReportsWhyAFileCannotBeOpened) {
  Store("readonly", "abcdef");
  fs::permissions(PathOf("readonly"), fs::perms::owner_read | fs::perms::group_read);
  const std::pair<std::string, int> cases[] = {
      {PathOf("missing"), kFileNotFound},
      {PathOf("nodir/missing"), kPathNotFound},
      {PathOf("readonly"), kAccessDenied},
      {directory_.string(), kAccessDenied},
  };
  for (const auto& [path, code] : cases) {
    RecordFile file;
    Assign(file, path);
    ResetUnchecked(file, 6);
    EXPECT_EQ(IOResult(), code) << path;
    EXPECT_EQ(IOResult(), 0) << "reading IOResult clears it";
    EXPECT_EQ(file.descriptor, -1);
  }
}

TEST_F(RecordFiles, RecordsWrittenAreReadBackInOrder) {
  RecordFile file;
  Assign(file, PathOf("speed"));
  Rewrite(file, 6);
  WriteRecord(file, "first!");
  WriteRecord(file, "second");
  Close(file);
  EXPECT_EQ(Contents("speed"), "first!second");

  ResetUnchecked(file, 6);
  ASSERT_EQ(IOResult(), 0);
  EXPECT_EQ(FileSize(file), 2);
  std::array<char, 6> record{};
  ReadRecord(file, record.data());
  EXPECT_EQ(std::string(record.data(), 6), "first!");
  ReadRecord(file, record.data());
  EXPECT_EQ(std::string(record.data(), 6), "second");
  Seek(file, 0);
  WriteRecord(file, "FIRST!");
  Close(file);
  EXPECT_EQ(Contents("speed"), "FIRST!second");
}

TEST_F(RecordFiles, FileSizeCountsWholeRecordsOnly) {
  const std::pair<int, int64_t> cases[] = {{0, 0}, {5, 0}, {6, 1}, {13, 2}, {270, 45}};
  for (const auto& [bytes, records] : cases) {
    Store("sized", std::string(static_cast<size_t>(bytes), 'x'));
    RecordFile file;
    Assign(file, PathOf("sized"));
    ResetUnchecked(file, 6);
    ASSERT_EQ(IOResult(), 0);
    EXPECT_EQ(FileSize(file), records) << bytes << " bytes";
    Close(file);
  }
}

TEST_F(RecordFiles, ALongFileGivesItsFirstRecord) {
  Store("highsc", std::string(270, 'a') + std::string(30, 'b'));
  RecordFile file;
  Assign(file, PathOf("highsc"));
  ResetUnchecked(file, 270);
  ASSERT_EQ(IOResult(), 0);
  EXPECT_EQ(FileSize(file), 1);
  std::array<char, 270> record{};
  ReadRecord(file, record.data());
  EXPECT_EQ(std::string(record.data(), 270), std::string(270, 'a'));
}

TEST_F(RecordFiles, RewriteEmptiesAnExistingFile) {
  Store("sixsc", std::string(270, 'z'));
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  Rewrite(file, 270);
  EXPECT_EQ(FileSize(file), 0);
  Close(file);
  EXPECT_EQ(Contents("sixsc"), "");
}

using RecordFilesDeathTest = RecordFiles;

TEST_F(RecordFilesDeathTest, ReadingAShortFileIsADiskReadError) {
  Store("short", "abcde");
  RecordFile file;
  Assign(file, PathOf("short"));
  ResetUnchecked(file, 6);
  ASSERT_EQ(IOResult(), 0);
  std::array<char, 6> record{};
  EXPECT_EXIT(ReadRecord(file, record.data()), ::testing::ExitedWithCode(100),
              "Runtime error 100: disk read error: " + PathOf("short"));
}

TEST_F(RecordFilesDeathTest, ReadingPastTheEndIsADiskReadError) {
  Store("one", "abcdef");
  RecordFile file;
  Assign(file, PathOf("one"));
  ResetUnchecked(file, 6);
  std::array<char, 6> record{};
  ReadRecord(file, record.data());
  EXPECT_EXIT(ReadRecord(file, record.data()), ::testing::ExitedWithCode(100), "disk read error");
}

TEST_F(RecordFilesDeathTest, OperationsOnAFileThatIsNotOpenFail) {
  RecordFile file;
  Assign(file, PathOf("missing"));
  ResetUnchecked(file, 6);
  ASSERT_EQ(IOResult(), kFileNotFound);
  std::array<char, 6> record{};
  const std::string message = "Runtime error 103: file not open: " + PathOf("missing");
  EXPECT_EXIT(ReadRecord(file, record.data()), ::testing::ExitedWithCode(103), message);
  EXPECT_EXIT(WriteRecord(file, record.data()), ::testing::ExitedWithCode(103), message);
  EXPECT_EXIT(FileSize(file), ::testing::ExitedWithCode(103), message);
  EXPECT_EXIT(Close(file), ::testing::ExitedWithCode(103), message);
}

TEST_F(RecordFilesDeathTest, ClosingTwiceFails) {
  RecordFile file;
  Assign(file, PathOf("twice"));
  Rewrite(file, 6);
  Close(file);
  EXPECT_EXIT(Close(file), ::testing::ExitedWithCode(103), "file not open");
}

TEST_F(RecordFilesDeathTest, RewriteRefusesWhatCannotBeWritten) {
  Store("readonly", "keep");
  fs::permissions(PathOf("readonly"), fs::perms::owner_read);
  fs::create_directory(directory_ / "locked");
  fs::permissions(directory_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::pair<std::string, int> cases[] = {
      {PathOf("readonly"), kAccessDenied},
      {PathOf("locked/new"), kAccessDenied},
      {PathOf("nodir/new"), kPathNotFound},
  };
  for (const auto& [path, code] : cases) {
    RecordFile file;
    Assign(file, path);
    EXPECT_EXIT(Rewrite(file, 6), ::testing::ExitedWithCode(code), path) << path;
    EXPECT_EXIT(RewriteAtomic(file, 6), ::testing::ExitedWithCode(code), path) << path;
  }
  EXPECT_EQ(Contents("readonly"), "keep");
  EXPECT_FALSE(fs::exists(directory_ / "locked/new"));
}

TEST_F(RecordFilesDeathTest, AtomicRewriteOfAWriteProtectedFileKeepsIt) {
  Store("sixsc", "old table");
  fs::permissions(PathOf("sixsc"), fs::perms::owner_read);
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  EXPECT_EXIT(RewriteAtomic(file, 9), ::testing::ExitedWithCode(5),
              "Runtime error 5: access denied: " + PathOf("sixsc"));
  EXPECT_EQ(Contents("sixsc"), "old table");
  EXPECT_EQ(EntriesInDirectory(), 1) << "no temporary file is left";
}

TEST_F(RecordFilesDeathTest, AtomicRewriteInAWriteProtectedDirectoryKeepsTheFile) {
  // The file itself may be writable: the new one has to be made beside it, which the directory
  // forbids (the superuser included, who would otherwise ignore the permission bits).
  fs::create_directory(directory_ / "locked");
  Store("locked/sixsc", "old table");
  fs::permissions(directory_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  RecordFile file;
  Assign(file, PathOf("locked/sixsc"));
  EXPECT_EXIT(RewriteAtomic(file, 9), ::testing::ExitedWithCode(5),
              "Runtime error 5: access denied: " + PathOf("locked/sixsc"));
  EXPECT_EQ(Contents("locked/sixsc"), "old table");
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_ / "locked"), {}), 1)
      << "no temporary file is left";
}

TEST_F(RecordFiles, AtomicRewriteReplacesTheFileOnlyAtClose) {
  Store("sixsc", "old table");
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  RewriteAtomic(file, 9);
  WriteRecord(file, "new table");
  EXPECT_EQ(Contents("sixsc"), "old table") << "a crash now leaves the old file whole";
  Close(file);
  EXPECT_EQ(Contents("sixsc"), "new table");
  EXPECT_EQ(EntriesInDirectory(), 1);
  EXPECT_EQ(fs::status(PathOf("sixsc")).permissions() & fs::perms::owner_read,
            fs::perms::owner_read);
}

TEST_F(RecordFiles, AtomicRewriteCreatesAMissingFile) {
  RecordFile file;
  Assign(file, PathOf("ftast"));
  RewriteAtomic(file, 6);
  WriteRecord(file, "keys!!");
  Close(file);
  EXPECT_EQ(Contents("ftast"), "keys!!");
}

TEST_F(RecordFilesDeathTest, AProgramDyingBeforeCloseLeavesTheOldFile) {
  Store("sixsc", "old table");
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  EXPECT_EXIT(
      {
        RewriteAtomic(file, 9);
        WriteRecord(file, "new table");
        _exit(9);
      },
      ::testing::ExitedWithCode(9), "");
  EXPECT_EQ(Contents("sixsc"), "old table");
}

TEST(DataFilePath, JoinsTheDirectoryAndTheNameWithoutItsBackslash) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"/home/spieler", "\\sixsc", "/home/spieler/sixsc"},
      {"/", "\\sixsc", "/sixsc"},
      {"/tmp/", "\\speed", "/tmp/speed"},
      {"/tmp", "ftast", "/tmp/ftast"},
  };
  for (const auto& [directory, name, path] : cases) {
    EXPECT_EQ(DataFilePath(directory, name), path) << directory << " + " << name;
  }
}

TEST(GetDir, IsTheCurrentDirectory) {
  EXPECT_EQ(GetDir(0), fs::current_path().string());
  EXPECT_NE(GetDir(0).back(), '/');
}

}  // namespace
}  // namespace platform
