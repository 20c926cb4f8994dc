/*
 * Turns a game's command line into a recording being made, a recording being played, or an early
 * end of the program. TakeRecordingOptions sorts the arguments; Play moves the process into a
 * fresh folder and then hands the file to StartPlayback. A fault found on the way goes to Refuse,
 * which does not return. The folder's path is shared with the exit handler that removes it.
 */
#include "platform/recording_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/recording.h"

namespace platform {
namespace {

constexpr int kUsageError = 2;

std::string& WatchingDirectory() {
  static std::string directory;
  return directory;
}

// Runs during exit, so the error code overload is used: a folder that cannot be removed must not
// throw here.
void RemoveWatchingDirectory() {
  std::error_code ignored;
  if (!WatchingDirectory().empty()) std::filesystem::remove_all(WatchingDirectory(), ignored);
}

// The view need not end in a NUL, hence the printed length. std::exit runs the exit handlers, so a
// folder already registered is removed too.
[[noreturn]] void Refuse(std::string_view program, const std::string& message) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
               message.c_str());
  std::fflush(stderr);
  std::exit(kUsageError);
}

std::string Usage(std::string_view program) {
  const std::string name(program);
  return "usage: " + name + " [--record FILE | --play FILE]\n" +
         "  --record FILE  keep the whole run in FILE\n" +
         "  --play FILE    watch a recording at its pace; Esc stops watching\n";
}

// A folder of its own for the recorded run's files, so that watching leaves the player's tables
// as they are.
void EnterWatchingDirectory(std::string_view program) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::string pattern = (error ? std::filesystem::path("/tmp") : base).string() + "/" +
                        std::string(program) + "-watching-XXXXXX";
  // mkdtemp replaces the six X's in place, so `pattern` holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    Refuse(program, "cannot make a folder to watch in: " + std::string(std::strerror(errno)));
  }
  // Touched before atexit: exit works backwards, so the handler runs while this static string
  // still exists.
  WatchingDirectory() = pattern;
  std::atexit(RemoveWatchingDirectory);
  if (chdir(pattern.c_str()) != 0) {
    Refuse(program, "cannot enter " + pattern + ": " + std::strerror(errno));
  }
}

void Play(std::string_view program, const std::string& path) {
  // The path is the player's, from where the game was started.
  std::error_code error;
  // Must come before the change of folder, or a relative FILE would be looked for in the new one.
  const std::string absolute = std::filesystem::absolute(path, error).string();
  EnterWatchingDirectory(program);
  std::string fault;
  const std::optional<PlaybackStart> start =
      StartPlayback(error ? path : absolute, PlaybackPace::kRecorded, fault);
  if (!start) Refuse(program, "cannot play the recording " + fault);
  if (start->program != program) {
    Refuse(program,
           path + " is a recording of " + start->program + ": play it with " + start->program);
  }
}

}  // namespace

void TakeRecordingOptions(int argc, char** argv, std::string_view program) {
  if (argc <= 1) return;
  const std::string option = argv[1];
  if (option == "--help" || option == "-h") {
    std::fputs(Usage(program).c_str(), stdout);
    std::exit(0);
  }
  // With exactly one FILE argc is 3, so a bare --play (2) is refused as well.
  if ((option != "--record" && option != "--play") || argc != 3) {
    Refuse(program, "unknown arguments\n" + Usage(program));
  }
  const std::string path = argv[2];
  if (option == "--play") return Play(program, path);
  const std::string fault = StartRecording(path, program);
  if (!fault.empty()) Refuse(program, "cannot write the recording " + path + ": " + fault);
}

}  // namespace platform
