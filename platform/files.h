// Fixed-size record files, as the games keep their score, speed and key files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct RecordFile {
  std::string path;
  size_t recordSize = 1;
  int descriptor = -1;
  int64_t position = 0;         // in records
  std::string replacementPath;  // set by RewriteAtomic: Close moves it over `path`
};

void Assign(RecordFile& file, std::string path);
// Opens for reading and writing with the error check off: the outcome is in IOResult().
// A write-protected file cannot be opened.
void ResetUnchecked(RecordFile& file, size_t recordSize);
int IOResult();  // 0 when the last unchecked operation succeeded; reading clears it
// Creates the file empty (or empties it); a failure is a run-time error.
void Rewrite(RecordFile& file, size_t recordSize);
// Like Rewrite, but the records go to a new file beside the old one, which Close puts in its
// place in one step: a program that dies while writing leaves the old file whole. A
// write-protected file or directory is refused exactly as by Rewrite.
void RewriteAtomic(RecordFile& file, size_t recordSize);
int64_t FileSize(RecordFile& file);  // whole records
void Seek(RecordFile& file, int64_t record);
void ReadRecord(RecordFile& file, void* record);  // past the end: disk read error
void WriteRecord(RecordFile& file, const void* record);
void Close(RecordFile& file);

}  // namespace platform
