#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/platform_state.h"
#include "platform/recording.h"
#include "platform/screen_texts.h"

namespace platform {
namespace {

std::unique_ptr<Backend>& InstalledBackend() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

// A missing backend is a fault of the program, not of its input: a silent stand-in would let
// a game run without a window, or a test against a screen it never set up.
[[noreturn]] void NoBackendInstalled() {
  std::fputs(
      "no platform backend installed: InstallBackend must come before the first platform "
      "call\n",
      stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void InstallBackend(std::unique_ptr<Backend> backend) {
  InstalledBackend() = std::move(backend);
}

Backend& CurrentBackend() {
  std::unique_ptr<Backend>& backend = InstalledBackend();
  if (!backend) NoBackendInstalled();
  return *backend;
}

void ResetPlatformState() {
  detail::ResetGraphicsState();
  detail::ResetTextState();
  detail::ResetFileState();
  detail::ResetHeapState();
  detail::ResetRandomState();
  detail::ResetScreenTimeline();
  detail::ForgetScreenTexts();
  detail::SetStdoutEcho(false);
  detail::ResetRecordingState();
}

}  // namespace platform
