#include "falling/data_file.h"

namespace falling {

bool OpenOrCreate(platform::RecordFile& file, const std::string& path, size_t recordSize) {
  platform::Assign(file, path);
  platform::ResetUnchecked(file, recordSize);
  if (platform::IOResult() != 0) platform::Rewrite(file, recordSize);
  return platform::FileSize(file) == 0;
}

void OpenWithDefault(platform::RecordFile& file, const std::string& path, size_t recordSize,
                     const void* defaultRecord) {
  if (OpenOrCreate(file, path, recordSize)) platform::WriteRecord(file, defaultRecord);
}

}  // namespace falling
