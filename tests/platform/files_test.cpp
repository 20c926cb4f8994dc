/*
 * Runs record files through their whole life on real files in a scratch directory: Assign gives
 * the name, a reset or rewrite opens it with a record size, records are read or written, and Close
 * ends it. ResetUnchecked leaves its error for IOResult, while the other failures tested here end
 * the process with the error number as exit code, so those are provoked in a child process by
 * EXPECT_EXIT. Much of the rest concerns RewriteAtomic: when the new contents appear under the old
 * name, when the file is written in place instead, and which leftovers may be removed.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "platform/system.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/headless_script.h"
#include "tests/support/scratch_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so files made by one test are not seen by the
// next and the entry counts start from zero.
class RecordFiles : public FreshPlatform {
 protected:
  std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }

  void Store(const std::string& name, const std::string& bytes) const {
    test_support::WriteText(PathOf(name), bytes);
  }

  std::string Contents(const std::string& name) const {
    return test_support::ReadText(PathOf(name));
  }

  // Counts the top level only, folders and links included; what lies inside a subfolder has to be
  // counted separately.
  int EntriesInDirectory() const {
    return static_cast<int>(std::distance(fs::directory_iterator(directory_), {}));
  }

  test_support::ScratchDirectory scratch_{"platform-files"};
  // Must stay declared after scratch_: members are initialised in the order of declaration, and
  // this one takes its path from the other.
  fs::path directory_ = scratch_.path();
};

TEST_F(RecordFiles, ResetReportsWhyAFileCannotBeOpened) {
  Store("readonly", "abcdef");
  fs::permissions(PathOf("readonly"), fs::perms::owner_read | fs::perms::group_read);
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0666), 0);
  const std::pair<std::string, int> cases[] = {
      {PathOf("missing"), kFileNotFound},
      {PathOf("fifo"), kAccessDenied},  // and at once: nothing waits for a writer
      {PathOf("nodir/missing"), kPathNotFound},
      {PathOf("readonly"), kAccessDenied},
      {directory_.string(), kAccessDenied},
  };
  for (const auto& [path, code] : cases) {
    RecordFile file;
    Assign(file, path);
    // The failure is only stored here. The first IOResult below fetches and clears it, so the
    // second gives 0; swapping or dropping one of the reads would change what the other sees.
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

  // Close keeps the assigned name, so the same variable can be opened again without another
  // Assign.
  ResetUnchecked(file, 6);
  ASSERT_EQ(IOResult(), 0);
  EXPECT_EQ(FileSize(file), 2);
  std::array<char, 6> record{};
  ReadRecord(file, record.data());
  EXPECT_EQ(std::string(record.data(), 6), "first!");
  ReadRecord(file, record.data());
  EXPECT_EQ(std::string(record.data(), 6), "second");
  // A file opened by a reset can be written as well as read. Going back to record 0 makes the
  // write replace the first six bytes and leave the second record alone.
  Seek(file, 0);
  WriteRecord(file, "FIRST!");
  Close(file);
  EXPECT_EQ(Contents("speed"), "FIRST!second");
}

TEST_F(RecordFiles, FileSizeCountsWholeRecordsOnly) {
  // With records of 6 bytes, 13 bytes are two records and one byte over, which is not counted; 5
  // bytes are no record at all.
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
  // 300 bytes in records of 270 make one whole record; the 30 left over must neither count nor
  // cause an error.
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
  // The old record is gone as soon as Rewrite returns, before anything is written or closed.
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
  // The file has 5 of the 6 bytes, so even a partly filled record counts as a failed read.
  EXPECT_EXIT(ReadRecord(file, record.data()), ::testing::ExitedWithCode(100),
              "Runtime error 100: disk read error: " + PathOf("short"));
}

TEST_F(RecordFilesDeathTest, ReadingPastTheEndIsADiskReadError) {
  Store("one", "abcdef");
  RecordFile file;
  Assign(file, PathOf("one"));
  ResetUnchecked(file, 6);
  std::array<char, 6> record{};
  // Uses up the only record, so that the read in the child starts exactly at the end of the file.
  ReadRecord(file, record.data());
  EXPECT_EXIT(ReadRecord(file, record.data()), ::testing::ExitedWithCode(100), "disk read error");
}

TEST_F(RecordFilesDeathTest, OperationsOnAFileThatIsNotOpenFail) {
  RecordFile file;
  Assign(file, PathOf("missing"));
  ResetUnchecked(file, 6);
  ASSERT_EQ(IOResult(), kFileNotFound);
  std::array<char, 6> record{};
  // The name given to Assign appears in the message even though the file was never opened. Each
  // call below runs in a child of its own, since the first would otherwise end the test.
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
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0666), 0);
  fs::create_directory(directory_ / "folder");
  // A link that names itself can never be resolved; the expected answer is the path error, not a
  // refusal.
  fs::create_symlink("loop", directory_ / "loop");
  fs::create_symlink("nodir/new", directory_ / "nowhere");
  const std::pair<std::string, int> cases[] = {
      {PathOf("readonly"), kAccessDenied},  {PathOf("locked/new"), kAccessDenied},
      {PathOf("nodir/new"), kPathNotFound}, {PathOf("fifo"), kAccessDenied},
      {PathOf("folder"), kAccessDenied},    {PathOf("loop"), kPathNotFound},
      {PathOf("nowhere"), kPathNotFound},  // a link into a folder that does not exist
  };
  for (const auto& [path, code] : cases) {
    RecordFile file;
    Assign(file, path);
    // The child's attempt leaves this process's variable untouched, so the same one serves for the
    // atomic variant.
    EXPECT_EXIT(Rewrite(file, 6), ::testing::ExitedWithCode(code), path) << path;
    EXPECT_EXIT(RewriteAtomic(file, 6), ::testing::ExitedWithCode(code), path) << path;
  }
  EXPECT_EQ(Contents("readonly"), "keep");
  EXPECT_FALSE(fs::exists(directory_ / "locked/new"));
  EXPECT_EQ(fs::status(PathOf("fifo")).type(), fs::file_type::fifo);
  EXPECT_EQ(fs::status(PathOf("folder")).type(), fs::file_type::directory);
  // The six are readonly, locked, fifo, folder, loop and nowhere; nodir is never created.
  EXPECT_EQ(EntriesInDirectory(), 6) << "no replacement is left beside any of them";
}

TEST_F(RecordFilesDeathTest, AtomicRewriteOfAWriteProtectedFileKeepsIt) {
  Store("sixsc", "old table");
  fs::permissions(PathOf("sixsc"), fs::perms::owner_read);
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  // The folder is writable, so a rename could replace the file despite its mode. The refusal has
  // to come from the file's own permissions, and already at the opening.
  EXPECT_EXIT(RewriteAtomic(file, 9), ::testing::ExitedWithCode(5),
              "Runtime error 5: access denied: " + PathOf("sixsc"));
  EXPECT_EQ(Contents("sixsc"), "old table");
  EXPECT_EQ(EntriesInDirectory(), 1) << "no temporary file is left";
}

TEST_F(RecordFiles, AtomicRewriteInAWriteProtectedDirectoryWritesTheFileWhereItIs) {
  // No new file can be made beside it (the superuser makes none either), but the file itself
  // may be written: it is, over its old bytes, and cut to the new records at Close.
  fs::create_directory(directory_ / "locked");
  // Longer than the new record on purpose: without the cut at Close the file would read "new
  // table, and more".
  Store("locked/sixsc", "old table, and more");
  fs::permissions(directory_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  RecordFile file;
  Assign(file, PathOf("locked/sixsc"));
  RewriteAtomic(file, 9);
  // The size counts the new records only, whatever old bytes are still in the file: its 19 bytes
  // would otherwise make two records of 9.
  EXPECT_EQ(FileSize(file), 0);
  WriteRecord(file, "new table");
  EXPECT_EQ(FileSize(file), 1);
  Close(file);
  EXPECT_EQ(Contents("locked/sixsc"), "new table");
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_ / "locked"), {}), 1);
}

TEST_F(RecordFiles, AtomicRewriteReplacesTheFileOnlyAtClose) {
  Store("sixsc", "old table");
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  RewriteAtomic(file, 9);
  WriteRecord(file, "new table");
  // The new record is already written, yet the old name must still lead to the old bytes until
  // Close.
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
  // There is no old file to take permissions from or to replace, and that must not be an error.
  RewriteAtomic(file, 6);
  WriteRecord(file, "keys!!");
  Close(file);
  EXPECT_EQ(Contents("ftast"), "keys!!");
}

TEST_F(RecordFilesDeathTest, AProgramDyingBeforeCloseLeavesTheOldFile) {
  Store("sixsc", "old table");
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  // _exit runs no exit handlers, so the child gets no chance to tidy up, just as if it had been
  // killed. A normal exit is covered by the test of the endings below.
  EXPECT_EXIT(
      {
        RewriteAtomic(file, 9);
        WriteRecord(file, "new table");
        _exit(9);
      },
      ::testing::ExitedWithCode(9), "");
  EXPECT_EQ(Contents("sixsc"), "old table");
  // Killed, it left its replacement; the next program to open the file removes it.
  EXPECT_EQ(EntriesInDirectory(), 2);
  // The child is dead by now, and the system has dropped any file lock it held, so nothing marks
  // the replacement as still in use.
  RemoveAbandonedReplacements(PathOf("sixsc"));
  EXPECT_EQ(EntriesInDirectory(), 1);
  EXPECT_EQ(Contents("sixsc"), "old table");
}

// However the program ends while a replacement is open, the directory stays as it was.
TEST_F(RecordFilesDeathTest, EveryEndWhileReplacingLeavesTheOldFileAlone) {
  struct Ending {
    const char* what;
    int exitCode;
    // Runs in the child with the replacement already open. The lambdas below capture nothing,
    // which is what lets them convert to a plain function pointer.
    void (*end)(RecordFile&);
  };
  const Ending endings[] = {
      {"a write beyond the file size limit", kDiskWriteError,
       [](RecordFile& file) {
         // A record of 9 bytes cannot fit under a limit of 4. The limit and the signal setting are
         // made in the child and end with it.
         const rlimit limit{4, 4};
         setrlimit(RLIMIT_FSIZE, &limit);
         signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
         WriteRecord(file, "new table");
       }},
      {"a run-time error of something else", kHeapOverflow,
       [](RecordFile& file) {
         // The replacement now holds a complete record, but without a Close it still must not take
         // the old file's place.
         WriteRecord(file, "new table");
         RunError(kHeapOverflow);
       }},
      {"a halt", 7, [](RecordFile&) { Halt(7); }},
      {"an exit", 0, [](RecordFile&) { std::exit(0); }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    Store("sixsc", "old table");
    RecordFile file;
    Assign(file, PathOf("sixsc"));
    // The comma puts the opening and the ending into one statement, so both happen in the same
    // child.
    EXPECT_EXIT((RewriteAtomic(file, 9), ending.end(file)),
                ::testing::ExitedWithCode(ending.exitCode), "");
    EXPECT_EQ(Contents("sixsc"), "old table");
    EXPECT_EQ(EntriesInDirectory(), 1);
  }
}

TEST_F(RecordFiles, OnlyAbandonedReplacementsOfTheFileItselfAreRemoved) {
  Store("sixsc", "table");
  // Six letters or digits with at least one digit among them, which sets these apart from the
  // words below.
  const std::set<std::string> abandoned = {"sixsc.Ab12Cd", "sixsc.x9Y8z7", "sixsc.000000"};
  const std::set<std::string> others = {
      "sixsc.backup", "sixsc.BACKUP",   // words: copies a player made
      "sixsc.Ab12C",  "sixsc.Ab12Cde",  // not six characters
      "sixsc.Ab-2Cd", "highsc.Ab12Cd",  // not of the alphabet, another file's
      "sixsc.Qq11Qq",                   // being written by a program still running
  };
  for (const std::string& name : abandoned) Store(name, "half");
  for (const std::string& name : others) Store(name, "keep");
  // This and the link have fitting names, but only regular files may be removed.
  fs::create_directory(directory_ / "sixsc.Zz99Zz");
  fs::create_symlink("sixsc", directory_ / "sixsc.Ll22Ll");
  // Plays the other running program. A flock belongs to the open file, not to the process, so it
  // also stands against a second opening from within this test.
  const int writer = open(PathOf("sixsc.Qq11Qq").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);

  RemoveAbandonedReplacements(PathOf("sixsc"));
  // Closing gives up the lock, so it must wait until the removal has run.
  close(writer);

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(directory_)) {
    left.insert(entry.path().filename().string());
  }
  // The seven others, the table itself, the folder and the link: ten names should remain.
  std::set<std::string> expected = others;
  expected.insert({"sixsc", "sixsc.Zz99Zz", "sixsc.Ll22Ll"});
  EXPECT_EQ(left, expected);
  for (const std::string& name : others) EXPECT_EQ(Contents(name), "keep") << name;
}

// A second copy of the game starting while this one saves must not take its replacement for
// abandoned: the save goes through.
TEST_F(RecordFiles, AReplacementBeingWrittenIsNotTakenForAbandoned) {
  Store("sixsc", "old table");
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  RewriteAtomic(file, 9);
  WriteRecord(file, "new table");
  // Called between the write and Close, when the replacement is complete but not yet in place. If
  // it were removed here, Close would have nothing to put under the old name.
  RemoveAbandonedReplacements(PathOf("sixsc"));
  EXPECT_EQ(EntriesInDirectory(), 2);
  Close(file);
  EXPECT_EQ(Contents("sixsc"), "new table");
  EXPECT_EQ(EntriesInDirectory(), 1);
}

// A save keeps the permissions a table had; a new file gets what the umask leaves of 0666.
// Plain Rewrite and the atomic one alike.
TEST_F(RecordFiles, RewritingKeepsTheFilesPermissionsAndANewFileFollowsTheUmask) {
  struct Case {
    mode_t umask;
    // Empty when no file exists beforehand.
    std::optional<mode_t> old;
    mode_t expected;
  };
  // A new file gets 0666 without the umask's bits: 022 leaves 0644 and 077 leaves 0600. An old
  // 0664 under 077 must stay 0664, although a file freshly created under that umask would lose the
  // group's and others' bits.
  const Case cases[] = {
      {022, 0600, 0600}, {022, 0640, 0640}, {077, 0664, 0664},
      {022, {}, 0644},   {077, {}, 0600},   {0, {}, 0666},
  };
  // umask can only be read by setting it, so this call fetches the old value and it is put back at
  // the end.
  const mode_t saved = umask(0);
  for (const bool atomic : {false, true}) {
    for (const Case& c : cases) {
      // The trace prints the modes in decimal: umask 022 appears as 18 and 0600 as 384.
      SCOPED_TRACE((atomic ? "atomic, umask " : "plain, umask ") + std::to_string(c.umask) +
                   ", old " + (c.old ? std::to_string(*c.old) : "none"));
      // Removes the file of the previous case, whose mode would otherwise carry over and turn a
      // new file into an old one.
      fs::remove(PathOf("sixsc"));
      if (c.old) {
        Store("sixsc", "old table");
        // chmod ignores the umask, so the old file has exactly the mode of the case.
        chmod(PathOf("sixsc").c_str(), *c.old);
      }
      // Set only after the old file is ready, so that it acts on the rewriting alone.
      umask(c.umask);
      RecordFile file;
      Assign(file, PathOf("sixsc"));
      atomic ? RewriteAtomic(file, 9) : Rewrite(file, 9);
      WriteRecord(file, "new table");
      Close(file);
      struct stat info {};
      ASSERT_EQ(stat(PathOf("sixsc").c_str(), &info), 0);
      // The mask drops the file type and keeps the permission bits along with set-user-ID,
      // set-group-ID and sticky.
      EXPECT_EQ(info.st_mode & 07777, c.expected);
      EXPECT_EQ(Contents("sixsc"), "new table");
    }
  }
  umask(saved);
}

TEST_F(RecordFiles, AtomicRewriteKeepsTheOwnerWhereTheSystemLetsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to someone else";
  constexpr uid_t kNobody = 65534;
  Store("sixsc", "old table");
  // A replacement created by the superuser would belong to the superuser, so the old owner and
  // group have to be handed on to it.
  ASSERT_EQ(chown(PathOf("sixsc").c_str(), kNobody, kNobody), 0);
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  RewriteAtomic(file, 9);
  WriteRecord(file, "new table");
  Close(file);
  struct stat info {};
  ASSERT_EQ(stat(PathOf("sixsc").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
}

// A table shared through a symbolic link stays shared: the file at the end of the link is
// replaced, beside itself, and the link stays as it was. A dangling link leads to where the
// table is to be: it is created there, as the first opening of the file creates it.
TEST_F(RecordFiles, AtomicRewriteThroughALinkReplacesTheFileItLeadsTo) {
  struct Case {
    const char* what;
    // The link called sixsc is the name that gets opened; further ones are hops on the way to the
    // table.
    std::vector<std::pair<std::string, std::string>> links;  // name, what it says
    bool targetExists;
  };
  const std::string shared = PathOf("shared/table");
  const Case cases[] = {
      {"a relative link", {{"sixsc", "shared/table"}}, true},
      {"an absolute link", {{"sixsc", shared}}, true},
      {"a chain of links", {{"sixsc", "hop"}, {"hop", "shared/table"}}, true},
      {"a dangling link", {{"sixsc", "shared/table"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the links and the table of the previous case; the next line makes the scratch
    // directory anew along with its subfolder.
    fs::remove_all(directory_);
    fs::create_directories(directory_ / "shared");
    if (c.targetExists) Store("shared/table", "old table");
    for (const auto& [name, target] : c.links) fs::create_symlink(target, directory_ / name);
    RecordFile file;
    Assign(file, PathOf("sixsc"));
    RewriteAtomic(file, 9);
    WriteRecord(file, "new table");
    Close(file);
    for (const auto& [name, target] : c.links) {
      // Renaming a replacement onto the link's own name would have turned it into a regular file,
      // so both its kind and its text are checked.
      ASSERT_TRUE(fs::is_symlink(directory_ / name)) << name;
      EXPECT_EQ(fs::read_symlink(directory_ / name).string(), target);
    }
    EXPECT_EQ(Contents("shared/table"), "new table");
    EXPECT_EQ(Contents("sixsc"), "new table");
    // The links and the shared folder: the chain gives 2 + 1 = 3. A replacement left beside the
    // link instead of beside the table would show up here.
    EXPECT_EQ(EntriesInDirectory(), static_cast<int>(c.links.size()) + 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_ / "shared"), {}), 1);
  }
}

// In a shared folder with the sticky bit a player may write another's table but not put a new
// file in its place: it is written where it is.
TEST_F(RecordFilesDeathTest, AnotherUsersTableInAStickyFolderIsWrittenWhereItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make a file of another user";
  fs::create_directory(directory_ / "shared");
  // The sticky bit lets everyone create files in the folder but leaves renaming over or deleting
  // one to its owner, the folder's owner or the superuser.
  chmod((directory_ / "shared").c_str(), 01777);
  // Without search permission on the outer directory the child could not reach the table once it
  // has lost its rights.
  chmod(directory_.c_str(), 0755);
  Store("shared/sixsc", "old table");
  chmod(PathOf("shared/sixsc").c_str(), 0666);
  RecordFile file;
  Assign(file, PathOf("shared/sixsc"));
  // The rights are given up in the child only; this process stays superuser for the checks that
  // follow.
  EXPECT_EXIT(
      {
        test_support::LoseSuperuserRights();
        RewriteAtomic(file, 9);
        WriteRecord(file, "new table");
        Close(file);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Contents("shared/sixsc"), "new table");
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_ / "shared"), {}), 1);
}

// A table under two names (a hard link) is written where it is, so that both keep showing it.
TEST_F(RecordFiles, AtomicRewriteOfAFileWithSeveralNamesWritesItWhereItIs) {
  Store("sixsc", "old table, and more");
  // A rename would give the new contents to one name only and leave the other on the old file, so
  // the bytes have to be changed in the file both share.
  fs::create_hard_link(PathOf("sixsc"), PathOf("other-name"));
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  RewriteAtomic(file, 9);
  WriteRecord(file, "new table");
  Close(file);
  EXPECT_EQ(Contents("sixsc"), "new table");
  EXPECT_EQ(Contents("other-name"), "new table");
  EXPECT_EQ(EntriesInDirectory(), 2);
}

TEST(DataFilePath, JoinsTheDirectoryAndTheNameWithoutItsBackslash) {
  // A directory that already ends in a slash must not get a second one, which covers the root too,
  // and a name without a backslash is taken as it is.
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
  // Holds for any working directory below the root, whose own path is just a slash.
  EXPECT_NE(GetDir(0).back(), '/');
}

}  // namespace
}  // namespace platform
