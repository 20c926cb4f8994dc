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
  std::string replacementPath;  // set by RewriteAtomic: Close moves it over `target`
  std::string target;           // the file a RewriteAtomic replaces: `path` with links followed
  bool inPlace = false;         // RewriteAtomic writes over `target` itself; Close cuts it short
  bool keepRest = false;        // ... unless the bytes after the records written are to stay
  int64_t recordsWritten = 0;   // the end of what was written, for an in-place rewrite
};

void Assign(RecordFile& file, std::string path);
// Opens for reading and writing with the error check off: the outcome is in IOResult().
// A write-protected file cannot be opened, nor anything that is not a plain file (a directory,
// a FIFO, a device).
void ResetUnchecked(RecordFile& file, size_t recordSize);
int IOResult();  // 0 when the last unchecked operation succeeded; reading clears it
// Creates the file empty (or empties it); a failure is a run-time error. A new file gets the
// permissions the umask leaves of 0666; an emptied one keeps its own.
void Rewrite(RecordFile& file, size_t recordSize);
// Like Rewrite, but the records go to a new file beside the old one, which Close puts in its
// place in one step: a program that dies while writing leaves the old file whole. The new file
// keeps the old one's permissions (and owner and group where the system lets it). A symbolic
// link stays a link: the file it leads to is replaced, beside itself.
//
// When the new file cannot be made (a write-protected directory), or the old one is shared
// under several names (hard links), the old file is written over in place instead, and only
// then can a failure on the way leave it part old, part new; a write-protected file is refused
// exactly as by Rewrite. A full disk is a disk write error. A failure ends the program with its
// run-time error and leaves no new file behind, whichever way the program ends.
//
// With Rest::kKept the new file starts as a copy of the old one, so the records written go over
// its beginning and whatever lies beyond them stays, as when a file is written over in place.
enum class Rest { kDropped, kKept };
void RewriteAtomic(RecordFile& file, size_t recordSize, Rest rest = Rest::kDropped);
int64_t FileSize(RecordFile& file);  // whole records
void Seek(RecordFile& file, int64_t record);
void ReadRecord(RecordFile& file, void* record);  // past the end: disk read error
void WriteRecord(RecordFile& file, const void* record);
void Close(RecordFile& file);

// A lock for changing a data file from what it holds at the moment: read it again under the
// lock, change that and save it (RewriteAtomic), then Unlock. Two copies of a game in one folder
// (two players, or a folder shared over a network) then never save over each other's change.
// The lock is on the file itself, whichever file the name leads to when the lock is taken: a
// copy that waited while the other replaced it locks the new file. A missing file, or one that
// is not a plain file, has nothing to lock (the save that follows reports what it must).
// A lock that another program still holds after `patienceMilliseconds` (a copy that hangs, or
// was stopped in its save) is not waited for any longer.
struct FileLock {
  int descriptor = -1;
};
enum class LockOutcome { kTaken, kNothingToLock, kHeldElsewhere };
LockOutcome LockForChange(FileLock& lock, const std::string& path, int patienceMilliseconds);
void Unlock(FileLock& lock);

namespace detail {
// Hold points for tests of two programs changing one file: `taken` once the lock is held, before
// the file is read again; `busy` when another program holds the lock and the wait begins.
struct FileLockHooks {
  void (*taken)(const std::string& path) = nullptr;
  void (*busy)(const std::string& path) = nullptr;
};
FileLockHooks& LockHooksForTests();
}  // namespace detail

// Removes what RewriteAtomics of `path` left beside the file when their program was killed
// before Close: files named like the file with "." and six letters or digits, and only those
// that no running program is still writing. Failing to remove one is not an error. Only the
// first call for a path in a program (or since ResetPlatformState) looks.
void RemoveAbandonedReplacements(const std::string& path);

}  // namespace platform
