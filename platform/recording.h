// Recordings: a whole run of a program kept as text, to be watched again or replayed exactly.
//
// What a run depends on passes through the platform's operations, and a recording keeps it: the
// time of day at every reading, every value Random gave, the bytes of every data file as the
// program first found it, and every key with the point of the program at which it was first
// seen. A point is one call of ReadKey, KeyPressed or Delay, counted from the start; a key played
// back at the same point meets the program in the same state whatever the backend, so a replay
// takes the same road as the recorded run. The format is the replay script language (see
// ARCHITECTURE.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace platform {

// Records the program from now on into `path` (made anew), as `program`. Returns "" or why the
// file cannot be written. A recording that cannot be written on the way is reported once on
// standard error and given up; the program goes on.
std::string StartRecording(const std::string& path, std::string_view program);

enum class PlaybackPace {
  // At the recorded pace, for watching: a key the program waits for comes at its recorded time.
  // Keys typed meanwhile are thrown away, but kStopWatchingKey, which ends the program.
  kRecorded,
  // As fast as the backend's waits go (the headless twin's take no time); the backend is not
  // asked for keys.
  kAtOnce,
};

// Esc: the one key that reaches the program while a recording is watched, and ends it.
inline constexpr uint8_t kStopWatchingKey = 27;

struct PlaybackStart {
  std::string program;  // that made the recording
  TimeOfDay start;      // the time of day it started at
};

// Checks the whole recording at `path`, then plays it from the next platform call on: keys,
// Random, the time of day and the data files come from it. The data files are put into the
// current directory, as the program first opens them. On a fault, returns nothing with the
// error in `error`: "PATH: line N: ...". A program that goes another way than the recorded run
// (another version of it, a recording changed by hand) is stopped with a message and exit code 2
// as soon as that shows.
std::optional<PlaybackStart> StartPlayback(const std::string& path, PlaybackPace pace,
                                           std::string& error);

// The recording being played gives only its first `keys` keys; the backend has those after
// them (the headless twin then ends the program as a script that has run out of keys does).
void PlayOnlyKeys(uint64_t keys);

namespace detail {

// Whether a recording is being made or played; while none is, the hooks below cost nothing but
// this test, which the waits and polls of a game pass millions of times.
extern bool gRecordingActive;

uint8_t RecordedReadKey(uint8_t (*live)());
bool RecordedKeyPressed(bool (*live)());
void RecordedDelay(uint16_t milliseconds, void (*live)(uint16_t));
uint32_t RecordedRandom(uint32_t n, uint32_t (*live)(uint32_t));

// The operations' hooks: each goes through the recording being played or records what the
// backend (`live`) gave.
inline uint8_t ReadKeyThroughRecording(uint8_t (*live)()) {
  return gRecordingActive ? RecordedReadKey(live) : live();
}
inline bool KeyPressedThroughRecording(bool (*live)()) {
  return gRecordingActive ? RecordedKeyPressed(live) : live();
}
inline void DelayThroughRecording(uint16_t milliseconds, void (*live)(uint16_t)) {
  if (gRecordingActive) {
    RecordedDelay(milliseconds, live);
  } else {
    live(milliseconds);
  }
}
inline uint32_t RandomThroughRecording(uint32_t n, uint32_t (*live)(uint32_t)) {
  return gRecordingActive ? RecordedRandom(n, live) : live(n);
}
TimeOfDay TimeOfDayThroughRecording();  // the backend's Now
// Every record file the program assigns a path to; the first time for each path counts.
void DataFileAssigned(const std::string& path);
// The program ends with `exitCode`: the recording is completed, a playback checked. Returns
// the exit code to end with (2 when a played recording was not followed to its end).
int RecordingEnds(int exitCode);
void ResetRecordingState();

}  // namespace detail

}  // namespace platform
