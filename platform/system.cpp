/*
 * Converts between milliseconds and time of day, builds paths and ends the program. RunError
 * reports on standard error first, then on the text screen, and leaves through Halt, which
 * finishes the recording and the backend before it flushes and exits.
 */
#include "platform/system.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/platform_state.h"
#include "platform/recording.h"

namespace platform {
namespace {

std::string_view MeaningOf(int code) {
  switch (code) {
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kAccessDenied:
      return "access denied";
    case kDiskReadError:
      return "disk read error";
    case kDiskWriteError:
      return "disk write error";
    case kFileNotOpen:
      return "file not open";
    case kHeapOverflow:
      return "heap overflow";
    default:
      return "error";
  }
}

}  // namespace

TimeOfDay TimeOfDayAt(uint64_t milliseconds) {
  constexpr uint64_t kMillisecondsPerDay = 24ull * 60 * 60 * 1000;
  // 90,061,230 ms wraps to 3,661,230, which gives 1:01:01 and 23 hundredths; the remaining
  // milliseconds are cut off, so MillisecondsOf cannot restore them.
  const uint64_t clock = milliseconds % kMillisecondsPerDay;
  TimeOfDay time;
  time.hour = static_cast<uint16_t>(clock / 3'600'000);
  time.minute = static_cast<uint16_t>(clock / 60'000 % 60);
  time.second = static_cast<uint16_t>(clock / 1000 % 60);
  time.hundredths = static_cast<uint16_t>(clock / 10 % 100);
  return time;
}

uint64_t MillisecondsOf(const TimeOfDay& time) {
  return ((time.hour * 60ull + time.minute) * 60ull + time.second) * 1000ull +
         time.hundredths * 10ull;
}

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  const TimeOfDay now = detail::TimeOfDayThroughRecording();
  hour = now.hour;
  minute = now.minute;
  second = now.second;
  hundredths = now.hundredths;
}

std::string GetDir(int /*drive*/) {
  FilesWanted();
  std::string current(PATH_MAX, '\0');
  if (getcwd(current.data(), current.size()) == nullptr) return ".";
  // Cuts the string at the terminator getcwd wrote; otherwise it would keep PATH_MAX characters,
  // most of them NUL.
  current.resize(std::strlen(current.c_str()));
  return current;
}

std::string DataFilePath(std::string_view directory, std::string_view dosName) {
  // Every leading separator goes, so "/data" and "\sixsc" give "/data/sixsc", and an empty
  // directory gives the relative "sixsc". Separators further in stay as they are.
  while (!dosName.empty() && (dosName.front() == '\\' || dosName.front() == '/')) {
    dosName.remove_prefix(1);
  }
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += dosName;
  return path;
}

void RunError(int code, std::string_view path) {
  std::string message =
      "Runtime error " + std::to_string(code) + ": " + std::string(MeaningOf(code));
  if (!path.empty()) message += ": " + std::string(path);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  detail::WriteTextLineQuietly(Cp437(message));
  Halt(code);
}

void Halt(int code) {
  // A backend that fails while finishing must not send us round again.
  static bool halting = false;
  if (!halting) {
    // Set before the two calls below, so that a Halt from within either one goes straight to the
    // flushing and exits with its own code.
    halting = true;
    code = detail::RecordingEnds(code);
    CurrentBackend().Terminate(code);
  }
  detail::EndTerminalLine();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace platform
