#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_state.h"
#include "platform/system.h"

namespace platform {
namespace {

int& LastIOResult() {
  static int result = 0;
  return result;
}

std::string DirectoryOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Write protection as a program sees it: no write permission bit at all counts even for the
// superuser, who would otherwise ignore the bits (and a test run as root would see nothing).
bool IsWriteProtected(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return access(path.c_str(), W_OK) != 0;
}

int ErrorCodeOf(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return Exists(DirectoryOf(path)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    default:
      return kAccessDenied;
  }
}

// Why `path` could not be created or emptied, or 0 when it could.
int RewriteRefusal(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  struct stat info {};
  if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return kPathNotFound;
  if (Exists(path)) {
    if (IsWriteProtected(path)) return kAccessDenied;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kAccessDenied;
  } else if (IsWriteProtected(directory)) {
    return kAccessDenied;
  }
  return 0;
}

void RequireOpen(const RecordFile& file) {
  if (file.descriptor < 0) RunError(kFileNotOpen, file.path);
}

void CloseQuietly(RecordFile& file) {
  if (file.descriptor >= 0) close(file.descriptor);
  file.descriptor = -1;
  if (!file.replacementPath.empty()) unlink(file.replacementPath.c_str());
  file.replacementPath.clear();
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int descriptor = -1;
  do {
    descriptor = open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

void StartEmpty(RecordFile& file, size_t recordSize) {
  CloseQuietly(file);
  file.recordSize = recordSize == 0 ? 1 : recordSize;
  file.position = 0;
}

}  // namespace

namespace detail {

void ResetFileState() {
  LastIOResult() = 0;
}

}  // namespace detail

void Assign(RecordFile& file, std::string path) {
  CloseQuietly(file);
  file.path = std::move(path);
  file.position = 0;
}

void ResetUnchecked(RecordFile& file, size_t recordSize) {
  StartEmpty(file, recordSize);
  if (Exists(file.path) && IsWriteProtected(file.path)) {
    LastIOResult() = kAccessDenied;
    return;
  }
  const int descriptor = OpenRetrying(file.path, O_RDWR);
  if (descriptor < 0) {
    LastIOResult() = ErrorCodeOf(errno, file.path);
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
  if (const int refusal = RewriteRefusal(file.path)) RunError(refusal, file.path);
  const int descriptor = OpenRetrying(file.path, O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (descriptor < 0) RunError(ErrorCodeOf(errno, file.path), file.path);
  file.descriptor = descriptor;
}

void RewriteAtomic(RecordFile& file, size_t recordSize) {
  StartEmpty(file, recordSize);
  if (const int refusal = RewriteRefusal(file.path)) RunError(refusal, file.path);
  // The new file is made in the directory even when the old one is writable.
  if (IsWriteProtected(DirectoryOf(file.path))) RunError(kAccessDenied, file.path);
  std::string temporary = file.path + ".XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) RunError(ErrorCodeOf(errno, file.path), file.path);
  fchmod(descriptor, 0644);  // mkstemp makes it private; the file it replaces was not
  file.descriptor = descriptor;
  file.replacementPath = pattern.data();
}

int64_t FileSize(RecordFile& file) {
  RequireOpen(file);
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
    if (put <= 0) RunError(kDiskWriteError, file.path);
    done += static_cast<size_t>(put);
  }
  ++file.position;
}

void Close(RecordFile& file) {
  RequireOpen(file);
  if (file.replacementPath.empty()) {
    close(file.descriptor);
    file.descriptor = -1;
    return;
  }
  // The new records are on the disk before the name points at them, so a crash leaves either
  // the old file or the new one, never a part.
  const bool stored = fsync(file.descriptor) == 0;
  const bool closed = close(file.descriptor) == 0;
  file.descriptor = -1;
  const std::string temporary = std::move(file.replacementPath);
  file.replacementPath.clear();
  if (!stored || !closed || rename(temporary.c_str(), file.path.c_str()) != 0) {
    unlink(temporary.c_str());
    RunError(kDiskWriteError, file.path);
  }
}

}  // namespace platform
