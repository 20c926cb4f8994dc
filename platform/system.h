// Clock, random numbers, directory, run-time errors and program end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct TimeOfDay {
  uint16_t hour = 0;  // 0..23
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t hundredths = 0;
};

// The time of day `milliseconds` after midnight (taken modulo a day).
TimeOfDay TimeOfDayAt(uint64_t milliseconds);
// Milliseconds after midnight.
uint64_t MillisecondsOf(const TimeOfDay& time);

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);

// The generator gives the same sequence for the same seed on every platform.
void Randomize();  // seeds from the time of day
void RandSeed(uint32_t seed);
uint32_t Random(uint32_t n);  // uniform 0..n-1, n > 0

// The current directory, without a closing separator except at the root.
std::string GetDir(int drive);
// `directory` joined with `dosName` ("\sixsc") without its leading backslash.
std::string DataFilePath(std::string_view directory, std::string_view dosName);

// Classic run-time error numbers.
enum RunErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kHeapOverflow = 203,
};

// Reports "Runtime error N: meaning: path" on standard error and the text screen and ends the
// program with exit code N.
[[noreturn]] void RunError(int code, std::string_view path = {});
// Ends the program with `code`, closing the window and flushing logs first.
[[noreturn]] void Halt(int code);

}  // namespace platform
