// The headless twin of the window: a virtual clock, keys from a script, forced random values,
// screens captured as files and a log of every Sound, NoSound and Delay call.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/video.h"

namespace platform {

struct ScriptItem {
  // The last six only in a recording (platform/recording.h), which starts with kRecording.
  enum class Kind { kKey, kWait, kRandom, kSnap, kRecording, kStart, kTime, kFile, kAt, kEnd };
  Kind kind = Kind::kKey;
  int line = 0;                  // line of the script, for error messages
  uint8_t code = 0;              // kKey: one character code (an extended key is two items)
  uint32_t milliseconds = 0;     // kWait; kAt: since the recording started
  std::vector<uint32_t> values;  // kRandom
  std::string name;              // kSnap; kRecording: the program; kFile: the file's name
  TimeOfDay time;                // kStart, kTime
  uint64_t point = 0;            // kAt; kEnd: the point the program was stopped in, 0: none
  int exitCode = 0;              // kEnd
  bool absent = false;           // kFile: there was no such file
  std::vector<uint8_t> bytes;    // kFile
};

struct ScriptParse {
  std::vector<ScriptItem> items;
  // "line N: ..." when the script is not valid (then `items` is empty); a program reports it
  // as "script " + error.
  std::string error;
};

// The replay script language: key, type, wait, random, snap; blank lines and '#' comments. A
// recording is written in it too: its first line is "recording VERSION PROGRAM", and it holds
// key, random, start, time, file, at and a closing end line.
ScriptParse ParseScript(std::string_view text);

// The version of recordings this program writes, and the newest it plays.
inline constexpr int kRecordingVersion = 1;

// The check of a recording's last line: FNV-1a over its lines before it, each with "\n".
inline constexpr uint64_t kRecordingCheckStart = 14695981039346656037ull;
uint64_t AddToRecordingCheck(uint64_t check, std::string_view line);
std::string RecordingCheckText(uint64_t check);  // 16 hexadecimal digits

// "HH:MM:SS.hh", every field two digits, and back.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);
std::string TimeOfDayText(const TimeOfDay& time);

// What one line of a script gives: the keys of a key or type line, one byte each, or one item.
struct ParsedLine {
  std::string keys;
  ScriptItem item;
  bool hasItem = false;
};

// A script read a line at a time as its items are wanted, so that a script of any length takes
// no more memory than its longest line, at a byte per key. Gives the items ParseScript would
// give. A line longer than 1 MiB is an error (a device or a binary file is no script); errors
// quote at most a few dozen characters of the line.
class ScriptReader {
 public:
  // Reads `file` from where it stands, and closes it.
  explicit ScriptReader(std::FILE* file);
  // Reads the script text itself.
  explicit ScriptReader(std::string text);
  ~ScriptReader();
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // The next item; nothing at the end of the script and from the first bad line on.
  std::optional<ScriptItem> Next();
  // The same without taking it: null where Next gives nothing. Valid until Pop. Asked for
  // every key a program reads, and mostly the next key of a line already read.
  const ScriptItem* Peek() {
    if (nextKey_ < parsed_.keys.size()) [[likely]] {
      key_.code = static_cast<uint8_t>(parsed_.keys[nextKey_]);
      return &key_;
    }
    return PeekPastKeys();
  }
  void Pop() {  // takes the item Peek shows
    if (nextKey_ < parsed_.keys.size()) {
      ++nextKey_;
    } else if (parsed_.hasItem) {
      itemTaken_ = true;
    }
  }
  // "line N: ..." once a bad or unreadable line was met, as in ScriptParse.
  const std::string& error() const { return error_; }

 private:
  bool ReadNextLine();               // false at the end or at a bad line
  const ScriptItem* PeekPastKeys();  // the line's item, or the next line's first

  std::FILE* file_ = nullptr;
  std::string text_;  // read instead of a file
  size_t textAt_ = 0;
  std::string line_;  // the line read last from the file
  int lineNumber_ = 0;
  ParsedLine parsed_;   // of the line read last
  size_t nextKey_ = 0;  // the first of its keys not yet given out
  bool itemTaken_ = false;
  ScriptItem key_;  // the key Peek shows: of the line read last, with its number
  std::string error_;
  class LineParser;  // what the lines so far have said (a recording's are read in context)
  std::unique_ptr<LineParser> parser_;
};

// The first error of the script in `file` from where it stands to its end, or in `text`; ""
// when it has none: the whole script checked before a program starts, without keeping its
// items.
std::string FirstScriptError(std::FILE* file);
std::string FirstScriptError(std::string_view text);

// Reads a script from `file` to its end, once (a pipe or a terminal can be read only once), into
// `text`. Returns "" or the error of the line that could not be read or is too long; reading
// stops there, so a device that never ends a line is read no further than the limit.
std::string ReadScriptText(std::FILE* file, std::string& text);

struct HeadlessOptions {
  TimeOfDay start{10, 0, 0, 0};
  std::vector<ScriptItem> script;
  // Read after `script`, item by item as the program goes. A bad line met there ends the
  // program with exit code 2.
  std::shared_ptr<ScriptReader> scriptReader;
  std::string snapshotDirectory;   // where snap and final files go; empty: none are written
  bool writeFinalSnapshot = true;  // when the program waits for a key the script lacks
  // The log file is written in large blocks and completed when the program ends. Empty: the
  // log is kept in memory only.
  std::string eventsLogPath;
  bool keepEvents = false;       // keep the log in memory for Events() even when it has a file
  bool displayAvailable = true;  // false: InitGraph fails, as without a display
  // How long putting up a frame takes on the virtual clock: none, or a slow display's time for
  // tests of how frames are scheduled around the program's waits.
  std::chrono::nanoseconds frameTime{0};
  // False where nothing will look at frames or at the screen's texts (replay, the benchmark): no
  // frames are made and the texts drawn are not noted for readers. Capturing frames, or a frame
  // time, makes them again.
  bool watched = true;
  // False for a scratch folder, whose files need not outlast a crash of the machine: the data
  // files are not synced to the disk (a replacement still takes its file's place in one
  // rename).
  bool syncFiles = true;
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(HeadlessOptions options);
  ~HeadlessBackend() override;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  // Frames are shown as a display would show them, one open or not, so that tests can watch
  // text screens too.
  bool Showable() override { return watched_; }
  bool Watched() override { return watched_; }
  void ShowFrame(const Frame& frame) override;
  Clock::time_point Time() override;
  void WaitForEvent(Clock::time_point until, WaitingIn waiting) override;
  void DelayRequested(uint16_t milliseconds) override;
  void KeyTaken() override;
  void Sound(uint16_t hertz) override;
  void NoSound() override;
  TimeOfDay Now() override;
  std::optional<uint32_t> ForcedRandom(uint32_t n) override;
  void Terminate(int exitCode) override;
  bool FilesSynced() override { return syncFiles_; }

  uint64_t ElapsedMilliseconds() const;  // virtual time since start
  // "<virtual ms> <name> [<arg>]" lines, e.g. "16890 Sound 117"; empty when the log goes to a
  // file and `keepEvents` was not asked for.
  const std::vector<std::string>& Events() const;
  // The frames a display would have shown, if capture was asked for: the screen state with
  // the frame's background hue; a wait that finds the screen unchanged since the last frame
  // adds none, as a display would present none.
  void CaptureFramesAtWaits(bool on);
  const std::vector<VideoState>& CapturedFrames() const;
  // Of each captured frame: whether blinking text and the cursor were shown.
  const std::vector<bool>& CapturedBlinkPhases() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  bool syncFiles_ = true;
  bool watched_ = true;  // see Watched; asked at every wait
};

// Snapshot files: NAME.png for the graphics screen (palette PNG, index = colour number, entry 0
// showing the background hue) or NAME.txt and NAME.attr for the text screen. `basePath` is the
// path without extension. Returns false when a file cannot be written.
bool WriteSnapshot(const VideoState& video, const std::string& basePath);
bool WritePalettePng(const std::string& path, const uint8_t* pixels, int width, int height,
                     int backgroundHue);
// The text screen as 25 lines of UTF-8 without trailing blanks, and as 25 lines of 80
// two-digit hexadecimal attributes.
std::string TextScreenAsUtf8(const VideoState& video);
std::string TextScreenAttributes(const VideoState& video);

}  // namespace platform
