// The data files of a falling game (score, speed and key file) are opened the same way: tried
// with the error check off, created when that fails for any reason, and given their default
// record when they hold no whole record yet.
#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"

namespace falling {

// Opens `path` for reading and writing; a file that cannot be opened is created empty (failing
// that is a run-time error). Returns true when the file holds no whole record.
bool OpenOrCreate(platform::RecordFile& file, const std::string& path, size_t recordSize);

// The same, and a file without a whole record gets `defaultRecord` as record 1. The file stays
// open.
void OpenWithDefault(platform::RecordFile& file, const std::string& path, size_t recordSize,
                     const void* defaultRecord);

// Replaces the file by one holding just `record`. It is written beside the old file, which it
// takes the place of only once complete: a program that dies half-way leaves the old file whole
// instead of none. A folder that takes no new file gets the record over the old file itself.
// With Rest::kKept the bytes of the old file after the first record stay.
void SaveFirstRecord(const std::string& path, size_t recordSize, const void* record,
                     platform::Rest rest = platform::Rest::kDropped);

// Reads record 1 of a data file that this menu pass has just opened or created, and closes it.
// Failing to open it now means someone took it away meanwhile: that is reported as a run-time
// error rather than read from a file that is not open.
void ReadFirstRecord(const std::string& path, size_t recordSize, void* record);

}  // namespace falling
