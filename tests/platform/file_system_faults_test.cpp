// What only the file system itself can do to a save: run out of space or inodes while the new
// file is made, refuse it for reasons the permission bits do not show, and the order in which
// a replacement reaches the disk. The calls into the C library are taken over here (this
// program's own definitions come first), so each fault can be made at will without root; a
// real full file system is made too where the system allows it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/scratch_directory.h"

namespace {

// While `failPrefix` is set, creating a file whose name starts with it fails with `failError`.
std::string failPrefix;
int failError = 0;
// While set, writing (pwrite) or syncing (fsync) any file fails with this error.
int writeError = 0;
int syncError = 0;
// The next this many syncs are interrupted by a signal (EINTR) before they are done.
int syncInterruptions = 0;
// While recording, each fsync and rename is noted: "fsync PATH" or "rename FROM TO".
bool recording = false;
std::vector<std::string> calls;

std::string PathOfDescriptor(int descriptor) {
  char buffer[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : "?";
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if ((flags & O_CREAT) != 0 && !failPrefix.empty() && std::string(path).starts_with(failPrefix)) {
    errno = failError;
    return -1;
  }
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" int fsync(int descriptor) {
  if (recording) calls.push_back("fsync " + PathOfDescriptor(descriptor));
  if (syncError != 0) {
    errno = syncError;
    return -1;
  }
  if (syncInterruptions > 0) {
    --syncInterruptions;
    errno = EINTR;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, descriptor));
}

extern "C" ssize_t pwrite(int descriptor, const void* bytes, size_t size, off_t offset) {
  if (writeError != 0) {
    errno = writeError;
    return -1;
  }
  return static_cast<ssize_t>(syscall(SYS_pwrite64, descriptor, bytes, size, offset));
}

extern "C" int rename(const char* from, const char* to) {
  if (recording) calls.push_back("rename " + std::string(from) + " " + to);
  return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileSystemFaults : public FreshPlatform {
 protected:
  void TearDown() override {
    failPrefix.clear();
    writeError = syncError = syncInterruptions = 0;
    recording = false;
    calls.clear();
  }
  std::string PathOf(const std::string& name) const { return scratch_.File(name); }
  void Store(const std::string& name, const std::string& bytes) const {
    test_support::WriteText(PathOf(name), bytes);
  }
  std::string Contents(const std::string& name) const {
    return test_support::ReadText(PathOf(name));
  }
  int EntriesInDirectory() const {
    return static_cast<int>(std::distance(fs::directory_iterator(scratch_.path()), {}));
  }
  void Save(const std::string& name, const std::string& record) {
    RecordFile file;
    Assign(file, PathOf(name));
    RewriteAtomic(file, record.size());
    WriteRecord(file, record.data());
    Close(file);
  }

  test_support::ScratchDirectory scratch_{"platform-file-faults"};
};

TEST_F(FileSystemFaults, TheReplacementIsOnTheDiskBeforeItsNameAndItsNameAfterTheRename) {
  Store("sixsc", "old table");
  const std::string directory = fs::canonical(scratch_.path()).string();
  recording = true;
  Save("sixsc", "new table");
  recording = false;
  ASSERT_EQ(calls.size(), 3u);
  const std::string temporary = calls[1].substr(7, calls[1].find(' ', 7) - 7);
  EXPECT_EQ(calls[0], "fsync " + fs::canonical(scratch_.path()).string() + "/" +
                          fs::path(temporary).filename().string());
  EXPECT_EQ(calls[1], "rename " + temporary + " " + PathOf("sixsc"));
  EXPECT_EQ(calls[2], "fsync " + directory);
  EXPECT_EQ(Contents("sixsc"), "new table");
}

// No room for the new file is a full disk (disk write error), not a refusal; a refusal the
// permission bits do not show (an ACL, a sticky directory) leaves the file to be written where
// it is; a read-only file system refuses the file as well.
TEST_F(FileSystemFaults, WhyTheNewFileCannotBeMadeDecidesTheOutcome) {
  struct Case {
    const char* what;
    int error;
    int exitCode;  // 0: saved in place
  };
  const Case cases[] = {
      {"no space or no inode", ENOSPC, kDiskWriteError},
      {"over the quota", EDQUOT, kDiskWriteError},
      {"an I/O error", EIO, kDiskWriteError},
      {"a file-size limit", EFBIG, kDiskWriteError},
      {"refused", EACCES, 0},
      {"not permitted", EPERM, 0},
      {"a read-only file system", EROFS, kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store("sixsc", "old table");
    failPrefix = PathOf("sixsc.");
    failError = c.error;
    if (c.exitCode == 0) {
      Save("sixsc", "new table");
      EXPECT_EQ(Contents("sixsc"), "new table");
    } else {
      EXPECT_EXIT(Save("sixsc", "new table"), ::testing::ExitedWithCode(c.exitCode),
                  "Runtime error " + std::to_string(c.exitCode) + ": .*" + PathOf("sixsc"));
      EXPECT_EQ(Contents("sixsc"), "old table");
    }
    EXPECT_EQ(EntriesInDirectory(), 1);
  }
}

// The disk failing under the records or under their sync: the disk write error, the old file
// as it was and nothing beside it.
TEST_F(FileSystemFaults, AnIoErrorWhileSavingKeepsTheOldFileAndLeavesNothing) {
  for (int* fault : {&writeError, &syncError}) {
    for (const int error : {EIO, ENOSPC, EDQUOT}) {
      SCOPED_TRACE(std::string(fault == &writeError ? "write: " : "sync: ") + strerror(error));
      Store("sixsc", "old table");
      EXPECT_EXIT((*fault = error, Save("sixsc", "new table")),
                  ::testing::ExitedWithCode(kDiskWriteError),
                  "Runtime error 101: disk write error");
      EXPECT_EQ(Contents("sixsc"), "old table");
      EXPECT_EQ(EntriesInDirectory(), 1);
    }
  }
}

// A signal that arrives while the records go to the disk interrupts the sync; it is tried
// again, and the save goes through, in a new file beside the old one and written over in place
// alike.
TEST_F(FileSystemFaults, AnInterruptedSyncIsTriedAgain) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "beside the old file");
    Store("sixsc", "old table");
    if (inPlace) fs::create_hard_link(PathOf("sixsc"), PathOf("shared"));
    syncInterruptions = 3;
    Save("sixsc", "new table");
    EXPECT_EQ(syncInterruptions, 0);
    EXPECT_EQ(Contents("sixsc"), "new table");
    fs::remove(PathOf("shared"));
  }
}

TEST_F(FileSystemFaults, ANewFileOnAFullDiskIsADiskWriteError) {
  failPrefix = PathOf("sixsc");
  failError = ENOSPC;
  RecordFile file;
  Assign(file, PathOf("sixsc"));
  EXPECT_EXIT(Rewrite(file, 9), ::testing::ExitedWithCode(kDiskWriteError), "disk write error");
  EXPECT_EXIT(RewriteAtomic(file, 9), ::testing::ExitedWithCode(kDiskWriteError),
              "disk write error");
  EXPECT_EQ(EntriesInDirectory(), 0);
}

// A real full file system: a small tmpfs, mounted in a child process's own mount namespace (in
// a user namespace of its own when not run by the superuser), so nothing outside sees it.
enum class Shortage { kSpace, kInodes };
constexpr int kCannotMount = 77;

bool WriteSmallFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

bool EnterMountNamespaceOfOurOwn() {
  if (geteuid() != 0) {
    const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
        !WriteSmallFile("/proc/self/setgroups", "deny") ||
        !WriteSmallFile("/proc/self/uid_map", "0 " + uid + " 1") ||
        !WriteSmallFile("/proc/self/gid_map", "0 " + gid + " 1")) {
      return false;
    }
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// In the child: 0 when the save ended with the disk write error and left the file system as it
// was; kCannotMount when no such file system can be made here; another number for the check
// that failed.
int SaveOnAFullFileSystem(const std::string& mountPoint, Shortage shortage) {
  if (!EnterMountNamespaceOfOurOwn() ||
      mount("games-test", mountPoint.c_str(), "tmpfs", 0,
            shortage == Shortage::kSpace ? "size=8k" : "nr_inodes=8") != 0) {
    return kCannotMount;
  }
  const std::string path = mountPoint + "/sixsc";
  if (!WriteSmallFile(path, "old table")) return 1;
  if (shortage == Shortage::kSpace) {
    std::ofstream filler(mountPoint + "/filler");
    const std::string block(1024, 'x');
    for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
  } else {
    for (int i = 0; i < 64 && WriteSmallFile(mountPoint + "/f" + std::to_string(i), ""); ++i) {
    }
  }
  const std::set<std::string> before = Entries(mountPoint);
  const pid_t saver = fork();
  if (saver == 0) {
    RecordFile file;
    Assign(file, path);
    RewriteAtomic(file, 9);
    WriteRecord(file, "new table");
    Close(file);
    _exit(0);
  }
  int status = 0;
  waitpid(saver, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != kDiskWriteError) return 2;
  std::ifstream in(path);
  if (std::string(std::istreambuf_iterator<char>(in), {}) != "old table") return 3;
  return Entries(mountPoint) == before ? 0 : 4;
}

TEST_F(FileSystemFaults, ASaveOnAFullFileSystemKeepsTheOldFileAndLeavesNothing) {
  for (const Shortage shortage : {Shortage::kSpace, Shortage::kInodes}) {
    SCOPED_TRACE(shortage == Shortage::kSpace ? "no space" : "no inode");
    const std::string mountPoint = PathOf("small");
    fs::create_directories(mountPoint);
    const pid_t child = fork();
    if (child == 0) _exit(SaveOnAFullFileSystem(mountPoint, shortage));
    int status = 0;
    waitpid(child, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kCannotMount) {
      GTEST_SKIP() << "no small file system can be mounted here (no mount or user namespaces)";
    }
    EXPECT_EQ(code, 0) << "1: no file to start with, 2: not a disk write error, 3: the old file "
                          "changed, 4: a file was left or removed";
  }
}

}  // namespace
}  // namespace platform
