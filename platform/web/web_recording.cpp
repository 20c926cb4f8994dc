/*
 * Asks the page first whether there is a recording to watch, and records the run when there is
 * none. Page and program exchange recordings as paths in Emscripten's file system, whose FS object
 * both hooks receive.
 */
#include "platform/web/web_recording.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/recording.h"
#include "platform/system.h"

namespace platform {
namespace {

// Outside the game's folder: neither is kept in the browser's storage.
constexpr char kRecordingPath[] = "/recording.rec";
constexpr char kWatchedPath[] = "/watched.rec";
constexpr char kWatchingFolder[] = "/watching";

// The page may lack the hook; the result is then 0 and the run is recorded.
EM_JS(int, WebRecordingToWatch, (const char* path), {
  return Module.page.recordingToWatch && Module.page.recordingToWatch(UTF8ToString(path), FS) ? 1
                                                                                              : 0;
});
EM_JS(void, WebRecordingStarts, (const char* path), {
  if (Module.page.recordingStarts) Module.page.recordingStarts(UTF8ToString(path), FS);
});

[[noreturn]] void CannotWatch(const std::string& why) {
  std::fprintf(stderr, "Die Aufzeichnung lässt sich nicht abspielen: %s\n", why.c_str());
  Halt(2);
}

}  // namespace

void RecordOrWatchInPage(const char* game) {
  if (WebRecordingToWatch(kWatchedPath) != 0) {
    // mkdir may fail because the folder exists already; chdir decides.
    mkdir(kWatchingFolder, 0777);
    if (chdir(kWatchingFolder) != 0) CannotWatch("no folder to watch it in");
    std::string error;
    const std::optional<PlaybackStart> start =
        StartPlayback(kWatchedPath, PlaybackPace::kRecorded, error);
    if (!start) CannotWatch(error);
    if (start->program != game) CannotWatch("it is a recording of " + start->program);
    return;
  }
  // The page hears of the recording only when StartRecording returns an empty string; otherwise
  // the run goes on unannounced.
  if (StartRecording(kRecordingPath, game).empty()) WebRecordingStarts(kRecordingPath);
}

}  // namespace platform
