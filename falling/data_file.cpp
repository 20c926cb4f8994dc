#include "falling/data_file.h"

#include "platform/system.h"

namespace falling {

bool OpenOrCreate(platform::RecordFile& file, const std::string& path, size_t recordSize) {
  // Every data file is opened here first, at start-up: what a save that was killed left beside
  // it goes now (saves of a second copy of the game still running are left alone).
  platform::RemoveAbandonedReplacements(path);
  platform::Assign(file, path);
  platform::ResetUnchecked(file, recordSize);
  if (platform::IOResult() != 0) platform::Rewrite(file, recordSize);
  return platform::FileSize(file) == 0;
}

void OpenWithDefault(platform::RecordFile& file, const std::string& path, size_t recordSize,
                     const void* defaultRecord) {
  if (OpenOrCreate(file, path, recordSize)) platform::WriteRecord(file, defaultRecord);
}

void SaveFirstRecord(const std::string& path, size_t recordSize, const void* record,
                     platform::Rest rest) {
  platform::RecordFile file;
  platform::Assign(file, path);
  platform::RewriteAtomic(file, recordSize, rest);
  platform::WriteRecord(file, record);
  platform::Close(file);
}

void ReadFirstRecord(const std::string& path, size_t recordSize, void* record) {
  platform::RecordFile file;
  platform::Assign(file, path);
  platform::ResetUnchecked(file, recordSize);
  if (const int refusal = platform::IOResult()) platform::RunError(refusal, path);
  platform::ReadRecord(file, record);
  platform::Close(file);
}

}  // namespace falling
