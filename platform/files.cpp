#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/path_parts.h"
#include "platform/platform_state.h"
#include "platform/recording.h"
#include "platform/system.h"

namespace platform {
namespace {

// The letters of mkstemp's names; replacements are named `<file>.` and six of them.
constexpr std::string_view kNameAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kSuffixLength = 6;
constexpr int kLongestLinkChain = 40;  // as many as the kernel follows

// A file-size limit (ulimit -f) would kill the program with SIGXFSZ in the middle of a save,
// without a word. Ignored, the write fails with EFBIG instead, and the program reports it as
// the disk write error that every other failed save is; the old file stays as it was. Set when
// the program starts, since a backend may write (a log, a snapshot) before the first save.
[[maybe_unused]] const bool kFileSizeSignalIgnored = [] {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  return true;
}();

int& LastIOResult() {
  static int result = 0;
  return result;
}

// The paths whose abandoned replacements this program has looked for already.
std::set<std::string>& FilesLookedAfter() {
  static std::set<std::string> paths;
  return paths;
}

std::string DirectoryOf(const std::string& path) {
  const std::string_view parent = ParentPath(path);
  return parent.empty() ? "." : std::string(parent);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Write protection as a program sees it: no write permission bit at all counts even for the
// superuser, who would otherwise ignore the bits (and a test run as root would see nothing).
// `info` is what stat gave for `path` a moment ago.
bool IsWriteProtected(const std::string& path, const struct stat& info) {
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return access(path.c_str(), W_OK) != 0;
}

bool IsWriteProtected(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && IsWriteProtected(path, info);
}

// Refusals are access denied; anything else that goes wrong while a file is made or opened
// (no room or no inode for it, a file-size limit, the device failing) is the disk's fault.
int ErrorCodeOf(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return Exists(DirectoryOf(path)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
    case EBUSY:
      return kAccessDenied;
    default:
      return kDiskWriteError;
  }
}

// `path` with its symbolic links followed to the file they end at. That file need not exist:
// a dangling link leads to the file it names, which is then created where the link says, as
// opening it for creation would. Empty for a chain of links that never ends.
std::string FinalTarget(const std::string& path) {
  std::string target = path;
  for (int hop = 0; hop < kLongestLinkChain; ++hop) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink(target.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return target;
    const std::string next(buffer.data(), static_cast<size_t>(length));
    target = next.front() == '/' ? next : DirectoryOf(target) + "/" + next;
  }
  return {};
}

// Why `target` could not be created or emptied, or 0 when it could.
int RewriteRefusal(const std::string& target) {
  if (target.empty()) return kPathNotFound;
  const std::string directory = DirectoryOf(target);
  struct stat info {};
  if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return kPathNotFound;
  if (stat(target.c_str(), &info) == 0) {
    // A directory, FIFO or device holds no records, and must not be replaced by a file.
    if (!S_ISREG(info.st_mode) || IsWriteProtected(target, info)) return kAccessDenied;
  } else if (IsWriteProtected(directory)) {
    return kAccessDenied;
  }
  return 0;
}

// Replacements that exist while their RewriteAtomic is not closed. However the program ends
// meanwhile (a run-time error, a Halt), they go with it.
std::vector<std::string>& PendingReplacements() {
  static std::vector<std::string> paths;
  return paths;
}

void RemovePendingReplacements() {
  for (const std::string& path : PendingReplacements()) unlink(path.c_str());
  PendingReplacements().clear();
}

void NotePending(const std::string& path) {
  // Registered after the list exists, so that it runs while the list is still there.
  static const bool registered =
      (PendingReplacements(), std::atexit(RemovePendingReplacements) == 0);
  (void)registered;
  PendingReplacements().push_back(path);
}

void ForgetPending(const std::string& path) {
  std::vector<std::string>& paths = PendingReplacements();
  paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

void RequireOpen(const RecordFile& file) {
  if (file.descriptor < 0) RunError(kFileNotOpen, file.path);
}

void CloseQuietly(RecordFile& file) {
  if (file.descriptor >= 0) close(file.descriptor);
  file.descriptor = -1;
  if (!file.replacementPath.empty()) {
    unlink(file.replacementPath.c_str());
    ForgetPending(file.replacementPath);
  }
  file.replacementPath.clear();
  file.target.clear();
  file.inPlace = false;
  file.keepRest = false;
  file.recordsWritten = 0;
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int descriptor = -1;
  do {
    descriptor = open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Where nothing needs to outlast a crash of the machine (the benchmark's scratch folders), the
// backend says so.
bool FilesSynced() {
  return detail::installedBackend == nullptr || detail::installedBackend->FilesSynced();
}

bool SyncRetrying(int descriptor) {
  if (!FilesSynced()) return true;
  int result = 0;
  do {
    result = fsync(descriptor);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool TruncateRetrying(int descriptor, off_t length) {
  int result = 0;
  do {
    result = ftruncate(descriptor, length);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Linux lets the descriptor go even when close is interrupted, so that is no failure (and must
// not be retried: the number may belong to another file by then).
bool CloseReporting(int descriptor) {
  return close(descriptor) == 0 || errno == EINTR;
}

void LockRetrying(int descriptor) {
  while (flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void StartEmpty(RecordFile& file, size_t recordSize) {
  CloseQuietly(file);
  file.recordSize = recordSize == 0 ? 1 : recordSize;
  file.position = 0;
}

// A name a person would give a copy ("sixsc.backup", "sixsc.BACKUP") is letters of one case;
// replacements are never named so, and such files are not taken for abandoned ones.
bool LooksLikeAWord(std::string_view suffix) {
  const auto all = [&](int (*test)(int)) {
    return std::all_of(suffix.begin(), suffix.end(),
                       [&](char c) { return test(static_cast<unsigned char>(c)) != 0; });
  };
  return all(::islower) || all(::isupper);
}

bool IsReplacementName(std::string_view entry, std::string_view fileName) {
  if (entry.size() != fileName.size() + 1 + kSuffixLength || !entry.starts_with(fileName) ||
      entry[fileName.size()] != '.') {
    return false;
  }
  const std::string_view suffix = entry.substr(fileName.size() + 1);
  return suffix.find_first_not_of(kNameAlphabet) == std::string_view::npos &&
         !LooksLikeAWord(suffix);
}

// Six characters of the alphabet from the kernel's random source (or, failing it, the clock),
// never from the games' own generator, whose sequence must not depend on saving.
std::string RandomSuffix() {
  static uint64_t fallback = 0;
  for (;;) {
    uint8_t bytes[kSuffixLength] = {};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      fallback += static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                  (static_cast<uint64_t>(getpid()) << 44);
      for (uint8_t& byte : bytes) {
        fallback = fallback * 6364136223846793005u + 1442695040888963407u;
        byte = static_cast<uint8_t>(fallback >> 56);
      }
    }
    std::string suffix;
    for (const uint8_t byte : bytes) suffix += kNameAlphabet[byte % kNameAlphabet.size()];
    if (!LooksLikeAWord(suffix)) return suffix;
  }
}

// Creates the replacement of `target` beside it, locked for as long as it is open, with the
// permissions, owner and group of `old` when there is an old file and with those the umask
// leaves of 0666 when there is none. Returns its descriptor, or -1 with errno set.
int CreateReplacement(const std::string& target, const struct stat* old, std::string& name) {
  // Created no more open than the old file, so that no one can open a private table's
  // replacement in the moment before its permissions are set.
  const mode_t mode = old != nullptr ? (old->st_mode & 0777) : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + "." + RandomSuffix();
    const int descriptor = OpenRetrying(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      name.clear();
      return -1;
    }
    // A program starting in the moment between creating and locking may have taken the file
    // for abandoned and removed it: then it is made again under another name.
    LockRetrying(descriptor);
    struct stat made {};
    if (fstat(descriptor, &made) == 0 && made.st_nlink == 0) {
      close(descriptor);
      continue;
    }
    if (old != nullptr) {
      // The owner only the superuser can give; the group any member of it.
      if (fchown(descriptor, old->st_uid, old->st_gid) != 0 &&
          fchown(descriptor, static_cast<uid_t>(-1), old->st_gid) != 0) {
      }
      // Again, since the umask may have taken bits away and a new owner may clear some.
      if (fchmod(descriptor, old->st_mode & 0777) != 0) {
      }
    }
    return descriptor;
  }
  name.clear();
  errno = EEXIST;
  return -1;
}

// Whether a directory with the sticky bit (a shared folder, like /tmp) forbids replacing the
// file `old` in it: only the owner of the file or of the directory, or the superuser, may.
bool RenameForbidden(const std::string& directory, const struct stat& old) {
  struct stat info {};
  if (stat(directory.c_str(), &info) != 0 || (info.st_mode & S_ISVTX) == 0) return false;
  const uid_t us = geteuid();
  return us != 0 && us != old.st_uid && us != info.st_uid;
}

// After a rename the directory holds the new name only in memory until it is written too;
// without this a power loss could bring the old file back. A file system that cannot sync a
// directory (or a directory that cannot be opened) changes nothing about the file itself,
// which is complete, so that is not reported.
void SyncDirectory(const std::string& directory) {
  if (!FilesSynced()) return;
  const int descriptor = OpenRetrying(directory, O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  SyncRetrying(descriptor);
  close(descriptor);
}

[[noreturn]] void FailWriting(RecordFile& file) {
  const std::string path = file.path;
  CloseQuietly(file);  // a replacement goes; the old file stays as it was
  RunError(kDiskWriteError, path);
}

// The old file's bytes into its new replacement, in blocks: the records written next go over
// its beginning, and what lies beyond them stays.
void CopyOldFile(RecordFile& file) {
  const int old = OpenRetrying(file.target, O_RDONLY | O_NONBLOCK);
  if (old < 0) {
    const std::string path = file.path;
    CloseQuietly(file);
    RunError(kDiskReadError, path);
  }
  std::vector<char> block(1 << 16);
  off_t offset = 0;
  for (;;) {
    const ssize_t got = pread(old, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(old);
      const std::string path = file.path;
      CloseQuietly(file);
      RunError(kDiskReadError, path);
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = pwrite(file.descriptor, block.data() + done,
                                 static_cast<size_t>(got - done), offset + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        close(old);
        FailWriting(file);
      }
      done += put;
    }
    offset += got;
  }
  close(old);
}

}  // namespace

namespace detail {

void ResetFileState() {
  LastIOResult() = 0;
  FilesLookedAfter().clear();
}

FileLockHooks& LockHooksForTests() {
  static FileLockHooks hooks;
  return hooks;
}

}  // namespace detail

void Assign(RecordFile& file, std::string path) {
  FilesWanted();
  detail::DataFileAssigned(path);
  CloseQuietly(file);
  file.path = std::move(path);
  file.position = 0;
}

void ResetUnchecked(RecordFile& file, size_t recordSize) {
  StartEmpty(file, recordSize);
  // Opened first and looked at through the descriptor: one look, at the very file opened. Not
  // blocking and taking no terminal for the program's, in case the name is not a file. Opened
  // for writing, it is write-protected only by having no write permission at all (see
  // IsWriteProtected); the games open their files often, so no other look is taken.
  const int descriptor = OpenRetrying(file.path, O_RDWR | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    LastIOResult() = ErrorCodeOf(errno, file.path);
    return;
  }
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    close(descriptor);
    LastIOResult() = kAccessDenied;
    return;
  }
  file.descriptor = descriptor;
  LastIOResult() = 0;
}

int IOResult() {
  const int result = LastIOResult();
  LastIOResult() = 0;
  return result;
}

void Rewrite(RecordFile& file, size_t recordSize) {
  StartEmpty(file, recordSize);
  const std::string target = FinalTarget(file.path);
  if (const int refusal = RewriteRefusal(target)) RunError(refusal, file.path);
  const int descriptor = OpenRetrying(target, O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK, 0666);
  if (descriptor < 0) RunError(ErrorCodeOf(errno, target), file.path);
  file.descriptor = descriptor;
}

void RewriteAtomic(RecordFile& file, size_t recordSize, Rest rest) {
  StartEmpty(file, recordSize);
  const std::string target = FinalTarget(file.path);
  if (const int refusal = RewriteRefusal(target)) RunError(refusal, file.path);
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  // A file known under several names would stay the old one under all names but this one; and
  // in a sticky directory only the file's owner may put another file in its place.
  bool inPlace = exists && (old.st_nlink > 1 || RenameForbidden(DirectoryOf(target), old));
  int descriptor = -1;
  if (!inPlace) {
    // Nothing is made in a write-protected directory, by the superuser either. Then the file
    // exists (it could not be created otherwise) and is written over where it is.
    if (IsWriteProtected(DirectoryOf(target))) {
      inPlace = true;
    } else {
      descriptor = CreateReplacement(target, exists ? &old : nullptr, file.replacementPath);
      const int error = errno;
      if (descriptor < 0 && (!exists || (error != EACCES && error != EPERM))) {
        RunError(ErrorCodeOf(error, target), file.path);
      }
      inPlace = descriptor < 0;
    }
  }
  if (inPlace) {
    descriptor = OpenRetrying(target, O_RDWR | O_NONBLOCK);
    if (descriptor < 0) RunError(ErrorCodeOf(errno, target), file.path);
  } else {
    NotePending(file.replacementPath);
  }
  file.descriptor = descriptor;
  file.target = target;
  file.inPlace = inPlace;
  file.keepRest = rest == Rest::kKept;
  if (file.keepRest && !inPlace && exists) CopyOldFile(file);
}

int64_t FileSize(RecordFile& file) {
  RequireOpen(file);
  if (file.inPlace) return file.recordsWritten;  // what follows goes at Close
  struct stat info {};
  if (fstat(file.descriptor, &info) != 0) RunError(kDiskReadError, file.path);
  return static_cast<int64_t>(info.st_size) / static_cast<int64_t>(file.recordSize);
}

void Seek(RecordFile& file, int64_t record) {
  RequireOpen(file);
  if (record < 0) RunError(kDiskReadError, file.path);
  file.position = record;
}

void ReadRecord(RecordFile& file, void* record) {
  RequireOpen(file);
  auto* bytes = static_cast<char*>(record);
  const auto offset = static_cast<off_t>(file.position * static_cast<int64_t>(file.recordSize));
  size_t done = 0;
  while (done < file.recordSize) {
    const ssize_t got = pread(file.descriptor, bytes + done, file.recordSize - done, offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) RunError(kDiskReadError, file.path);
    done += static_cast<size_t>(got);
  }
  ++file.position;
}

void WriteRecord(RecordFile& file, const void* record) {
  RequireOpen(file);
  const auto* bytes = static_cast<const char*>(record);
  const auto offset = static_cast<off_t>(file.position * static_cast<int64_t>(file.recordSize));
  size_t done = 0;
  while (done < file.recordSize) {
    const ssize_t put =
        pwrite(file.descriptor, bytes + done, file.recordSize - done, offset + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) FailWriting(file);
    done += static_cast<size_t>(put);
  }
  ++file.position;
  file.recordsWritten = std::max(file.recordsWritten, file.position);
}

void Close(RecordFile& file) {
  RequireOpen(file);
  if (file.inPlace) {
    // Written over from the start, then cut to what was written: the file is never empty on
    // the way, as it would be if it were emptied first.
    const auto end =
        static_cast<off_t>(file.recordsWritten * static_cast<int64_t>(file.recordSize));
    const bool stored =
        (file.keepRest || TruncateRetrying(file.descriptor, end)) && SyncRetrying(file.descriptor);
    const bool closed = CloseReporting(file.descriptor);
    file.descriptor = -1;
    file.inPlace = false;
    if (!stored || !closed) RunError(kDiskWriteError, file.path);
    return;
  }
  if (file.replacementPath.empty()) {
    close(file.descriptor);
    file.descriptor = -1;
    return;
  }
  // The new records are on the disk before the name points at them, so a crash leaves either
  // the old file or the new one, never a part. The lock is held until the rename is done.
  const std::string temporary = std::move(file.replacementPath);
  file.replacementPath.clear();
  const bool replaced =
      SyncRetrying(file.descriptor) && rename(temporary.c_str(), file.target.c_str()) == 0;
  if (!replaced) unlink(temporary.c_str());
  ForgetPending(temporary);
  close(file.descriptor);  // the records are on the disk already; this only lets go
  file.descriptor = -1;
  if (!replaced) RunError(kDiskWriteError, file.path);
  SyncDirectory(DirectoryOf(file.target));
}

LockOutcome LockForChange(FileLock& lock, const std::string& path, int patienceMilliseconds) {
  FilesWanted();
  Unlock(lock);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMilliseconds);
  bool waited = false;
  for (;;) {
    // Read-only and not blocking: a write-protected file is locked as well, a FIFO is not opened.
    const int descriptor = OpenRetrying(path, O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) return LockOutcome::kNothingToLock;
    struct stat locked {};
    if (fstat(descriptor, &locked) != 0 || !S_ISREG(locked.st_mode)) {
      close(descriptor);
      return LockOutcome::kNothingToLock;
    }
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {  // a file system without locks
        close(descriptor);
        return LockOutcome::kNothingToLock;
      }
      if (!waited && detail::LockHooksForTests().busy != nullptr) {
        detail::LockHooksForTests().busy(path);
      }
      waited = true;
      if (std::chrono::steady_clock::now() >= deadline) {
        close(descriptor);
        return LockOutcome::kHeldElsewhere;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The holder may have put a new file in the place of the one locked here meanwhile: then
    // the new one is what counts, and is locked in its turn.
    struct stat named {};
    if (stat(path.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
        named.st_ino == locked.st_ino) {
      lock.descriptor = descriptor;
      if (detail::LockHooksForTests().taken != nullptr) detail::LockHooksForTests().taken(path);
      return LockOutcome::kTaken;
    }
    close(descriptor);
  }
}

void Unlock(FileLock& lock) {
  if (lock.descriptor >= 0) close(lock.descriptor);
  lock.descriptor = -1;
}

// A program that was killed while saving leaves its replacement behind, and a program starting
// now finds it. It may also be one that a second copy of the game, running in the same folder,
// is writing at this moment: removing that one would make the other copy's save fail. So each
// replacement is locked (flock) by the program writing it from creation until its rename, and
// only those whose lock can be taken, which the kernel lets go when a program dies, are
// removed; that happens under the lock, and a writer that finds its file gone after taking the
// lock makes a new one. An age limit instead would either leave debris for a while or take a
// slow writer's file.
//
// A program looks once for each file, at its first opening: what a save killed later leaves is
// the next start's to remove, and the games, which open their files for every game, do not list
// the folder every time.
void RemoveAbandonedReplacements(const std::string& path) {
  FilesWanted();
  if (!FilesLookedAfter().insert(path).second) return;
  const std::string target = FinalTarget(path);
  if (target.empty()) return;
  const std::string directory = DirectoryOf(target);
  if (IsWriteProtected(directory)) return;  // nothing is changed in a write-protected directory
  const std::string fileName(FileNameOf(target));
  std::vector<std::string> candidates;
  if (DIR* listing = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      if (IsReplacementName(entry->d_name, fileName)) candidates.push_back(entry->d_name);
    }
    closedir(listing);
  }
  for (const std::string& name : candidates) {
    const std::string candidate = directory + "/" + name;
    const int descriptor = OpenRetrying(candidate, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (descriptor < 0) continue;
    struct stat opened {
    }, named{};
    // Still the file that was opened: a rename may have given its name away meanwhile.
    if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
        flock(descriptor, LOCK_EX | LOCK_NB) == 0 && lstat(candidate.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      unlink(candidate.c_str());
    }
    close(descriptor);
  }
}

}  // namespace platform
